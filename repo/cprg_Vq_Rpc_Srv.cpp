/*
 * Serves one report request that arrives as an INI exchange file or as INI text. The request is
 * loaded into the owned TParamRpc, then `_Init` and `WorkOnIni` run: the database settings go into
 * the user login, the TRpcReport on the same owner whose action name matches the requested method
 * is chosen, and its import or report events run. The outcome goes into the response section as a
 * code, a text and the output file's facts, and the file is saved when one was given. TRepoCall
 * builds memory tables and datasets for a report with an OnRepoCall event; FreeDynamicRun deletes
 * them after the run. The output hint is one static string for the whole process, cleared at the
 * start of each `WorkOnIni`.
 */
#include "cprg_Vq_Rpc_Srv.h"

#include <exception>
#include <new>

#include "cmod_Ini.h"
#include "cmod_Meldung.h"
#include "cmod_MemData.h"
#include "cmod_XlsFileMuster.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_serialize.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_APP.h"
#include "cprg_VQ_SQX.h"
#include "dede_Repo_Rpc.h"
#include "export_filter.h"
#include "mem_table.h"
#include "pas_QEL_XLS_Call.h"
#include "report.h"
#include "report_dataset.h"

namespace vq {

namespace {

// Fixed answers used when an event or the run throws. `CallReportEvents` also presets the first
// one, so it stays as the error when no event runs.
const char* const kFehlerBerichtserstellung =
    "Unvorhergesehener Programmfehler (Berichtserstellung), Abbruch.";
const char* const kFehlerAutoImport = "Unvorhergesehener Programmfehler (AutoImport), Abbruch.";
const char* const kFehlerReportserver = "Unvorhergesehener Programmfehler (Reportserver), Abbruch.";

// Wraps the text in double quotes without escaping quotes inside it, e.g. a.ini becomes "a.ini" in
// the messages.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRpcSrv

TRpcSrv::TRpcSrv(TComponent* AOwner)
    : TComponent(AOwner), m_oParamRpc(std::make_unique<TParamRpc>()) {
    // Saves stay enciphered even before any load. The load methods set this again afterwards,
    // because a loaded file may change it.
    m_oParamRpc->SetPr_Crypted(true);
}

TRpcSrv::~TRpcSrv() = default;

// Only removals matter here: dropping the link keeps the server from reaching a login or report
// component that is being freed.
void TRpcSrv::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == m_oUserLogin) m_oUserLogin = nullptr;
    if (AComponent == m_oAktRpcReport) m_oAktRpcReport = nullptr;
}

// A missing file, a failed load and an exception all count as failure. An empty result means
// success.
std::string TRpcSrv::LadeIniDatei(const std::string& sIniFileName) {
    bool ok = false;
    try {
        // The short-circuit keeps LoadIni from being called for a file that does not exist.
        ok = FileExists(sIniFileName) && m_oParamRpc->LoadIni(sIniFileName);
    } catch (...) {
        ok = false;
    }
    // Every save of the document stays enciphered, whatever the file held.
    m_oParamRpc->SetPr_Crypted(true);
    if (ok) return {};
    // A key file that cannot be used is the reason, and the one the administrator must see.
    std::string keyError = CipherKeyError();
    if (!keyError.empty()) return keyError;
    // For example a failed load of x.ini gives: Fehler beim Zugriff auf Ini-Datei "x.ini".
    return "Fehler beim Zugriff auf Ini-Datei " + Quoted(sIniFileName) + ".";
}

// Same as the file load, but without the key check, and the error text names no file.
std::string TRpcSrv::LadeIniInhalt(const std::string& sIniInhalt) {
    bool ok = false;
    try {
        ok = m_oParamRpc->LoadInhalt(sIniInhalt);
    } catch (...) {
        ok = false;
    }
    m_oParamRpc->SetPr_Crypted(true);
    if (ok) return {};
    return "Fehler beim Zugriff auf Ini-Inhalt.";
}

std::string TRpcSrv::SaveIniDatei(const std::string& sIniFileName) {
    bool ok = false;
    try {
        ok = m_oParamRpc->SaveIni(sIniFileName);
        // The plain fallback is tried only when CipherKeyError reports a problem; any other save
        // failure stays a failure.
        if (!ok && !CipherKeyError().empty()) {
            // Without a usable key nothing can be enciphered. The answer then goes out plain, and
            // only its response section: that carries no password, and the client reads plain
            // exchange files as well.
            TParamRpcResponse& rc = *m_oParamRpc->Pr_Response();
            // The response's own cipher switch is restored after the plain save, so later saves of
            // the response keep their former setting.
            const bool bCrypted = rc.Rc_Crypted();
            rc.SetRc_Crypted(false);
            ok = rc.SaveIni(sIniFileName);
            rc.SetRc_Crypted(bCrypted);
        }
    } catch (...) {
        ok = false;
    }
    if (ok) return {};
    return "Fehler beim Zugriff auf Ini-Datei " + Quoted(sIniFileName) + ".";
}

