#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Betrag.h"
#include "DateTime.h"
#include "Money.h"
#include "pas_W260_ElementCode.h"

namespace vq {

class TSQX;
class TW260Filter;

// One entry of the project cost structure: an element of the master structure named by its
// dotted code of up to five numbers (one per level, for example 3.2.1), with its amount.
// The numbers, the level and the 20-character sort code are taken from the code once, when
// the entry is made; the setters write single fields and derive nothing. Which element the
// entry counts for, if any, is Element(): the fields below read any code somehow and must not
// decide that.
class TPsrCode {
public:
    // CreateEx: a missing or non-numeric part of sCode counts as 0.
    TPsrCode(const std::string& sCode, const TBetrag& oBetrag, TDateTime dStandkorr,
             const std::string& sKrzKorr, int ID);

    int ID() const { return m_iID; }
    void SetID(int v) { m_iID = v; }
    const std::string& Code() const { return m_sCode; }
    void SetCode(const std::string& v) { m_sCode = v; }
    // The five numbers, each as four digits ("*" for one outside 0..9999), without separator.
    const std::string& SortCode() const { return m_sSortCode; }
    void SetSortCode(const std::string& v) { m_sSortCode = v; }
    TDateTime Standkorr() const { return m_dStandKorr; }
    void SetStandkorr(TDateTime v) { m_dStandKorr = v; }
    const std::string& KrzKorr() const { return m_sKrzKorr; }
    void SetKrzKorr(const std::string& v) { m_sKrzKorr = v; }
    // The deepest level whose number is not 0 (1.0.3 has level 3); 0 when all are 0.
    int Ebene() const { return m_iEbene; }
    void SetEbene(int v) { m_iEbene = v; }
    int ICode1() const { return m_iCode1; }
    void SetICode1(int v) { m_iCode1 = v; }
    int ICode2() const { return m_iCode2; }
    void SetICode2(int v) { m_iCode2 = v; }
    int ICode3() const { return m_iCode3; }
    void SetICode3(int v) { m_iCode3 = v; }
    int ICode4() const { return m_iCode4; }
    void SetICode4(int v) { m_iCode4 = v; }
    int ICode5() const { return m_iCode5; }
    void SetICode5(int v) { m_iCode5 = v; }
    // The number of level iEbene (1..5); 0 for other levels.
    int ICode(int iEbene) const;
    // The amount; 0 where the row holds no amount (BetragGelesen says so).
    double Betrag() const { return m_oBetrag.Wert(); }
    void SetBetrag(double v) { m_oBetrag = TBetrag(v); }
    // The amount as it was read from the row: an amount, or a stored text that is none.
    const TBetrag& BetragGelesen() const { return m_oBetrag; }
    // The element the stored code names (none for a code that names none), read when the entry
    // was made.
    const TElementCode& Element() const { return m_oElement; }

    // The first iEbene numbers joined by "." (rebuilt, so leading zeros and blanks are gone);
    // empty for iEbene outside 1..5.
    std::string CodeBisEbene(int iEbene) const;
    // Numbers 1..iEbene of both entries pairwise equal; false for iEbene outside 1..5 and for
    // no entry.
    bool IstGleichBisEbene(const TPsrCode* oPsrCode, int iEbene) const;
    // i1, then "." and i2 when iEbene > 1, ... up to i5 when iEbene > 4; empty when iEbene < 1.
    static std::string MakeCode(int i1, int i2, int i3, int i4, int i5, int iEbene);

private:
    int m_iID = 0;
    std::string m_sCode;
    std::string m_sSortCode;
    TDateTime m_dStandKorr = 0;
    std::string m_sKrzKorr;
    int m_iEbene = 0;
    int m_iCode1 = 0;
    int m_iCode2 = 0;
    int m_iCode3 = 0;
    int m_iCode4 = 0;
    int m_iCode5 = 0;
    TBetrag m_oBetrag;
    TElementCode m_oElement;
};

// The project cost structure read from PSR_ProjektStruktur, in the order of its codes as texts
// (1.10 before 1.2), with navigation by code: entries below an entry, its existing ancestors
// (levels without an entry are skipped) and the sum of all amounts.
//
// A failing read (also of a row after the first ones) is shown in the warning box "Es ist ein
// Fehler aufgetreten:", leaves the list empty and is answered by Execute as well. Index-based reads outside the list
// answer 0, -1, an empty text or nullptr. Positions and entries stay valid until the next
// Execute. Nothing throws.
class TPsr {
public:
    // CreateEx: an empty list on the given database component (not owned).
    explicit TPsr(TSQX* oSQX);
    ~TPsr();
    TPsr(const TPsr&) = delete;
    TPsr& operator=(const TPsr&) = delete;

    // Reloads the list; the error text of a failed read (already shown), empty on success.
    std::string Execute();

    int Count() const { return static_cast<int>(m_SlPsr.size()); }
    // The sum of all amounts, exact to the cent (each amount taken to the cent it stands for;
    // a row that holds no amount adds nothing).
    Money BetragSumme() const;
    std::string GetCodeByIndex(int Index) const;
    TPsrCode* GetPsrCodeByIndex(int Index) const;
    // The entry with that PSR_ID (its code as stored); nullptr when there is none.
    TPsrCode* GetPsrCodeById(int iId) const;
    // The entry with that PSR_ID and that code as stored; nullptr when there is none.
    TPsrCode* GetPsrCode(int iId, const std::string& sCode) const;
    // Position of the first entry whose code equals sCode without regard to case; -1 if none.
    int IndexOf(const std::string& sCode) const;
    // Entries of a deeper level that share the entry's numbers down to its level.
    int GetChildCountByIndex(int Index) const;
    // Position of the iHoeher-th existing ancestor (1 = the nearest); -1 when there is none.
    int GetParentIndexByIndex(int Index, int iHoeher) const;
    int PsrParentCountByIndex(int Index) const;

private:
    // Positions of the entry's existing ancestors, nearest first.
    std::vector<int> ancestors(int Index) const;

    TSQX* m_oSQX = nullptr;
    std::vector<std::unique_ptr<TPsrCode>> m_SlPsr;
};

// The name of level iEbene's part iCode of a project element: MST_Text of the first standard text
// (in MST_ID order) of structure 1, the structure the project is planned on, with that level and
// code; "" for none. Texts of other structures with the same level and code name other things.
std::string PsrElementText(const TW260Filter& oFilter, int iEbene, int iCode);

}  // namespace vq
