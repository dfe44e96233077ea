#pragma once

#include <string>

#include "dede_VQ_odv.h"

namespace vq {

// A row of MSR_MasterRegeln: one cost rule of the master structure (levels 1 to 5), placed
// under its parent by code and running number.
// Values are read and written through the properties or by column number (typed access of
// the base); the column table is that of TVQList_TABLE_MSR_MasterRegeln.
class TVQRecord_TABLE_MSR_MasterRegeln : public TVQTableRecord<TVQRecord_TABLE_MSR_MasterRegeln> {
public:
    static const TVQRecordClass& Class();
    // Pointers to the fields in column order.
    static const Fields& FieldTable();

    int MSR_ID() const { return m_iMSR_ID; }
    void SetMSR_ID(int v) { m_iMSR_ID = v; }
    int MSR_Nr_Struktur() const { return m_iMSR_Nr_Struktur; }
    void SetMSR_Nr_Struktur(int v) { m_iMSR_Nr_Struktur = v; }
    int MSR_Ebene() const { return m_iMSR_Ebene; }
    void SetMSR_Ebene(int v) { m_iMSR_Ebene = v; }
    int MSR_MST_IX() const { return m_iMSR_MST_IX; }
    void SetMSR_MST_IX(int v) { m_iMSR_MST_IX = v; }
    int MSR_Lfd() const { return m_iMSR_Lfd; }
    void SetMSR_Lfd(int v) { m_iMSR_Lfd = v; }
    const std::string& MSR_Text() const { return m_sMSR_Text; }
    void SetMSR_Text(const std::string& v) { m_sMSR_Text = v; }
    int MSR_MST_IX_Parent() const { return m_iMSR_MST_IX_Parent; }
    void SetMSR_MST_IX_Parent(int v) { m_iMSR_MST_IX_Parent = v; }
    int MSR_IX_Kostenart() const { return m_iMSR_IX_Kostenart; }
    void SetMSR_IX_Kostenart(int v) { m_iMSR_IX_Kostenart = v; }
    int MSR_IX_Kostenart2() const { return m_iMSR_IX_Kostenart2; }
    void SetMSR_IX_Kostenart2(int v) { m_iMSR_IX_Kostenart2 = v; }
    int MSR_MST_ID() const { return m_iMSR_MST_ID; }
    void SetMSR_MST_ID(int v) { m_iMSR_MST_ID = v; }
    TDateTime MSR_Standkorr() const { return m_dMSR_Standkorr; }
    void SetMSR_Standkorr(TDateTime v) { m_dMSR_Standkorr = v; }
    const std::string& MSR_KrzKorr() const { return m_sMSR_KrzKorr; }
    void SetMSR_KrzKorr(const std::string& v) { m_sMSR_KrzKorr = v; }

private:
    int m_iMSR_ID = 0;
    int m_iMSR_Nr_Struktur = 0;
    int m_iMSR_Ebene = 0;
    int m_iMSR_MST_IX = 0;
    int m_iMSR_Lfd = 0;
    std::string m_sMSR_Text;
    int m_iMSR_MST_IX_Parent = 0;
    int m_iMSR_IX_Kostenart = 0;
    int m_iMSR_IX_Kostenart2 = 0;
    int m_iMSR_MST_ID = 0;
    TDateTime m_dMSR_Standkorr = 0;
    std::string m_sMSR_KrzKorr;
};

// The rows of MSR_MasterRegeln one SELECT returned (head "SELECT * FROM MSR_MasterRegeln").
class TVQList_TABLE_MSR_MasterRegeln : public TVQList {
public:
    explicit TVQList_TABLE_MSR_MasterRegeln(const std::string& p_sDbTyp);
    ~TVQList_TABLE_MSR_MasterRegeln() override;

    static const TVQListClass& Class();
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                           bool bNurSQL) override;
    std::string GetTitle() const override;
};

}  // namespace vq