// Returns the enciphered text of all parameters. An exception gives an empty string, so an empty
// answer also stands for failure.
std::string TRpcSrv::SaveIniInhalt() {
    try {
        return m_oParamRpc->SaveCryInhalt();
    } catch (...) {
        return {};
    }
}

// Copies the request's connection fields and log parameter into the user login; it does nothing
// without a linked login. `WorkOnIni` calls it first, because it reads the login's log switches
// right afterwards.
void TRpcSrv::FillUserloginFromIni() {
    if (!m_oUserLogin) return;
    m_oUserLogin->SetUser(Rq_DbUser());
    m_oUserLogin->SetPassword(Rq_DbPassword());
    m_oUserLogin->SetDbType(Rq_DbType());
    m_oUserLogin->SetDbServer(Rq_DbServer());
    m_oUserLogin->SetDbDatabase(Rq_Database());
    m_oUserLogin->SetDbDatabaseFile(Rq_DatabaseFile());
    m_oUserLogin->SetDataDir(Rq_DataDir());
    m_oUserLogin->SetDbSID(Rq_DbSid());
    m_oUserLogin->SetDbPort(Rq_DbPort());
    m_oUserLogin->SetDbDirekt(Rq_DbDirekt());
    m_oUserLogin->SetLogParameter(Rm_LogParameter());
}

// The found name is used when the case-insensitive search succeeds; otherwise the given name is
// kept as it is.
std::string TRpcSrv::WorkOnIniDatei(const std::string& sIniFileName) {
    // Exchange file names are found without regard to letter case, as on the original platform.
    std::string sFile = FindFileIgnoringCase(sIniFileName);
    if (sFile.empty()) sFile = sIniFileName;
    m_sIniFileName = sFile;
    // An output the desktop is still deciding on when the answer goes out is told beside it.
    SetAustauschDateiFuerOeffnen(sFile);
    // The local guard clears the exchange file on every way out of this method, an exception from
    // `WorkOnIniAlle` included.
    struct Ende {
        ~Ende() { SetAustauschDateiFuerOeffnen(""); }
    } ende;
    return WorkOnIniAlle(sFile, 1);
}

std::string TRpcSrv::WorkOnIniInhalt(const std::string& sIniInhalt) {
    // Clearing the name keeps `WorkOnIni` from saving into the file of an earlier request.
    m_sIniFileName.clear();
    return WorkOnIniAlle(sIniInhalt, 2);
}

// Sets URL, date and length of the output file named in the response. Nothing is set when the name
// is blank or the file is missing.
void TRpcSrv::SetFileFacts(bool bWithUrl) {
    std::string sFile = Rc_FileName();
    if (Trim(sFile).empty() || !FileExists(sFile)) return;
    // The URL is the login's DataDir2 with the bare file name appended, e.g. DataDir2 X/ and
    // C:\tmp\r.pdf give X/r.pdf. It is set only when bWithUrl holds and DataDir2 is not empty.
    if (bWithUrl && m_oUserLogin && !m_oUserLogin->DataDir2().empty())
        SetRc_Url(m_oUserLogin->DataDir2() + FileNameWithExt(sFile));
    SetRc_FileDate(FileDateTime(sFile));
    SetRc_FileLength(static_cast<int>(FileLengthOf(sFile)));
}

// Modus 1 loads a file and Modus 2 loads text. Any other value loads nothing, leaves the result
// empty and goes straight on to `_Init`.
std::string TRpcSrv::WorkOnIniAlle(const std::string& sText, int Modus) {
    std::string result;
    if (Modus == 1)
        result = LadeIniDatei(sText);
    else if (Modus == 2)
        result = LadeIniInhalt(sText);

    if (result.empty()) {
        // This preset is the answer when `_Init` fails; `WorkOnIni` then does not run.
        result = "Systemfehler Reportserver.";
        if (_Init()) {
            try {
                result = WorkOnIni();
            } catch (...) {
                // `UnexpectedFailureText` rethrows the exception being handled, so it can only be
                // called inside this catch.
                result = UnexpectedFailureText();
            }
        }
    }

    // A result of only blanks counts as success: " " gives code 0.
    if (!Trim(result).empty()) {
        SetRc_Code(1);
        SetRc_Text(result);
        SetRc_FileName("");
        SetRc_Time(Now());
        // `WorkOnIni` may already have saved the file. This second save leaves the final code and
        // text in it. In text mode nothing is saved; the caller fetches `SaveIniInhalt`.
        if (Modus == 1) SaveIniDatei(sText);
        return result;
    }

    SetRc_Code(0);
    SetRc_Text(AusgabeHinweis());
    // The URL is cleared first; `SetFileFacts(true)` then sets it again only when DataDir2 is
    // available.
    SetRc_Url("");
    SetRc_GUID(Rq_GUID());
    SetFileFacts(true);
    SetRc_Time(Now());
    if (Modus == 1) SaveIniDatei(sText);
    return result;
}

