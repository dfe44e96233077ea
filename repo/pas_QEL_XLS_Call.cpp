/*
 * Builds one workbook report around a TCallQelDll. The factories resolve the template and output
 * paths, start the library and keep its failure text. The forwarders pass each cell read or write
 * to the library, or return a neutral value once it is gone. Close finishes the workbook once and
 * checks whether a file was really written. A process-wide string, shared by every instance,
 * remembers the workbook of the last successful Close.
 */
#include "pas_QEL_XLS_Call.h"

#include "TIniFile.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"

namespace vq {

namespace {

// A function-local static, so the remembered name exists on first use; all TXlsCall objects of the
// process share it.
std::string& LastWorkbook() {
    static std::string s;
    return s;
}

}  // namespace

std::unique_ptr<TXlsCall> TXlsCall::CreateEx(TSQX* oSQX, const std::string& sReportName) {
    std::unique_ptr<TXlsCall> x(new TXlsCall());
    // Without a database component or a login both folders stay empty, and the ini and template
    // paths are formed from the report name alone.
    TUserLogin* login = oSQX ? oSQX->UserLogin() : nullptr;
    std::string sDirRepo = login ? login->DirRepo() : std::string();
    std::string sDirTemp = login ? login->DirTemp() : std::string();

    std::string sFormular;
    // The ini file is optional: when it is not found, sFormular stays empty and the report's own
    // output name is kept.
    std::string sIni = FindFileIgnoringCase(sDirRepo + sReportName + ".ini");
    if (!sIni.empty()) {
        TIniFile ini(sIni);
        sFormular = Trim(ini.ReadString("Datei", "Formular", ""));
    }

    TXlsFileMuster muster(sDirRepo, sDirTemp, sReportName);
    if (!muster.Execute()) {
        // Without a template the library has nothing to fill; the request fails here instead
        // of ending without a workbook.
        x->m_sErrorText =
            "Berichtsvorlage \"" + sDirRepo + sReportName + ".xlsx\" ist nicht vorhanden.";
        return x;
    }
    x->m_sMusterDatei = muster.FullPathMuster();
    x->m_sXlsDatei = muster.FullPathFile();
    // The Formular replaces only the output name, and only when it resolves; m_sMusterDatei stays
    // the report's template, so the library opens that template and writes to the Formular's
    // output.
    if (!sFormular.empty()) {
        TXlsFileMuster formular(sDirRepo, sDirTemp, sFormular);
        if (formular.Execute()) {
            // The name reserved for the report's own workbook is not used then.
            if (FileLengthOf(x->m_sXlsDatei) == 0) FileDelete(x->m_sXlsDatei);
            x->m_sXlsDatei = formular.FullPathFile();
        }
    }

    // Created only once the paths are known; on the early return above m_oDllCall stays null, so
    // every forwarder gives its neutral value and Close skips the library.
    x->m_oDllCall = std::make_unique<TCallQelDll>(oSQX);
    // On a nonzero result the object is still returned, carrying the library's text; Close then
    // skips asking the library for the output name and returns that text.
    if (x->m_oDllCall->XlsCreateEx2(x->m_sMusterDatei, x->m_sXlsDatei, sReportName) != 0)
        x->m_sErrorText = x->m_oDllCall->ErrorText();
    return x;
}

std::unique_ptr<TXlsCall> TXlsCall::CreateWithFileName(TSQX* oSQX, const std::string& sFileName) {
    std::unique_ptr<TXlsCall> x(new TXlsCall());
    // No ini and no template search: the given file is opened and written in place, with an empty
    // report name.
    x->m_sMusterDatei = sFileName;
    x->m_sXlsDatei = sFileName;
    x->m_oDllCall = std::make_unique<TCallQelDll>(oSQX);
    if (x->m_oDllCall->XlsCreateEx2(sFileName, sFileName, "") != 0)
        x->m_sErrorText = x->m_oDllCall->ErrorText();
    return x;
}

TXlsCall::~TXlsCall() {
    // Close guards itself with m_bClosed, so after an explicit Close this does nothing.
    Close();
}

std::string TXlsCall::Close() {
    // A repeated call returns the same text without touching the library or the files.
    if (m_bClosed) return m_sErrorText;
    m_bClosed = true;
    if (m_oDllCall) {
        if (m_oDllCall->Loaded() && m_sErrorText.empty()) {
            // The library may have chosen the output itself (its description's "Formular").
            std::string sReal = m_oDllCall->XlsGetXlsDatei();
            if (!Trim(sReal).empty()) m_sXlsDatei = sReal;
        }
        m_oDllCall->XlsDestroy();
        m_oDllCall.reset();
    }
    // An empty file is only the reserved name: the workbook was not written.
    if (m_sErrorText.empty() && (!FileExists(m_sXlsDatei) || FileLengthOf(m_sXlsDatei) == 0))
        m_sErrorText = "Die Arbeitsmappe \"" + m_sXlsDatei + "\" wurde nicht geschrieben.";
    // Only a successful Close overwrites the remembered workbook; a failed one leaves the earlier
    // name in place.
    if (m_sErrorText.empty()) LastWorkbook() = m_sXlsDatei;
    else if (!m_sXlsDatei.empty() && FileLengthOf(m_sXlsDatei) == 0 && FileExists(m_sXlsDatei))
        FileDelete(m_sXlsDatei);  // the reserved name of a workbook that was not written
    return m_sErrorText;
}

const std::string& TXlsCall::LastWrittenWorkbook() {
    return LastWorkbook();
}
void TXlsCall::ForgetLastWrittenWorkbook() {
    // Cleared per request, so that a failed report does not name the workbook of an earlier one.
    LastWorkbook().clear();
}

// Each forwarder checks m_oDllCall, which is null when the template was missing and after Close;
// reads then give 0, false, empty text, or -1 for IndexOf.
void TXlsCall::CreateNeueZeile(int iPlus) {
    if (m_oDllCall) m_oDllCall->XlsCreateNeueZeile(iPlus);
}
int TXlsCall::IndexOf(const std::string& sVar) {
    return m_oDllCall ? m_oDllCall->XlsIndexOf(sVar) : -1;
}
Variant TXlsCall::Peak(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeak(iZeile, iSpalte) : Variant(0);
}
bool TXlsCall::PeakB(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeakB(iZeile, iSpalte) : false;
}
TDateTime TXlsCall::PeakD(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeakD(iZeile, iSpalte) : 0.0;
}
int TXlsCall::PeakI(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeakI(iZeile, iSpalte) : 0;
}
double TXlsCall::PeakR(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeakR(iZeile, iSpalte) : 0.0;
}
std::string TXlsCall::PeakS(int iZeile, int iSpalte) {
    return m_oDllCall ? m_oDllCall->XlsPeakS(iZeile, iSpalte) : std::string();
}
void TXlsCall::Poke(int iZeile, int iSpalte, const Variant& vWert) {
    if (m_oDllCall) m_oDllCall->XlsPoke(iZeile, iSpalte, vWert);
}
std::string TXlsCall::ParamS(int Nr) {
    return m_oDllCall ? m_oDllCall->XlsParamS(Nr) : std::string();
}
void TXlsCall::PokeBByName(const std::string& sVar, bool bWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeBByName(sVar, bWert);
}
void TXlsCall::PokeDByName(const std::string& sVar, TDateTime dWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeDByName(sVar, dWert);
}
void TXlsCall::PokeIByName(const std::string& sVar, int iWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeIByName(sVar, iWert);
}
void TXlsCall::PokeRByName(const std::string& sVar, double rWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeRByName(sVar, rWert);
}
void TXlsCall::PokeSByName(const std::string& sVar, const std::string& sWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeSByName(sVar, sWert);
}
void TXlsCall::PokeVByName(const std::string& sVar, const Variant& vWert) {
    if (m_oDllCall) m_oDllCall->XlsPokeVByName(sVar, vWert);
}
void TXlsCall::ZellBByName(const std::string& sVar, bool bWert) {
    if (m_oDllCall) m_oDllCall->XlsZellBByName(sVar, bWert);
}
void TXlsCall::ZellDByName(const std::string& sVar, TDateTime dWert) {
    if (m_oDllCall) m_oDllCall->XlsZellDByName(sVar, dWert);
}
void TXlsCall::ZellIByName(const std::string& sVar, int iWert) {
    if (m_oDllCall) m_oDllCall->XlsZellIByName(sVar, iWert);
}
void TXlsCall::ZellRByName(const std::string& sVar, double rWert) {
    if (m_oDllCall) m_oDllCall->XlsZellRByName(sVar, rWert);
}
void TXlsCall::ZellSByName(const std::string& sVar, const std::string& sWert) {
    if (m_oDllCall) m_oDllCall->XlsZellSByName(sVar, sWert);
}
void TXlsCall::ZellVByName(const std::string& sVar, const Variant& vWert) {
    if (m_oDllCall) m_oDllCall->XlsZellVByName(sVar, vWert);
}
void TXlsCall::SetzePlanjahr(int iJahr) {
    if (m_oDllCall) m_oDllCall->XlsSetzePlanJahr(iJahr);
}
TDateTime TXlsCall::Stand() {
    return m_oDllCall ? m_oDllCall->XlsGetStand() : 0.0;
}
void TXlsCall::SetStand(TDateTime dWert) {
    if (m_oDllCall) m_oDllCall->XlsSetStand(dWert);
}
int TXlsCall::SheetNr() {
    return m_oDllCall ? m_oDllCall->XlsGetSheetNr() : 0;
}
void TXlsCall::SetSheetNr(int iNr) {
    if (m_oDllCall) m_oDllCall->XlsSetSheetNr(iNr);
}

}  // namespace vq
