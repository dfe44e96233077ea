#pragma once

#include <string>

#include "dede_VQ_odv.h"

namespace vq {

// A row of PSR_ProjektStruktur: one element of the project cost structure with its amount.
// Values are read and written through the properties or by column number (typed access of
// the base); the column table is that of TVQList_TABLE_PSR_ProjektStruktur.
class TVQRecord_TABLE_PSR_ProjektStruktur
    : public TVQTableRecord<TVQRecord_TABLE_PSR_ProjektStruktur> {
public:
    static const TVQRecordClass& Class();
    // Pointers to the fields in column order.
    static const Fields& FieldTable();

    int PSR_ID() const { return m_iPSR_ID; }
    void SetPSR_ID(int v) { m_iPSR_ID = v; }
    const std::string& PSR_SEN() const { return m_sPSR_SEN; }
    void SetPSR_SEN(const std::string& v) { m_sPSR_SEN = v; }
    double PSR_Betrag() const { return m_rPSR_Betrag; }
    void SetPSR_Betrag(double v) { m_rPSR_Betrag = v; }
    TDateTime PSR_Standkorr() const { return m_dPSR_Standkorr; }
    void SetPSR_Standkorr(TDateTime v) { m_dPSR_Standkorr = v; }
    const std::string& PSR_KrzKorr() const { return m_sPSR_KrzKorr; }
    void SetPSR_KrzKorr(const std::string& v) { m_sPSR_KrzKorr = v; }

private:
    int m_iPSR_ID = 0;
    std::string m_sPSR_SEN;
    double m_rPSR_Betrag = 0;
    TDateTime m_dPSR_Standkorr = 0;
    std::string m_sPSR_KrzKorr;
};

// The rows of PSR_ProjektStruktur one SELECT returned (head "SELECT * FROM PSR_ProjektStruktur").
class TVQList_TABLE_PSR_ProjektStruktur : public TVQList {
public:
    explicit TVQList_TABLE_PSR_ProjektStruktur(const std::string& p_sDbTyp);
    ~TVQList_TABLE_PSR_ProjektStruktur() override;

    static const TVQListClass& Class();
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                           bool bNurSQL) override;
    std::string GetTitle() const override;
};

}  // namespace vq