// The bare `throw` rethrows the current exception; called outside a handler it would end the
// program. Example: std::bad_alloc gives kFehlerReportserver followed by the memory text.
std::string TRpcSrv::UnexpectedFailureText() {
    std::string sWhy;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        sWhy = "Der Arbeitsspeicher reicht nicht aus.";
    } catch (const std::exception& e) {
        sWhy = e.what();
    } catch (...) {
    }
    return sWhy.empty() ? std::string(kFehlerReportserver)
                        : std::string(kFehlerReportserver) + " " + sWhy;
}

// Only texts holding "APPLOG;" or "bei SQL:" are treated as database texts. Those that already
// carry details, and all other texts, pass unchanged; the rest become a user message with the
// original as details.
std::string TRpcSrv::AntwortText(const std::string& sFehler) {
    // The server's own texts are German already; their English parts (an operating-system
    // message about an output file, say) must not be read as the database's.
    const bool datenbank = sFehler.find("APPLOG;") != std::string::npos ||
                           sFehler.find("bei SQL:") != std::string::npos;
    if (!datenbank || !TextUndDetails(sFehler).sDetails.empty()) return sFehler;
    return TextMitDetails(MeldungFuerBenutzer(sFehler, TMeldungsAnlass::Lesen));
}

namespace {
// A function-local static, so every TRpcSrv in the process shares one hint, the temporary one in
// `AnswerFailure` included.
std::string& ausgabeHinweis() {
    static std::string s;
    return s;
}
}  // namespace

// Returns the hint also when this call opened the document, so a hint from earlier in the same
// request is kept.
std::string TRpcSrv::OeffneAusgabe(const std::string& sFile) {
    const std::string sMeldung = OpenDocumentInAntwort(sFile);
    MerkeNichtGeoeffnet(sMeldung);
    return AusgabeHinweis();
}

void TRpcSrv::MerkeNichtGeoeffnet(const std::string& sMeldung) {
    // An empty message leaves the former hint in place rather than clearing it.
    if (!sMeldung.empty()) ausgabeHinweis() = TextBerichtErstellt(sMeldung);
}

const std::string& TRpcSrv::AusgabeHinweis() {
    return ausgabeHinweis();
}

void TRpcSrv::VergissAusgabeHinweis() {
    ausgabeHinweis().clear();
}

// Writes a failure answer without running the request. A fresh server loads the file so its other
// sections survive; a failed load is ignored, and the response is still written. The result is the
// save's error text.
std::string TRpcSrv::AnswerFailure(const std::string& sIniFileName, const std::string& sText) {
    try {
        std::string sFile = FindFileIgnoringCase(sIniFileName);
        if (sFile.empty()) sFile = sIniFileName;
        TRpcSrv srv(nullptr);
        (void)srv.LadeIniDatei(sFile);
        srv.SetRc_Code(1);
        srv.SetRc_Text(sText);
        srv.SetRc_FileName("");
        srv.SetRc_Time(Now());
        return srv.SaveIniDatei(sFile);
    } catch (...) {
        return "Fehler beim Zugriff auf Ini-Datei " + Quoted(sIniFileName) + ".";
    }
}

