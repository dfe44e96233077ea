#pragma once

#include <string>

#include "dede_VQ_odv.h"

namespace vq {

// A row of MST_MasterTexte: one standard text per structure, level and code.
// Values are read and written through the properties or by column number (typed access of
// the base); the column table is that of TVQList_TABLE_MST_MasterTexte.
class TVQRecord_TABLE_MST_MasterTexte : public TVQTableRecord<TVQRecord_TABLE_MST_MasterTexte> {
public:
    static const TVQRecordClass& Class();
    // Pointers to the fields in column order.
    static const Fields& FieldTable();

    int MST_ID() const { return m_iMST_ID; }
    void SetMST_ID(int v) { m_iMST_ID = v; }
    int MST_Nr_Struktur() const { return m_iMST_Nr_Struktur; }
    void SetMST_Nr_Struktur(int v) { m_iMST_Nr_Struktur = v; }
    int MST_Ebene() const { return m_iMST_Ebene; }
    void SetMST_Ebene(int v) { m_iMST_Ebene = v; }
    int MST_Code() const { return m_iMST_Code; }
    void SetMST_Code(int v) { m_iMST_Code = v; }
    const std::string& MST_Text() const { return m_sMST_Text; }
    void SetMST_Text(const std::string& v) { m_sMST_Text = v; }
    TDateTime MST_Standkorr() const { return m_dMST_Standkorr; }
    void SetMST_Standkorr(TDateTime v) { m_dMST_Standkorr = v; }
    const std::string& MST_KrzKorr() const { return m_sMST_KrzKorr; }
    void SetMST_KrzKorr(const std::string& v) { m_sMST_KrzKorr = v; }

private:
    int m_iMST_ID = 0;
    int m_iMST_Nr_Struktur = 0;
    int m_iMST_Ebene = 0;
    int m_iMST_Code = 0;
    std::string m_sMST_Text;
    TDateTime m_dMST_Standkorr = 0;
    std::string m_sMST_KrzKorr;
};

// The rows of MST_MasterTexte one SELECT returned (head "SELECT * FROM MST_MasterTexte").
class TVQList_TABLE_MST_MasterTexte : public TVQList {
public:
    explicit TVQList_TABLE_MST_MasterTexte(const std::string& p_sDbTyp);
    ~TVQList_TABLE_MST_MasterTexte() override;

    static const TVQListClass& Class();
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                           bool bNurSQL) override;
    std::string GetTitle() const override;
};

}  // namespace vq
