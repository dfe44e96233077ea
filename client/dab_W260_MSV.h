#pragma once

#include <string>

#include "dede_VQ_odv.h"

namespace vq {

// A row of MSV_Verweise: a reference to a master-structure element by its dotted code.
// Values are read and written through the properties or by column number (typed access of
// the base); the column table is that of TVQList_TABLE_MSV_Verweise.
class TVQRecord_TABLE_MSV_Verweise : public TVQTableRecord<TVQRecord_TABLE_MSV_Verweise> {
public:
    static const TVQRecordClass& Class();
    // Pointers to the fields in column order.
    static const Fields& FieldTable();

    int MSV_ID() const { return m_iMSV_ID; }
    void SetMSV_ID(int v) { m_iMSV_ID = v; }
    const std::string& MSV_ID_Perm() const { return m_sMSV_ID_Perm; }
    void SetMSV_ID_Perm(const std::string& v) { m_sMSV_ID_Perm = v; }
    bool MSV_Deaktiviert() const { return m_bMSV_Deaktiviert; }
    void SetMSV_Deaktiviert(bool v) { m_bMSV_Deaktiviert = v; }
    const std::string& MSV_SEN() const { return m_sMSV_SEN; }
    void SetMSV_SEN(const std::string& v) { m_sMSV_SEN = v; }
    const std::string& MSV_Memo() const { return m_sMSV_Memo; }
    void SetMSV_Memo(const std::string& v) { m_sMSV_Memo = v; }
    TDateTime MSV_Standkorr() const { return m_dMSV_Standkorr; }
    void SetMSV_Standkorr(TDateTime v) { m_dMSV_Standkorr = v; }
    const std::string& MSV_KrzKorr() const { return m_sMSV_KrzKorr; }
    void SetMSV_KrzKorr(const std::string& v) { m_sMSV_KrzKorr = v; }

private:
    int m_iMSV_ID = 0;
    std::string m_sMSV_ID_Perm;
    bool m_bMSV_Deaktiviert = false;
    std::string m_sMSV_SEN;
    std::string m_sMSV_Memo;
    TDateTime m_dMSV_Standkorr = 0;
    std::string m_sMSV_KrzKorr;
};

// The rows of MSV_Verweise one SELECT returned (head "SELECT * FROM MSV_Verweise").
class TVQList_TABLE_MSV_Verweise : public TVQList {
public:
    explicit TVQList_TABLE_MSV_Verweise(const std::string& p_sDbTyp);
    ~TVQList_TABLE_MSV_Verweise() override;

    static const TVQListClass& Class();
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                           bool bNurSQL) override;
    std::string GetTitle() const override;
};

}  // namespace vq