// Steps in order: fill the login, pass the log switches, clear the hint, find the report, run it,
// turn the result into the answer text, then answer by transfer type.
std::string TRpcSrv::WorkOnIni() {
    std::string result;
    FillUserloginFromIni();

    // An application context on the same data module takes the request's log switches.
    if (m_oUserLogin && Owner()) {
        // Only the first TAPP among the owner's components takes the switches.
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            if (auto* app = dynamic_cast<TAPP*>(Owner()->Components(i))) {
                app->SetMitLogDb(m_oUserLogin->LogAufDb());
                app->SetMitLogDebug(m_oUserLogin->LogAufDebug());
                app->SetMitLogFile(m_oUserLogin->LogAufFile());
                app->SetMitLogInfo(m_oUserLogin->LogInfo());
                break;
            }
        }
    }

    // Method and viewer mode are trimmed and uppercased. Action names are uppercased but not
    // trimmed, so a name with blanks never matches.
    const std::string sMethode = UpperCase(Trim(Rm_Methode()));
    const std::string sViewer = UpperCase(Trim(Rm_ViewerModus()));
    VergissAusgabeHinweis();
    // Resetting before the search keeps an earlier request's report from being used when nothing
    // matches.
    m_oAktRpcReport = nullptr;
    if (TComponent* owner = Owner()) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            auto* rep = dynamic_cast<TRpcReport*>(owner->Components(i));
            // The first match wins and gets this server linked, so its parameter getters read the
            // current request.
            if (rep && UpperCase(rep->ActionName()) == sMethode) {
                m_oAktRpcReport = rep;
                rep->SetRpcSrv(this);
                break;
            }
        }
    }

    if (!m_oAktRpcReport) {
        result = "Report mit Namen " + Quoted(sMethode) + " nicht vorgesehen";
    } else if (sViewer == "IMPORT") {
        if (m_oAktRpcReport->OnReportAutoImport())
            result = CallAutoImportEvent();
        else
            result = "Import-Methode für Bericht " + Quoted(sMethode) + " ist nicht implementiert.";
    } else {
        result = ProcessAction(m_oAktRpcReport, sMethode);
    }
    // The answer goes to a planner; the exchange file keeps the database's words as details.
    result = AntwortText(result);

    // Answer by transfer type.
    if (Rm_TransferTyp() != "INIFILE") {
        std::string sDirTemp = m_oUserLogin ? m_oUserLogin->DirTemp() : std::string();
        WriteFollowUpRequest(NextFreeExchangeFile(sDirTemp, "REPOSOAP", "REP", 60, "", 0600));
    } else if (!m_sIniFileName.empty()) {
        if (!Trim(result).empty()) {
            SetRc_Code(1);
            SetRc_Text(result);
            SetRc_FileName("");
            SetRc_Time(Now());
        } else {
            SetRc_Code(0);
            SetRc_Text(AusgabeHinweis());
            SetRc_GUID(Rq_GUID());
            SetFileFacts(false);
            SetRc_Time(Now());
        }
        SaveIniDatei(m_sIniFileName);
    }
    return result;
}

std::string TRpcSrv::ProcessAction(TRpcReport* oReport, const std::string& sMethode) {
    const std::string sViewer = UpperCase(Trim(Rm_ViewerModus()));

    // For SOAP transfers the report directory comes from the DIRREPO key of the program's .uli
    // file. A leading $ is dropped, e.g. $D:\rep becomes D:\rep. This must precede `ReportDatei`,
    // which builds the path from Rm_ReportDir.
    if (StrLeft(Rm_TransferTyp(), 4) == "SOAP" && m_oUserLogin) {
        std::string sUli = ChangeExt(m_oUserLogin->ProgramPath(), "uli");
        std::string sDir;
        {
            TCryIniFile ini(sUli, cymBlowfish, 1);
            ini.SetDoNotUpdateFile(true);
            sDir = ini.ReadString("USERLOGIN", "DIRREPO", "");
        }
        if (StrLeft(sDir, 1) == "$") sDir = StrFrom(sDir, 2);
        SetRm_ReportDir(sDir);
    }

    // Template check.
    std::string sDatei = oReport->ReportDatei();
    // For XLSX the template passes when either the .XLS or the .XLSX variant of the report file
    // exists, looked up without regard to case.
    if (Rm_OutputFileType() == "XLSX") {
        std::string sXls = ChangeExt(sDatei, "XLS");
        if (FindFileIgnoringCase(sXls).empty()) {
            std::string sXlsx = ChangeExt(sDatei, "XLSX");
            if (FindFileIgnoringCase(sXlsx).empty())
                return "Berichtsvorlage " + Quoted(sXlsx) + " ist nicht vorhanden.";
        }
    } else if (Rm_Methode() != "BATCH" && FindFileIgnoringCase(sDatei).empty()) {
        return "Berichtsvorlage " + Quoted(sDatei) + " ist nicht vorhanden.";
    }

    // A report needs at least one of the two events; otherwise nothing could run.
    if (!oReport->OnRepoParamInit() && !oReport->OnRepoCall())
        return "Berichtsmethode für Bericht " + Quoted(sMethode) + " ist nicht implementiert.";

    std::string result;
    // The auto import runs before the report events, and its error ends the request before any
    // report work.
    if (oReport->OnReportAutoImport()) {
        result = CallAutoImportEvent();
        if (!result.empty()) return result;
    }
    // A workbook of an earlier request of this process is no output of this one.
    TXlsCall::ForgetLastWrittenWorkbook();
    result = CallReportEvents();
    // On an event error the dynamic tables and datasets are freed before returning.
    if (!result.empty()) {
        FreeDynamicRun(oReport);
        return result;
    }

    // The PDF dialog shows only in viewer mode SHOW; the other filters are always set to show
    // theirs.
    if (oReport->FR_Export_PDF()) oReport->FR_Export_PDF()->setShowDialog(sViewer == "SHOW");
    for (TfrxCustomExportFilter* f : {oReport->FR_Export_XLS(), oReport->FR_Export_XML(),
                                      oReport->FR_Export_RTF(), oReport->FR_Export_HTM()})
        if (f) f->setShowDialog(true);

    // The output type picks the filter, e.g. htm becomes HTM and the HTM filter. Any other type,
    // empty and XLSX included, keeps PDF.
    const std::string sTyp = UpperCase(Trim(Rm_OutputFileType()));
    TfrxCustomExportFilter* oExport = oReport->FR_Export_PDF();
    if (sTyp == "XLS")
        oExport = oReport->FR_Export_XLS();
    else if (sTyp == "XML")
        oExport = oReport->FR_Export_XML();
    else if (sTyp == "RTF")
        oExport = oReport->FR_Export_RTF();
    else if (sTyp == "HTM" || sTyp == "HTML")
        oExport = oReport->FR_Export_HTM();

    // BATCH ends after the events without executing the report; the result is empty here, since
    // errors returned above.
    if (Rm_Methode() == "BATCH") {
        FreeDynamicRun(oReport);
        return result;
    }

    result =
        ExecuteReportKbm(oReport, oReport->FR_Memdata_1(), oReport->FR_Memdata_2(),
                         oReport->FR_Memdata_3(), oReport->FR_Memdata_P(), oReport->FR_Dataset_1(),
                         oReport->FR_Dataset_2(), oReport->FR_Dataset_3(), oReport->FR_Dataset_P(),
                         oReport->FR_Report(), oExport, TStringList());
    FreeDynamicRun(oReport);
    return result;
}

