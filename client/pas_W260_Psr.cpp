/*
 * Loads the rows of PSR_ProjektStruktur into TPsrCode entries and answers questions about their
 * place in the five-level code tree. Each TPsrCode splits its dotted code once, in its
 * constructor, into five numbers, a level and a sort code. TPsr owns the entries in a vector in
 * query order. Children are found by comparing number prefixes, and ancestors by rebuilding prefix
 * codes and looking them up as text. Execute must run before any read, and every call clears the
 * previous list. PsrElementText names one part of a code from the filter's master texts.
 */
#include "pas_W260_Psr.h"

#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MST.h"
#include "dab_W260_PSR.h"
#include "pas_W260_Filter.h"
#include "sql_driver.h"

namespace vq {

namespace {

const char* const kErrorTitle = "Es ist ein Fehler aufgetreten:";
// The codes' depth; ICode, CodeBisEbene, IstGleichBisEbene and MakeCode treat any level outside
// 1..kLevels as having no number.
constexpr int kLevels = 5;

}  // namespace

// --- TPsrCode ---------------------------------------------------------------------------------

TPsrCode::TPsrCode(const std::string& sCode, const TBetrag& oBetrag, TDateTime dStandkorr,
                   const std::string& sKrzKorr, int ID)
    : m_iID(ID),
      m_sCode(sCode),
      m_dStandKorr(dStandkorr),
      m_sKrzKorr(sKrzKorr),
      m_oBetrag(oBetrag),
      m_oElement(sCode) {
    // Pointers to the five fields let one loop fill them by position.
    int* codes[kLevels] = {&m_iCode1, &m_iCode2, &m_iCode3, &m_iCode4, &m_iCode5};
    for (int n = 1; n <= kLevels; ++n) {
        // The n-th dot-separated part, or 0 when it is missing or not a number. For "3.2.1" this
        // gives 3, 2, 1, 0, 0 and level 3.
        int code = TextToInt(GetToken(sCode, n, '.'), 0);
        *codes[n - 1] = code;
        m_sSortCode += IntToZeroText(code, 4, false, "*");
        // The level is overwritten on each non-zero part, so it ends at the deepest one. A zero in
        // between does not lower it: "1.0.3" has level 3.
        if (code != 0) m_iEbene = n;
    }
}

std::string TPsrCode::CodeBisEbene(int iEbene) const {
    if (iEbene < 1 || iEbene > kLevels) return {};
    return MakeCode(m_iCode1, m_iCode2, m_iCode3, m_iCode4, m_iCode5, iEbene);
}

int TPsrCode::ICode(int iEbene) const {
    const int codes[kLevels] = {m_iCode1, m_iCode2, m_iCode3, m_iCode4, m_iCode5};
    return iEbene < 1 || iEbene > kLevels ? 0 : codes[iEbene - 1];
}

bool TPsrCode::IstGleichBisEbene(const TPsrCode* oPsrCode, int iEbene) const {
    if (!oPsrCode || iEbene < 1 || iEbene > kLevels) return false;
    const int mine[kLevels] = {m_iCode1, m_iCode2, m_iCode3, m_iCode4, m_iCode5};
    const int theirs[kLevels] = {oPsrCode->m_iCode1, oPsrCode->m_iCode2, oPsrCode->m_iCode3,
                                 oPsrCode->m_iCode4, oPsrCode->m_iCode5};
    // Only the numbers are compared, so "01.2" and "1.2" are equal down to level 2.
    for (int n = 0; n < iEbene; ++n)
        if (mine[n] != theirs[n]) return false;
    return true;
}

std::string TPsrCode::MakeCode(int i1, int i2, int i3, int i4, int i5, int iEbene) {
    if (iEbene < 1) return {};
    std::string code = std::to_string(i1);
    const int rest[] = {i2, i3, i4, i5};
    // Adds i2..i5 while iEbene is above their level, so an iEbene above 5 acts as 5. For example,
    // MakeCode(3,2,1,0,0,2) gives "3.2".
    for (int n = 0; n < 4 && iEbene > n + 1; ++n) code += "." + std::to_string(rest[n]);
    return code;
}

// --- TPsr -------------------------------------------------------------------------------------

TPsr::TPsr(TSQX* oSQX) : m_oSQX(oSQX) {}

TPsr::~TPsr() = default;

std::string TPsr::Execute() {
    // The list is cleared first, so a missing component or a failed query also leaves it empty.
    m_SlPsr.clear();
    // Without a database component the list stays empty and no error is reported.
    if (!m_oSQX) return {};
    // The rows are read once, front to back: they may stream and need not stay.
    sqldrv::StreamingScope streaming(sqldrv::StreamingScope::Rows::ReadOnce);
    // PSR_SEN holds the dotted code; sorting it as text puts 1.10 before 1.2.
    std::string error = m_oSQX->QueryOpen("SELECT * FROM PSR_ProjektStruktur ORDER BY PSR_SEN");
    if (!error.empty()) {
        ShowWarningText(error, kErrorTitle);
        return error;
    }
    // Columns by their numbers in the table class: PSR_ID 1, PSR_SEN 2, PSR_Betrag 3,
    // PSR_Standkorr 4, PSR_KrzKorr 5.
    TVQRowReader row(*m_oSQX, TVQRecord_TABLE_PSR_ProjektStruktur::Class());
    // The first failing Next ends the loop, and its text becomes the result.
    while (error.empty() && !m_oSQX->Eof()) {
        const TBetrag oBetrag = row.ReadBetrag(3);
        const TDateTime dStandkorr = row.ReadD(4);
        const std::string sKrzKorr = row.ReadS(5);
        const int iId = row.ReadI(1);
        const std::string sSen = row.ReadS(2);
        m_SlPsr.push_back(std::make_unique<TPsrCode>(sSen, oBetrag, dStandkorr, sKrzKorr, iId));
        error = m_oSQX->Next();
    }
    // The query is closed whether or not the rows were all read.
    m_oSQX->QueryClose();
    // Rows that could not all be read give no project: part of it would sum up wrong.
    if (!error.empty()) {
        m_SlPsr.clear();
        ShowWarningText(error, kErrorTitle);
    }
    return error;
}

Money TPsr::BetragSumme() const {
    Money sum;
    // Betrag() is 0 for a row that holds no amount, so such a row adds nothing.
    for (const auto& entry : m_SlPsr) sum += Money::FromDouble(entry->Betrag());
    return sum;
}

std::string TPsr::GetCodeByIndex(int Index) const {
    const TPsrCode* entry = GetPsrCodeByIndex(Index);
    return entry ? entry->Code() : std::string();
}

TPsrCode* TPsr::GetPsrCodeByIndex(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return m_SlPsr[static_cast<std::size_t>(Index)].get();
}

TPsrCode* TPsr::GetPsrCodeById(int iId) const {
    for (const auto& entry : m_SlPsr)
        if (entry->ID() == iId) return entry.get();
    return nullptr;
}

TPsrCode* TPsr::GetPsrCode(int iId, const std::string& sCode) const {
    for (const auto& entry : m_SlPsr)
        if (entry->ID() == iId && entry->Code() == sCode) return entry.get();
    return nullptr;
}

// The comparison is on the stored text, ignoring case, so a code with leading zeros does not match
// its plain form.
int TPsr::IndexOf(const std::string& sCode) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(m_SlPsr[static_cast<std::size_t>(i)]->Code(), sCode)) return i;
    return -1;
}

