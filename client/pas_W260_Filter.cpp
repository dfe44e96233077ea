#include "pas_W260_Filter.h"

#include <cstdint>
#include <functional>

#include "BlockStore.h"
#include "TWiederverbindenEinmal.h"
#include "cmod_Meldung.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_Gespeichert.h"
#include "sql_driver.h"

namespace vq {

namespace {

const char* const kErrorTitle = "Es ist ein Fehler aufgetreten:";
// Length of the change-user column FLT_KrzKorr.
constexpr int kUserLen = 20;

// A code as a filter key part: zero-padded to four characters where its text fits them (the
// form keys have always had), else "*" and its text zero-padded to eleven characters, which hold
// every int ("-2147483648"). A part of four never begins with "*", so a key splits into its
// parts one way only, and no two elements share a key.
std::string keyPart(int n) {
    if (n >= -999 && n <= 9999) return IntToZeroText(n, 4, false, "*");
    return "*" + IntToZeroText(n, 11, true, "");
}

}  // namespace

std::size_t TW260Filter::ElementCodesHash::operator()(const ElementCodes& c) const noexcept {
    const std::uint64_t a = (std::uint64_t{static_cast<std::uint32_t>(c.code4)} << 32) |
                            static_cast<std::uint32_t>(c.code5);
    return std::hash<std::uint64_t>{}(
        a ^ (std::uint64_t{static_cast<std::uint32_t>(c.code3)} * 0x9E3779B97F4A7C15ULL));
}

void TW260Filter::rememberFilterKey(int code4, int code5, int code3) {
    m_FilterParts.insert({code4, code5, code3});
}

TW260Filter::TW260Filter(TSQX* oSQX)
    : m_oSQX(oSQX),
      m_XMSR(TXList::CreateEx()),
      m_XMST(TXList::CreateEx()),
      m_XMSV(TXList::CreateEx()),
      m_XFLT(TXList::CreateEx()),
      m_SL_FLT(TXList::CreateEx()),
      m_XPSR(TXList::CreateEx()) {}

TW260Filter::~TW260Filter() = default;

std::string TW260Filter::FilterKey(int code4, int code5, int code3) {
    return keyPart(code4) + keyPart(code5) + keyPart(code3);
}

bool TW260Filter::NenntElement(const TVQRecord_TABLE_FLT_Filter& oRow) {
    return oRow.FLT_Ebene() == 4 && oRow.FLT_ErgebnisEbene() == kEbene &&
           oRow.FLT_FilterEbene() == 3;
}

std::string TW260Filter::FilterKey(const TVQRecord_TABLE_FLT_Filter& oRow) {
    std::string key = FilterKey(oRow.FLT_Code(), oRow.FLT_ErgebnisCode(), oRow.FLT_FilterCode());
    if (!NenntElement(oRow))
        key += ";" + std::to_string(oRow.FLT_Ebene()) + ":" +
               std::to_string(oRow.FLT_ErgebnisEbene()) + ":" +
               std::to_string(oRow.FLT_FilterEbene());
    return key;
}

// --- the reading of an element's rows ---------------------------------------------------------

std::string TW260Filter::ElementZeilen(TSQX& oSQX, int i4, int i5, int i3) {
    return "(FLT_Ebene=4) AND (FLT_Code=" + oSQX.vI(i4) + ") AND (FLT_ErgebnisEbene=5) AND " +
           "(FLT_ErgebnisCode=" + oSQX.vI(i5) +
           ") AND (FLT_FilterEbene=3) AND (FLT_FilterCode=" + oSQX.vI(i3) + ")";
}

std::string TW260Filter::TElementZeilen::Abfrage(TSQX& oSQX, int i4, int i5, int i3) {
    return "SELECT FLT_ID, FLT_Wert FROM FLT_Filter WHERE " + ElementZeilen(oSQX, i4, i5, i3) +
           " ORDER BY FLT_ID";
}

void TW260Filter::TElementZeilen::Zeile(TSQX& oSQX) {
    const bool ohneWert = oSQX.Query()->value(1).isNull();
    const bool blendetAus = WertBlendetAus(ohneWert, oSQX.gI("FLT_Wert"));
    if (m_iAnzahl++ == 0) m_bAusgeblendet = blendetAus;
    const std::string gelesen =
        "(" + TZeileWieGespeichert::Aus(oSQX).Gleich(oSQX, {"FLT_ID", "FLT_Wert"}) + ")";
    m_Gelesen.push_back(gelesen);
    if (!blendetAus) {
        m_Inaktive.push_back(oSQX.gI("FLT_ID"));
        m_InaktiveGelesen.push_back(gelesen);
        m_bOhneWert = m_bOhneWert || ohneWert;
    }
}

namespace {

std::string Oder(const std::vector<std::string>& zeilen) {
    if (zeilen.empty()) return "(1=0)";
    std::string out;
    for (const std::string& z : zeilen) out += (out.empty() ? "(" : " OR ") + z;
    return out + ")";
}

}  // namespace

std::string TW260Filter::TElementZeilen::InaktiveWieGelesen() const {
    return Oder(m_InaktiveGelesen);
}

std::string TW260Filter::TElementZeilen::Unveraendert(TSQX& oSQX, int i4, int i5, int i3) const {
    // No row of the element but those read, and each of them still there as read.
    std::string out = "NOT EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " +
                      ElementZeilen(oSQX, i4, i5, i3) + " AND NOT " + Oder(m_Gelesen) + ")";
    for (const std::string& z : m_Gelesen)
        out += " AND EXISTS (SELECT FLT_ID FROM FLT_Filter WHERE " + z + ")";
    return out;
}

// --- loading ----------------------------------------------------------------------------------

template <class R, class OnRow>
bool TW260Filter::fill(TXList& list, const std::string& sTable, const std::string& sIdVar,
                       OnRow onRow) {
    list.Clear();
    if (!m_oSQX) return false;
    // The table is read once, front to back: its rows may stream and need not stay.
    sqldrv::StreamingScope streaming(sqldrv::StreamingScope::Rows::ReadOnce);
    std::string error = m_oSQX->QueryOpen("SELECT * FROM " + sTable + " ORDER BY " + sIdVar);
    if (!error.empty()) {
        m_sLadeFehler = error;
        ShowWarningText(error, kErrorTitle);
        return false;
    }
    TVQRowReader reader(*m_oSQX, R::Class());
    // The records of one load sit together in one store, which the list's entries share: a
    // table of a million rules takes no allocation per record.
    auto store = std::make_shared<BlockStore<R>>();
    while (error.empty() && !m_oSQX->Eof()) {
        R& record = store->emplace_back();
        record.FillFromRow(reader);
        // Column 1 is the key of every planning table.
        list.AddIdAndObject(record.GetVarWertI(1), std::shared_ptr<TObject>(store, &record));
        onRow(record);
        error = m_oSQX->Next();
    }
    m_oSQX->QueryClose();
    // A row that cannot be read (a damaged file, say) fails the whole table, as an error at its
    // start does: part of a table is never taken for all of it.
    if (!error.empty()) {
        list.Clear();
        m_sLadeFehler = error;
        ShowWarningText(error, kErrorTitle);
        return false;
    }
    return true;
}

bool TW260Filter::Execute() {
    m_sLadeFehler.clear();
    // A database that cannot be read (a lost server, a damaged file) fails every table alike:
    // that is said once, and a server that cannot be reached is waited for once.
    TMeldungEinmal einmal;
    TWiederverbindenEinmal verbinden;
    // Every table is loaded, also after one that failed.
    const bool flt = FillFLT(), msr = FillMSR(), mst = FillMST(), msv = FillMSV(), psr = FillPSR();
    return flt && msr && mst && msv && psr;
}

bool TW260Filter::SeitenLaden() {
    m_sLadeFehler.clear();
    const bool flt = FillFLT(), mst = FillMST();
    return flt && mst;
}

bool TW260Filter::FillFLT() {
    m_SL_FLT->Clear();
    m_FilterParts.clear();
    if (!fill<TVQRecord_TABLE_FLT_Filter>(
            *m_XFLT, "FLT_Filter", "FLT_ID", [this](const TVQRecord_TABLE_FLT_Filter& r) {
                // A row of other levels keeps its place beside its record under a key that no
                // element is looked up by.
                if (NenntElement(r))
                    rememberFilterKey(r.FLT_Code(), r.FLT_ErgebnisCode(), r.FLT_FilterCode());
                m_SL_FLT->AddKeyAndString(FilterKey(r), "");
            })) {
        m_SL_FLT->Clear();
        m_FilterParts.clear();
        return false;
    }
    return true;
}

bool TW260Filter::FillMSR() {
    return fill<TVQRecord_TABLE_MSR_MasterRegeln>(*m_XMSR, "MSR_MasterRegeln", "MSR_ID",
                                                  [](const auto&) {});
}

bool TW260Filter::FillMST() {
    m_MstByCode.clear();
    if (fill<TVQRecord_TABLE_MST_MasterTexte>(
            *m_XMST, "MST_MasterTexte", "MST_ID", [this](const TVQRecord_TABLE_MST_MasterTexte& r) {
                // The first text in MST_ID order wins.
                m_MstByCode.try_emplace({r.MST_Ebene(), r.MST_Code()}, &r);
            }))
        return true;
    m_MstByCode.clear();
    return false;
}

bool TW260Filter::FillMSV() {
    return fill<TVQRecord_TABLE_MSV_Verweise>(*m_XMSV, "MSV_Verweise", "MSV_ID",
                                              [](const auto&) {});
}

bool TW260Filter::FillPSR() {
    return fill<TVQRecord_TABLE_PSR_ProjektStruktur>(*m_XPSR, "PSR_ProjektStruktur", "PSR_ID",
                                                     [](const auto&) {});
}

// --- questions --------------------------------------------------------------------------------

// The lists are filled here only, each with records of its own table (callers see them const).
TVQRecord_TABLE_MSR_MasterRegeln* TW260Filter::GetMsrById(int iId) const {
    return static_cast<TVQRecord_TABLE_MSR_MasterRegeln*>(m_XMSR->GetObjectById(iId));
}

TVQRecord_TABLE_FLT_Filter* TW260Filter::filterAt(int iIndex) const {
    return static_cast<TVQRecord_TABLE_FLT_Filter*>(m_XFLT->GetObjectByIndex(iIndex));
}

int TW260Filter::GetFilterId(int i5, int i4, int i3, int, int) const {
    if (!m_FilterParts.count({i4, i5, i3})) return 0;
    // The lowest position of the key is the element's first row: rows load in FLT_ID order.
    const int index = m_SL_FLT->IndexOf(FilterKey(i4, i5, i3));
    if (index < 0) return 0;
    const TVQRecord_TABLE_FLT_Filter* record = filterAt(index);
    // A value that is not there is loaded as 0.
    return record && WertBlendetAus(false, record->FLT_Wert()) ? record->FLT_ID() : 0;
}

bool TW260Filter::IsVisibleE5(const std::string& sSEN, int i5) const {
    int code[6] = {};
    for (int n = 1; n <= 5; ++n) code[n] = TextToInt(GetToken(sSEN, n, '.'), 0);
    if (i5 != 0) code[5] = i5;
    return GetFilterId(code[5], code[4], code[3], code[2], code[1]) == 0;
}

bool TW260Filter::IsVisibleE5_E3(int i3, int i4, int i5) const {
    return GetFilterId(i5, i4, i3, 0, 0) == 0;
}

std::string TW260Filter::MasterTextProEbene(int iEbene, int iCode) const {
    const auto hit = m_MstByCode.find({iEbene, iCode});
    return hit == m_MstByCode.end() ? std::string() : hit->second->MST_Text();
}

// --- switching --------------------------------------------------------------------------------

bool TW260Filter::SetFilterWert(int i4, int i5, int i3, int iWert) {
    m_bSchalterKonflikt = false;
    if (!m_oSQX) return false;
    const int index = m_SL_FLT->IndexOf(FilterKey(i4, i5, i3));
    // A row of these codes that is not active (value 0, or none) leaves the element visible:
    // the switch turns it on, as it writes a row where there is none.
    const bool sichtbar = GetFilterId(i5, i4, i3, 0, 0) == 0;
    if (sichtbar && iWert != 0) {
        const TAenderungsErgebnis ergebnis = FilterEinschalten(*m_oSQX, i4, i5, i3);
        // Memory follows the database: a row that was not written is not shown as written.
        if (ergebnis.Ok()) {
            if (index < 0)
                addFilter(ergebnis.iId, ergebnis.dStandkorr, i4, i5, i3);
            else
                FillFLT();
        }
        return Gemeldet(ergebnis);
    }
    if (!sichtbar && iWert == 0) {
        const TVQRecord_TABLE_FLT_Filter* found = filterAt(index);
        const TAenderungsErgebnis ergebnis =
            FilterAusschalten(*m_oSQX, i4, i5, i3, found ? found->FLT_ID() : 0);
        if (ergebnis.Ok()) removeFilter(index, i4, i5, i3);
        return Gemeldet(ergebnis);
    }
    return true;
}

bool TW260Filter::Gemeldet(const TAenderungsErgebnis& oErgebnis) {
    MeldeAenderung(oErgebnis);
    // Another user switched the filter: what the database holds is shown.
    m_bSchalterKonflikt = oErgebnis.AnzeigeVeraltet();
    if (m_bSchalterKonflikt) FillFLT();
    return oErgebnis.Ok();
}

void TW260Filter::addFilter(int iId, TDateTime dStandkorr, int i4, int i5, int i3) {
    const std::string user = m_oSQX->UserLogin() ? m_oSQX->UserLogin()->UserNameForDb() : "";
    auto record = std::make_shared<TVQRecord_TABLE_FLT_Filter>();
    record->SetFLT_ID(iId);
    record->SetFLT_Ebene(4);
    record->SetFLT_Code(i4);
    record->SetFLT_ErgebnisEbene(5);
    record->SetFLT_ErgebnisCode(i5);
    record->SetFLT_FilterEbene(3);
    record->SetFLT_FilterCode(i3);
    record->SetFLT_Wert(1);
    record->SetFLT_Standkorr(dStandkorr);
    record->SetFLT_KrzKorr(StrLeft(user, kUserLen));
    m_XFLT->AddIdAndObject(iId, record);
    m_SL_FLT->AddKeyAndString(FilterKey(i4, i5, i3), "");
    rememberFilterKey(i4, i5, i3);
}

void TW260Filter::removeFilter(int iIndex, int i4, int i5, int i3) {
    // The statement removed every row with these six values; later loaded rows among them go
    // from memory too, so that no deleted row keeps the element hidden.
    const std::string key = m_SL_FLT->GetKeyByIndex(iIndex);
    for (int k = m_XFLT->Count() - 1; k > iIndex; --k) {
        if (m_SL_FLT->GetKeyByIndex(k) != key) continue;
        const TVQRecord_TABLE_FLT_Filter* r = filterAt(k);
        if (r && NenntElement(*r) && r->FLT_Code() == i4 && r->FLT_ErgebnisCode() == i5 &&
            r->FLT_FilterCode() == i3) {
            m_XFLT->Delete(k);
            m_SL_FLT->Delete(k);
        }
    }
    m_XFLT->Delete(iIndex);
    m_SL_FLT->Delete(iIndex);
}

}  // namespace vq