// A report that is not dynamic keeps its own tables; only the TRepoCall object is released. For a
// dynamic report the objects TRepoCall made are deleted, their links nulled and the flag reset, so
// a second call deletes nothing twice.
void TRpcSrv::FreeDynamicRun(TRpcReport* oReport) {
    if (!oReport || !oReport->Dynamisch()) {
        m_oRepoCall.reset();
        return;
    }
    // The datasets go before their tables.
    delete oReport->FR_Dataset_1();
    delete oReport->FR_Dataset_2();
    delete oReport->FR_Dataset_3();
    delete oReport->FR_Dataset_P();
    delete oReport->FR_Memdata_1();
    delete oReport->FR_Memdata_2();
    delete oReport->FR_Memdata_3();
    delete oReport->FR_Memdata_P();
    oReport->SetFR_Dataset_1(nullptr);
    oReport->SetFR_Dataset_2(nullptr);
    oReport->SetFR_Dataset_3(nullptr);
    oReport->SetFR_Dataset_P(nullptr);
    oReport->SetFR_Memdata_1(nullptr);
    oReport->SetFR_Memdata_2(nullptr);
    oReport->SetFR_Memdata_3(nullptr);
    oReport->SetFR_Memdata_P(nullptr);
    oReport->SetDynamisch(false);
    m_oRepoCall.reset();
}

// The error is cleared first, so the event reports a failure by setting Pr_InternerFehler itself,
// and an exception overrides it. Callers check beforehand that a report and the event are present.
std::string TRpcSrv::CallAutoImportEvent() {
    SetPr_InternerFehler("");
    try {
        m_oAktRpcReport->OnReportAutoImport()(this);
    } catch (...) {
        SetPr_InternerFehler(kFehlerAutoImport);
    }
    return Pr_InternerFehler();
}

// OnRepoCall takes precedence over OnRepoParamInit. Its TRepoCall is built before the error is
// cleared, so a throw while building it leaves the preset text.
std::string TRpcSrv::CallReportEvents() {
    SetPr_InternerFehler(kFehlerBerichtserstellung);
    try {
        if (m_oAktRpcReport->OnRepoCall()) {
            m_oRepoCall = std::make_unique<TRepoCall>(this);
            SetPr_InternerFehler("");
            m_oAktRpcReport->OnRepoCall()(m_oRepoCall.get());
        } else if (m_oAktRpcReport->OnRepoParamInit()) {
            SetPr_InternerFehler("");
            m_oAktRpcReport->OnRepoParamInit()(this);
        }
    } catch (...) {
        SetPr_InternerFehler(kFehlerBerichtserstellung);
    }
    return Pr_InternerFehler();
}