int TPsr::GetChildCountByIndex(int Index) const {
    const TPsrCode* entry = GetPsrCodeByIndex(Index);
    // An entry at level 5 has no deeper level. An all-zero entry (level 0) counts 0, because
    // IstGleichBisEbene refuses level 0.
    if (!entry || entry->Ebene() >= kLevels) return 0;
    const int level = entry->Ebene();
    int count = 0;
    for (const auto& other : m_SlPsr)
        if (other->Ebene() > level && other->IstGleichBisEbene(entry, level)) ++count;
    return count;
}

std::vector<int> TPsr::ancestors(int Index) const {
    std::vector<int> found;
    const TPsrCode* entry = GetPsrCodeByIndex(Index);
    if (!entry || entry->Ebene() < 2) return found;
    // Rebuilt from the numbers: an ancestor stored as "01.2" is not found as "1.2".
    for (int level = entry->Ebene() - 1; level >= 1; --level) {
        // For 3.2.1 this looks up "3.2", then "3". A level without an entry is skipped, so the
        // positions found are packed together, nearest first.
        int position = IndexOf(TPsrCode::MakeCode(entry->ICode1(), entry->ICode2(), entry->ICode3(),
                                                  entry->ICode4(), entry->ICode5(), level));
        if (position >= 0) found.push_back(position);
    }
    return found;
}

int TPsr::GetParentIndexByIndex(int Index, int iHoeher) const {
    const std::vector<int> found = ancestors(Index);
    // iHoeher counts only ancestors that exist. If "3.2" is missing, iHoeher 1 for 3.2.1 already
    // gives "3".
    if (iHoeher < 1 || iHoeher > static_cast<int>(found.size())) return -1;
    return found[static_cast<std::size_t>(iHoeher - 1)];
}

int TPsr::PsrParentCountByIndex(int Index) const {
    // The ancestors are looked up again on each call.
    return static_cast<int>(ancestors(Index).size());
}

std::string PsrElementText(const TW260Filter& oFilter, int iEbene, int iCode) {
    const TXList& texte = oFilter.XMST();
    for (int i = 0; i < texte.Count(); ++i) {
        const auto* t =
            static_cast<const TVQRecord_TABLE_MST_MasterTexte*>(texte.GetObjectByIndex(i));
        // Only structure 1 counts. The first text with a matching level and code wins, in the
        // list's order.
        if (t && t->MST_Nr_Struktur() == 1 && t->MST_Ebene() == iEbene && t->MST_Code() == iCode)
            return t->MST_Text();
    }
    return {};
}

}  // namespace vq
