/*
 * Forwards the library's operations to one TXlsPatch at a time, which XlsCreateEx2 creates and
 * XlsDestroy saves and closes. Booleans are written as the texts "X" or "-", dates through
 * Variant::fromDateTime, other values as Variants of their own type. Most calls first check for a
 * workbook object and, without one, do nothing or return a neutral value. An error text left by a
 * failed Init keeps XlsDestroy from saving.
 */
#include "pas_Qel103.h"

#include "cmod_string.h"
#include "dat_Qel103.h"
#include "dede_XLS_Exe.h"

namespace vq {

namespace {

// Both the by-column-variable and the named-cell writes take a Variant, so a boolean becomes a
// one-character text rather than a logical cell value.
Variant BoolText(bool b) {
    return Variant(b ? "X" : "-");
}

}  // namespace

TXlsDll::TXlsDll() = default;
TXlsDll::~TXlsDll() = default;

// The third argument is not used. The result is 1 when Init reports an error text that is not
// blank after trimming, else 0; a text of spaces only counts as success and is not kept.
int TXlsDll::XlsCreateEx2(const std::string& sMuster, const std::string& sXls, const std::string&) {
    m_sMusterDatei = sMuster;
    m_sXlsDatei = sXls;
    // A text left from an earlier workbook would keep this one from being saved.
    m_sErrorText.clear();
    // The previous workbook object goes first; its workbook is closed unsaved.
    m_oXls.reset();
    // Works on the engine held by DatQel103 when that object exists; with nullptr the workbook
    // object uses an engine of its own.
    m_oXls = std::make_unique<TXlsPatch>(sMuster, sXls,
                                         DatQel103 ? &DatQel103->FlexCelImport1 : nullptr);
    std::string err = m_oXls->Init();
    if (!Trim(err).empty()) {
        m_sErrorText = err;
        return 1;
    }
    return 0;
}

// Saving is skipped without a workbook object or when an error text is already recorded. Fini runs
// even after a failed save, and its own error text is dropped.
void TXlsDll::XlsDestroy() {
    if (!m_oXls || !m_sErrorText.empty()) return;
    std::string err = m_oXls->Save();
    if (!err.empty()) m_sErrorText = err;
    m_oXls->Fini();
}

std::string TXlsDll::XlsGetMusterDatei() {
    return m_sMusterDatei;
}

std::string TXlsDll::XlsGetXlsDatei() {
    return m_oXls ? m_oXls->XlsDatei() : std::string();
}

TDateTime TXlsDll::XlsGetStand() {
    return m_oXls ? m_oXls->Stand() : 0;
}

int TXlsDll::XlsIndexOf(const std::string& sVar) {
    return m_oXls ? m_oXls->IndexOf(sVar) : -1;
}

// iPlus is an offset from the template's content row: with QuellZeile 5 and iPlus 2, row 7 of the
// template is copied.
void TXlsDll::XlsCreateNeueZeile(int iPlus) {
    if (m_oXls) m_oXls->CreateNeueZeile(m_oXls->QuellZeile() + iPlus);
}

void TXlsDll::XlsPokeBByName(const std::string& sVar, bool bWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, BoolText(bWert));
}
void TXlsDll::XlsPokeDByName(const std::string& sVar, TDateTime dWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, Variant::fromDateTime(dWert));
}
void TXlsDll::XlsPokeIByName(const std::string& sVar, int iWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, Variant(iWert));
}
void TXlsDll::XlsPokeRByName(const std::string& sVar, double rWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, Variant(rWert));
}
void TXlsDll::XlsPokeSByName(const std::string& sVar, const std::string& sWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, Variant(sWert));
}
void TXlsDll::XlsPokeVByName(const std::string& sVar, const Variant& vWert) {
    if (m_oXls) m_oXls->PokeByName(sVar, vWert);
}
void TXlsDll::XlsZellBByName(const std::string& sVar, bool bWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, BoolText(bWert));
}
void TXlsDll::XlsZellDByName(const std::string& sVar, TDateTime dWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, Variant::fromDateTime(dWert));
}
void TXlsDll::XlsZellIByName(const std::string& sVar, int iWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, Variant(iWert));
}
void TXlsDll::XlsZellRByName(const std::string& sVar, double rWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, Variant(rWert));
}
void TXlsDll::XlsZellSByName(const std::string& sVar, const std::string& sWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, Variant(sWert));
}
void TXlsDll::XlsZellVByName(const std::string& sVar, const Variant& vWert) {
    if (m_oXls) m_oXls->ZellByName(sVar, vWert);
}

void TXlsDll::XlsSetStand(TDateTime dWert) {
    if (m_oXls) m_oXls->SetStand(dWert);
}

void TXlsDll::XlsSetzePlanJahr(int iJahr) {
    if (m_oXls) m_oXls->SetzePlanjahr(iJahr);
}

// Without a workbook object this gives the integer 0, not an empty Variant.
Variant TXlsDll::Peak(int iZeile, int iSpalte) {
    return m_oXls ? m_oXls->Peak(iZeile, iSpalte) : Variant(0);
}
// The && short-circuits, so without a workbook object the result is false and no cell is read.
bool TXlsDll::PeakB(int iZeile, int iSpalte) {
    return m_oXls && m_oXls->PeakB(iZeile, iSpalte);
}
TDateTime TXlsDll::PeakD(int iZeile, int iSpalte) {
    return m_oXls ? m_oXls->PeakD(iZeile, iSpalte) : 0;
}
int TXlsDll::PeakI(int iZeile, int iSpalte) {
    return m_oXls ? m_oXls->PeakI(iZeile, iSpalte) : 0;
}
double TXlsDll::PeakR(int iZeile, int iSpalte) {
    return m_oXls ? m_oXls->PeakR(iZeile, iSpalte) : 0;
}
std::string TXlsDll::PeakS(int iZeile, int iSpalte) {
    return m_oXls ? m_oXls->PeakS(iZeile, iSpalte) : std::string();
}
std::string TXlsDll::ParamS(int Nr) {
    return m_oXls ? m_oXls->ParamS(Nr) : std::string();
}

void TXlsDll::Poke(int iZeile, int iSpalte, const Variant& vWert) {
    if (m_oXls) m_oXls->Poke(iZeile, iSpalte, vWert);
}

int TXlsDll::XlsGetSheetNr() {
    return m_oXls ? m_oXls->SheetNr() : 0;
}

void TXlsDll::XlsSetSheetNr(int Value) {
    if (m_oXls) m_oXls->SetSheetNr(Value);
}

}  // namespace vq