// Writes a designer request as INIFILE with PDF output, a new GUID and the current time stamp.
// Empty values are left out of the file, and nothing happens without a file name.
void TRpcSrv::WriteFollowUpRequest(const std::string& FileName) {
    if (FileName.empty()) return;
    std::unique_ptr<TCryIniFile> ini(TCryIniFile::CreateNoRead(FileName));
    auto put = [&](const char* sSection, const char* sKey, const std::string& sValue) {
        if (!sValue.empty()) ini->WriteString(sSection, sKey, sValue);
    };
    put("ParamRpc", "Pr_ClientComputer", Pr_ClientComputer());
    put("ParamRpc", "Pr_ClientProgram", Pr_ClientProgram());
    put("ParamRpc", "Pr_Par1", Pr_Par1());
    put("ParamRpc", "Pr_Par2", Pr_Par2());
    put("ParamRpcFilter", "Rf_Filter", Rf_Filter());
    put("ParamRpcMethode", "Rm_Methode", Rm_Methode());
    put("ParamRpcMethode", "Rm_OutputClientDir", m_oUserLogin ? m_oUserLogin->DirTemp() : "");
    put("ParamRpcMethode", "Rm_OutputFileType", "PDF");
    put("ParamRpcMethode", "Rm_ReportDir", m_oUserLogin ? m_oUserLogin->DirRepo() : "");
    put("ParamRpcMethode", "Rm_ReportName", Rm_ReportName());
    put("ParamRpcMethode", "Rm_ReportTyp", Rm_ReportTyp());
    put("ParamRpcMethode", "Rm_ReportUser", Rm_ReportUser());
    put("ParamRpcMethode", "Rm_TransferTyp", "INIFILE");
    put("ParamRpcMethode", "Rm_ViewerModus", "DESIGNER");
    put("ParamRpcRequest", "Rq_Database", Rq_Database());
    put("ParamRpcRequest", "Rq_DatabaseFile", Rq_DatabaseFile());
    put("ParamRpcRequest", "Rq_DbPassword", Rq_DbPassword());
    put("ParamRpcRequest", "Rq_DbServer", Rq_DbServer());
    put("ParamRpcRequest", "Rq_DbType", Rq_DbType());
    put("ParamRpcRequest", "Rq_DbUser", Rq_DbUser());
    put("ParamRpcRequest", "Rq_GUID", NewGuidText());
    put("ParamRpcRequest", "Rq_Time", DateToStamp(Now()));
    ini.reset();  // writes the file
}

// ---------------------------------------------------------------------------------------------
// TRpcReport

TRpcReport::TRpcReport(TComponent* AOwner) : TComponent(AOwner) {}

// The flag makes `FreeDynamicRun` delete the tables and datasets attached to this report.
TRpcReport* TRpcReport::CreateDynamisch(TComponent* AOwner) {
    auto* r = new TRpcReport(AOwner);
    r->m_bDynamisch = true;
    return r;
}

TRpcReport::~TRpcReport() = default;

// Setting the same value does nothing. A new value also renames the component, e.g. LISTE gives
// rep_LISTE.
void TRpcReport::SetActionName(const std::string& Value) {
    if (Value == m_sActionName) return;
    m_sActionName = Value;
    SetName("rep_" + Value);
}

void TRpcReport::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Links are not cleared while this report itself is being destroyed.
    if (Operation != opRemove || (ComponentState() & csDestroying) != 0) return;
    auto clear = [AComponent](auto*& link) {
        if (static_cast<TComponent*>(link) == AComponent) link = nullptr;
    };
    if (static_cast<TComponent*>(m_oRpcSrv) == AComponent) m_oRpcSrv = nullptr;
    clear(m_oSQX);
    clear(m_oFR_Report);
    clear(m_oFR_Export_PDF);
    clear(m_oFR_Export_XLS);
    clear(m_oFR_Export_XML);
    clear(m_oFR_Export_RTF);
    clear(m_oFR_Export_HTM);
    clear(m_oFR_Memdata_1);
    clear(m_oFR_Memdata_2);
    clear(m_oFR_Memdata_3);
    clear(m_oFR_Memdata_P);
    clear(m_oFR_Dataset_1);
    clear(m_oFR_Dataset_2);
    clear(m_oFR_Dataset_3);
    clear(m_oFR_Dataset_P);
    if (m_oUserLogin && static_cast<TComponent*>(m_oUserLogin) == AComponent)
        m_oUserLogin = nullptr;
}

// Needs the server, SQX and SQX's user login. As a side effect it caches that login, so later
// getters use the current one.
bool TRpcReport::CheckLinks() const {
    if (!m_oRpcSrv || !m_oSQX || !m_oSQX->UserLogin()) return false;
    m_oUserLogin = m_oSQX->UserLogin();
    return true;
}

// RPI gives .rpi, FRF gives .frf, and any other type gives .fr3. A Kürzel longer than 11
// characters selects ReportUser plus Kürzel, e.g. 12 characters give ReportUser\Kürzel.fr3;
// otherwise the path is ReportDir\ReportName.fr3.
std::string TRpcReport::GetReportDatei() const {
    if (!CheckLinks()) return {};
    std::string sExt = ".fr3";
    std::string sTyp = UpperCase(Trim(m_oRpcSrv->Rm_ReportTyp()));
    if (sTyp == "RPI")
        sExt = ".rpi";
    else if (sTyp == "FRF")
        sExt = ".frf";
    if (StrLength(m_oRpcSrv->Rm_ReportKuerzel()) > 11)
        return AddBackslash(m_oRpcSrv->Rm_ReportUser()) + m_oRpcSrv->Rm_ReportKuerzel() + sExt;
    return AddBackslash(m_oRpcSrv->Rm_ReportDir()) + m_oRpcSrv->Rm_ReportName() + sExt;
}

std::string TRpcReport::GetAusgabePfad() const {
    if (!CheckLinks()) return {};
    return m_oUserLogin->DirTemp();
}

// Only numbers 1 to 5 are read; other numbers, or no server, give the default. A parameter that is
// present but empty comes back as an empty string here, while the typed getters fall back to their
// default.
std::string TRpcReport::GetParSWert(int Nr, const std::string& sDefWert) const {
    if (!m_oRpcSrv) return sDefWert;
    switch (Nr) {
        case 1:
            return m_oRpcSrv->Pr_Par1();
        case 2:
            return m_oRpcSrv->Pr_Par2();
        case 3:
            return m_oRpcSrv->Pr_Par3();
        case 4:
            return m_oRpcSrv->Pr_Par4();
        case 5:
            return m_oRpcSrv->Pr_Par5();
        default:
            return sDefWert;
    }
}

// An empty parameter gives the default, e.g. an empty Par2 with default true yields true.
bool TRpcReport::GetParBWert(int Nr, bool bDefWert) const {
    std::string s = GetParSWert(Nr, "");
    return s.empty() ? bDefWert : DeserializeBool(s);
}

int TRpcReport::GetParIWert(int Nr, int iDefWert) const {
    std::string s = GetParSWert(Nr, "");
    return s.empty() ? iDefWert : DeserializeInt(s);
}

double TRpcReport::GetParRWert(int Nr, double rDefWert) const {
    std::string s = GetParSWert(Nr, "");
    return s.empty() ? rDefWert : TextToFloat(s, 0);
}

TDateTime TRpcReport::GetParDWert(int Nr, TDateTime dDefWert) const {
    std::string s = GetParSWert(Nr, "");
    return s.empty() ? dDefWert : DeserializeDate(s);
}

// Fills MemProjekt with exactly one row describing the run. It does nothing without a table or
// when `CheckLinks` fails, and filter dates below 1 are replaced, so Datum_Anf and Datum_End are
// never below 1.
void TRpcReport::ErzeugeProjektKbm(TkbmMemTable* MemProjekt, TDateTime rStichtag,
                                   const std::string& sBetreiber, const std::string& sAbteilung,
                                   const std::string& sDbVersion, TDateTime rDatenStand,
                                   TDateTime rDatenStand2, const std::string& sParam1,
                                   const std::string& sParam2, const std::string& sParam3) {
    if (!MemProjekt || !CheckLinks()) return;
    TDateTime dAnf = m_oRpcSrv->Rf_DatumAnf();
    TDateTime dEnd = m_oRpcSrv->Rf_DatumEnd();
    if (dAnf < 1) dAnf = 10.0;
    if (dEnd < 1) dEnd = 10.0;

    // The definition is one string of name,type entries separated by semicolons.
    KbmDefineFields(
        MemProjekt,
        std::string("ServerVersion,C20;ServerName,C20;ClientVersion,C20;ClientName,C20;") +
            "StichTag,D;DatenStand,D;DatenStand2,D;Datum_Anf,D;Datum_End,D;" +
            "ReportKuerzel,C80;Benutzer,C20;Betreiber,C80;Abteilung,C80;" +
            "DbVersion,C20;DbName,C20;DbNameOderDatei,C160;" +
            "Parameter,C160;Parameter2,C160;Parameter3,C160;");
    // The table is reopened after the definition, and a single row is appended and then posted at
    // the end.
    MemProjekt->close();
    MemProjekt->open();
    MemProjekt->append();

    const std::string sProgram = m_oUserLogin->ProgramPath();
    MemProjekt->setField("ServerVersion", FileVersionText(sProgram));
    MemProjekt->setField("ServerName", FileNameOnly(sProgram));
    MemProjekt->setField("ClientVersion", m_oRpcSrv->Pr_ClientVersion());
    MemProjekt->setField("ClientName", m_oRpcSrv->Pr_ClientProgram());

    MemProjekt->setField("StichTag", Variant::fromDateTime(rStichtag));
    // A stand date below 0.001, an unset zero included, becomes the current time.
    MemProjekt->setField("DatenStand",
                         Variant::fromDateTime(rDatenStand < 0.001 ? Now() : rDatenStand));
    MemProjekt->setField("DatenStand2",
                         Variant::fromDateTime(rDatenStand2 < 0.001 ? Now() : rDatenStand2));
    MemProjekt->setField("Datum_Anf", Variant::fromDateTime(dAnf));
    MemProjekt->setField("Datum_End", Variant::fromDateTime(dEnd));

    MemProjekt->setField("ReportKuerzel", m_oRpcSrv->Rm_ReportKuerzel());
    MemProjekt->setField("Benutzer", m_oRpcSrv->Pr_UserName());
    MemProjekt->setField("Betreiber", sBetreiber);
    MemProjekt->setField("Abteilung", sAbteilung);
    MemProjekt->setField("DbVersion", sDbVersion);

    // For ADOMDB, DbName is the bare file name and DbNameOderDatei the full path. Otherwise
    // DbNameOderDatei is TYPE:server:database, e.g. mssql, srv1 and qel give MSSQL:srv1:qel, with
    // the database taken from SQX rather than the login.
    const bool bMdb = UpperCase(Trim(m_oUserLogin->DbType())) == "ADOMDB";
    MemProjekt->setField(
        "DbName", bMdb ? FileNameOnly(m_oUserLogin->DbDatabaseFile()) : m_oUserLogin->DbDatabase());
    MemProjekt->setField("DbNameOderDatei", bMdb ? m_oUserLogin->DbDatabaseFile()
                                                 : UpperCase(m_oUserLogin->DbType()) + ":" +
                                                       m_oUserLogin->DbServer() + ":" +
                                                       m_oSQX->DbDatabase());

    MemProjekt->setField("Parameter", sParam1);
    MemProjekt->setField("Parameter2", sParam2);
    MemProjekt->setField("Parameter3", sParam3);
    MemProjekt->post();
}

// ---------------------------------------------------------------------------------------------
// TRepoCall

TRepoCall::TRepoCall(TRpcSrv* oRpcSrv) : m_oRpcSrv(oRpcSrv) {
    // Without an active report nothing is made. Otherwise the report is marked dynamic, so
    // `FreeDynamicRun` deletes these ownerless tables and datasets after the run.
    m_oRpcReport = oRpcSrv ? oRpcSrv->ActiveRpcReport() : nullptr;
    if (!m_oRpcReport) return;
    m_oRpcReport->SetDynamisch(true);
    m_okbmMemTable1 = new TkbmMemTable(nullptr);
    m_okbmMemTable2 = new TkbmMemTable(nullptr);
    m_okbmMemTable3 = new TkbmMemTable(nullptr);
    m_okbmMemTableProjekt = new TkbmMemTable(nullptr);
    auto makeSet = [](TkbmMemTable* table, const char* sName) {
        auto* d = new TfrxDBDataset(nullptr);
        d->setDataSet(table);
        d->setUserName(sName);
        return d;
    };
    // DX1, DX2, DX3 and DXP become the user names of the four datasets, each bound to its own
    // memory table.
    m_ofrxDBDataset1 = makeSet(m_okbmMemTable1, "DX1");
    m_ofrxDBDataset2 = makeSet(m_okbmMemTable2, "DX2");
    m_ofrxDBDataset3 = makeSet(m_okbmMemTable3, "DX3");
    m_ofrxDBDatasetProjekt = makeSet(m_okbmMemTableProjekt, "DXP");
    m_oRpcReport->SetFR_Memdata_1(m_okbmMemTable1);
    m_oRpcReport->SetFR_Memdata_2(m_okbmMemTable2);
    m_oRpcReport->SetFR_Memdata_3(m_okbmMemTable3);
    m_oRpcReport->SetFR_Memdata_P(m_okbmMemTableProjekt);
    m_oRpcReport->SetFR_Dataset_1(m_ofrxDBDataset1);
    m_oRpcReport->SetFR_Dataset_2(m_ofrxDBDataset2);
    m_oRpcReport->SetFR_Dataset_3(m_ofrxDBDataset3);
    m_oRpcReport->SetFR_Dataset_P(m_ofrxDBDatasetProjekt);
}

}  // namespace vq
