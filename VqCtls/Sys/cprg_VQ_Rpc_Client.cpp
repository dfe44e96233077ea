/*
 * A report client that fills a parameter document from its own fields and the user login, sends it
 * to a report server, and turns the server's response into an error text that is empty on success.
 * Requests enter through ZeigeBericht, ZeigePDF, ExecuteStandardRep, Execute or a popup item
 * click, and each reaches executeRequest. There the inputs are checked, the document is reset and
 * filled, and one of two paths is taken. The exchange-file path writes an INI, runs the server
 * program, waits and reads the answer back; the SOAP path calls the OnRpc callbacks. A TLauf guard
 * marks one request as running, and the public entry points return kLaeuft while it lives. Popup
 * display, server waiting and the running display are process-wide hooks held in function-local
 * statics.
 */
#include "cprg_VQ_Rpc_Client.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Cp1252.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_serialize.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "notifier.h"
#include "process.h"

namespace vq {

namespace {

// The response text for a request the user cancelled, either before it was sent or while the
// server ran.
const char* const kAbbruch = "Abbruch durch Benutzer.";
// The preset response code and text. Finding both unchanged in the exchange file after the server
// has ended means it never answered.
const char* const kNoServer = TRpcClient::kNichtAngesprochen;
const int kNoServerCode = 9999;

// A message and the line under it that says what lies behind it.
std::string MitDetails(const std::string& sText, const std::string& sDetails) {
    // Example: MitDetails("X", "Y") gives "X", a CR LF line break, then "Details: Y".
    return sText + "\r\nDetails: " + sDetails;
}

// The INI section from which the server's answer fields are read back.
const char* const kResponse = "ParamRpcResponse";

// Process-wide hook that shows the popup menu. While it is empty, ZeigePopup prepares the items
// but shows nothing.
TRpcClient::TPopupPresenter& presenter() {
    static TRpcClient::TPopupPresenter p;
    return p;
}

// Process-wide waiting hook. While it is empty, the server is waited for with WarteBlockierend.
TRpcClient::TServerWarten& serverWarten() {
    static TRpcClient::TServerWarten w;
    return w;
}

// Section and key in the login's input file that hold the server time limit in seconds.
const char* const kZeitSektion = "REPORTSERVER";
const char* const kZeitSchluessel = "ZEITLIMIT";

// Process-wide hook, told true when a request starts and false when it ends.
TRpcClient::TLaufAnzeige& laufAnzeige() {
    static TRpcClient::TLaufAnzeige a;
    return a;
}

}  // namespace

// Marks a request as running while it lives, and has that shown.
class TRpcClient::TLauf {
public:
    // The flag is set before the display is told, and the destructor clears it only afterwards. As
    // a scoped local, it also clears on an early return or an exception.
    explicit TLauf(TRpcClient& client) : m_client(client) {
        m_client.m_bLaeuft = true;
        if (laufAnzeige()) laufAnzeige()(m_client, true);
    }
    ~TLauf() {
        if (laufAnzeige()) laufAnzeige()(m_client, false);
        m_client.m_bLaeuft = false;
    }
    TLauf(const TLauf&) = delete;
    TLauf& operator=(const TLauf&) = delete;

private:
    TRpcClient& m_client;
};

TRpcClient::TRpcClient(TComponent* AOwner)
    : TComponent(AOwner), m_oParamRpc(std::make_unique<TParamRpc>()) {
    // Items are keyed by tag. ZeigePopup sets their visibility and the captions of tags 10 and 11,
    // and PopupItemClick maps tags 1 to 8 to a mode and output type, and tag 11 to the explanation
    // PDF.
    m_MenuItems = {
        {1, "Fastreport-Viewer starten", true},
        {2, "Fastreport-Designer starten", true},
        {3, "-", true},
        {4, "PDF-Ausgabe => Adobe-Reader ©", true},
        {5, "XLS-Ausgabe => MS-Excel ©", true},
        {6, "XLS-Ausgabe(XML) => MS-Excel ©", true},
        {7, "RTF-Ausgabe => MS-Word ©", true},
        {8, "HTML-Ausgabe => Browser", true},
        {9, "-", true},
        {10, "Report:", true},
        {11, "Erläuterungen zu Report", true},
    };
}

TRpcClient::~TRpcClient() = default;

void TRpcClient::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The login pointer is dropped when that component is removed, so later requests report a
    // missing user login and do not use the removed object.
    if (Operation == opRemove && AComponent == m_oUserLogin) m_oUserLogin = nullptr;
}

void TRpcClient::SetPopupPresenter(TPopupPresenter p) { presenter() = std::move(p); }

void TRpcClient::SetLaufAnzeige(TLaufAnzeige anzeige) {
    laufAnzeige() = std::move(anzeige);
}

void TRpcClient::SetServerWarten(TServerWarten warten) {
    serverWarten() = std::move(warten);
}

// A limit of 0 or less waits without end. Otherwise the process is polled every 20 ms, and once
// the deadline has passed it is ended and Zeitlimit is returned. Example: with a limit of 30, a
// server still running 30 seconds after the call is ended.
TServerEnde TRpcClient::WarteBlockierend(int iPid, int iZeitLimitSek, os::ProcessExit& ausgang) {
    if (iZeitLimitSek <= 0) {
        os::waitForProcess(iPid, ausgang);
        return TServerEnde::Beendet;
    }
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(iZeitLimitSek);
    while (!os::processEnded(iPid, ausgang)) {
        if (std::chrono::steady_clock::now() >= ende) {
            os::endProcess(iPid);
            return TServerEnde::Zeitlimit;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return TServerEnde::Beendet;
}

// 0 means no limit. SHOW and DESIGNER get none, and so does any non-BATCH request for XLS, XML,
// RTF or HTM output. Otherwise the login's REPORTSERVER/ZEITLIMIT value is used, or
// kStandardZeitLimit when there is no login; negative values are clamped to 0.
int TRpcClient::ServerZeitLimit() const {
    const TParamRpcMethode& rm = *m_oParamRpc->Pr_Methode();
    const std::string mode = UpperCase(Trim(rm.Rm_ViewerModus()));
    const std::string type = UpperCase(Trim(rm.Rm_OutputFileType()));
    // There the server waits for the user, who ends it there (or here, by cancelling).
    if (mode == "SHOW" || mode == "DESIGNER") return 0;
    if (mode != "BATCH" && (type == "XLS" || type == "XML" || type == "RTF" || type == "HTM"))
        return 0;
    const int limit =
        m_oUserLogin ? m_oUserLogin->GetInpValueI(kZeitSektion, kZeitSchluessel, kStandardZeitLimit)
                     : kStandardZeitLimit;
    return std::max(0, limit);
}

std::string TRpcClient::Soap_Uri() const {
    std::string port = std::to_string(Soap_Port), server = Soap_Server, iface = Soap_Interface;
    if (m_oUserLogin) {
        if (!Trim(m_oUserLogin->SoapPort()).empty()) port = Trim(m_oUserLogin->SoapPort());
        if (!Trim(m_oUserLogin->SoapUrl()).empty()) server = Trim(m_oUserLogin->SoapUrl());
        if (!Trim(m_oUserLogin->SoapInterface()).empty())
            iface = Trim(m_oUserLogin->SoapInterface());
    }
    return "http://" + server + ":" + port + "/wsdl/" + iface;
}

void TRpcClient::setFilterDates(const std::string& sAnf, const std::string& sEnd,
                                const std::string& sStich) {
    // The stamps are parsed into the document's filter. executeRequest copies them out before it
    // resets the document.
    TParamRpcFilter* f = m_oParamRpc->Pr_Filter();
    f->SetRf_DatumAnf(StampToDate(sAnf));
    f->SetRf_DatumEnd(StampToDate(sEnd));
    f->SetRf_DatumStich(StampToDate(sStich));
}

// Sets the report name, method and short name. Every mode except import also takes the output
// flags, filter, dates and output type here. OnZeigeBericht may cancel, which clears the response
// file name and returns the cancel text. A viewer request with bOutput becomes an output request.
std::string TRpcClient::ZeigeBericht(const std::string& sReport, TReportModus rm, TAusgabeTyp at,
                                     const std::string& sFilter, const std::string& sDatumAnf,
                                     const std::string& sDatumEnd,
                                     const std::string& sDatumStich, bool bOutput,
                                     bool bDesigner, const std::string& sReportMethode,
                                     bool bZusatzAbfrage, TTransferTyp,
                                     const std::string& sReportKuerzel) {
    // The document belongs to the request that is running. This one runs from here on, before
    // anything below lets the window handle a second click.
    if (m_bLaeuft) return kLaeuft;
    TLauf lauf(*this);
    m_oReportModus = rm;
    Rm_ReportName = sReport;
    Rm_Methode = sReport;
    Rm_ReportKuerzel = sReportKuerzel;
    if (m_oUserLogin) Rm_LogParameter = m_oUserLogin->LogParameter();
    if (rm != rmImport) {
        m_bOutput = bOutput;
        m_bDesigner = bDesigner;
        ZusatzAbfrage = bZusatzAbfrage;
        if (!sReportMethode.empty()) Rm_Methode = sReportMethode;
        setFilterDates(sDatumAnf, sDatumEnd, sDatumStich);
        Filter = sFilter;
        if (bOutput && rm == rmViewer) m_oReportModus = rmOutput;
        m_oAusgabeTyp = at;
        if (OnZeigeBericht) {
            bool cancel = false;
            OnZeigeBericht(*this, cancel);
            if (cancel) {
                m_oParamRpc->Pr_Response()->SetRc_FileName("");
                return kAbbruch;
            }
        }
    }
    ProcessMessages();
    std::string result = executeRequest();
    ProcessMessages();
    return result;
}

std::string TRpcClient::ZeigePDF(const std::string& sReport, const std::string& sFilter,
                                 const std::string& sDatumAnf, const std::string& sDatumEnd,
                                 const std::string& sDatumStich, const std::string&,
                                 const std::string& sKuerzel) {
    // Always a viewer request for PDF output, with the designer flag set and the report name as
    // its method.
    return ZeigeBericht(sReport, rmViewer, atPDF, sFilter, sDatumAnf, sDatumEnd, sDatumStich,
                        false, true, sReport, false, ttIniFile, sKuerzel);
}

// Mode, transfer and output type are matched against their texts, and an unknown text keeps the
// default: output, INI file, PDF. Mode and transfer are compared upper-cased, while the output
// type is compared exactly as given.
std::string TRpcClient::ExecuteStandardRep(const std::string& sReportModus,
                                           const std::string& sAusgabeTyp,
                                           const std::string& sFilter,
                                           const std::string& sTransferTyp) {
    if (m_bLaeuft) return kLaeuft;
    const std::string mode = UpperCase(sReportModus);
    m_oReportModus = rmOutput;
    for (auto m : {rmViewer, rmDesigner, rmPrint, rmExport, rmImport, rmShow})
        if (mode == ReportModusText(m)) m_oReportModus = m;
    const std::string transfer = UpperCase(sTransferTyp);
    m_oTransferTyp = ttIniFile;
    for (auto t : {ttSoapClient, ttSoapServer, ttSoapServerDirekt})
        if (transfer == TransferTypText(t)) m_oTransferTyp = t;
    m_oAusgabeTyp = atPDF;
    for (auto a : {atXLS, atRTF, atHTM, atXML})
        if (sAusgabeTyp == AusgabeTypText(a)) m_oAusgabeTyp = a;
    Filter = sFilter;
    return Execute();
}

// Needs a login, which executeRequest has checked before. A blank report folder or report user
// falls back to the login's own, and the login's server type, when set, overrides the transfer
// type.
void TRpcClient::fillRequest() {
    TParamRpc& doc = *m_oParamRpc;
    doc.SetPr_Par1(Par1);
    doc.SetPr_Par2(Par2);
    doc.SetPr_Par3(Par3);
    doc.SetPr_Par4(Par4);
    doc.SetPr_Par5(Par5);
    doc.SetPr_Titel1(Pr_Titel1);
    doc.SetPr_Titel2(Pr_Titel2);
    doc.SetPr_Titel3(Pr_Titel3);

    const TUserLogin& login = *m_oUserLogin;
    TParamRpcRequest& rq = *doc.Pr_Request();
    rq.SetRq_Database(login.DbDatabase());
    rq.SetRq_DatabaseFile(login.DbDatabaseFile());
    rq.SetRq_DataDir(login.DataDir());
    rq.SetRq_DbPassword(login.Password());
    rq.SetRq_DbServer(login.DbServer());
    rq.SetRq_DbType(login.DbType());
    rq.SetRq_DbUser(login.User());
    rq.SetRq_DbUserNr(std::to_string(login.UserNr()));
    rq.SetRq_DbSid(login.DbSID());
    rq.SetRq_DbPort(login.DbPort());
    rq.SetRq_DbDirekt(login.DbDirekt());
    rq.SetRq_Time(Now());

    TParamRpcMethode& rm = *doc.Pr_Methode();
    rm.SetRm_LogFile(login.LogFile());
    rm.SetRm_Logging(!Trim(login.LogFile()).empty());
    rm.SetRm_Methode(Rm_Methode);
    rm.SetRm_OutputClientDir(login.DirTemp());
    rm.SetRm_OutputFileLifetime(Rm_OutputFileLifetime);
    rm.SetRm_OutputFilePattern(Rm_OutputFilePattern);
    rm.SetRm_OutputFileType(AusgabeTypText(m_oAusgabeTyp));
    rm.SetRm_ReportDir(Trim(Rm_ReportDir).empty() ? login.DirRepo() : Rm_ReportDir);
    rm.SetRm_ReportName(Rm_ReportName);
    rm.SetRm_ReportKuerzel(Rm_ReportKuerzel);
    rm.SetRm_LogParameter(Rm_LogParameter);
    rm.SetRm_ReportUser(Trim(Rm_ReportUser).empty() ? login.DirUser() : Rm_ReportUser);
    rm.SetRm_ReportTyp(ReportTypText(m_oReportTyp));
    rm.SetRm_ViewerModus(ReportModusText(m_oReportModus));
    rm.SetRm_TransferTyp(login.RepServerTyp().empty() ? TransferTypText(m_oTransferTyp)
                                                      : login.RepServerTyp());

    TParamRpcFilter& rf = *doc.Pr_Filter();
    // The dates saved by executeRequest before _Reset are put back here.
    rf.SetRf_DatumAnf(m_dDatumAnf);
    rf.SetRf_DatumEnd(m_dDatumEnd);
    rf.SetRf_DatumStich(m_dDatumStich);
    rf.SetRf_Filter(Filter);
    TParamRpcAutoImport& ri = *doc.Pr_AutoImport();
    ri.SetRi_ImportDir(Ri_ImportDir);
    ri.SetRi_ImportDirDone(Ri_ImportDirDone);
    ri.SetRi_ImportDirError(Ri_ImportDirError);
    ri.SetRi_ImportFilePattern(Ri_ImportFilePattern);
    ri.SetRi_ImportMethode(Ri_ImportMethode);

    TParamRpcResponse& rc = *doc.Pr_Response();
    // The response is preset to the not-reached code and text. A transfer that never reaches the
    // server leaves them, and executeRequest then returns that text.
    rc.SetRc_Code(kNoServerCode);
    rc.SetRc_Text(kNoServer);
    rc.SetRc_GUID("");
    rc.SetRc_FileName("");
    rc.SetRc_Url("");
    rc.SetRc_Time(0);
}

// Writes the exchange file, runs the report server on it and reads its answer back. A server
// that could not be started keeps the preset response, its text followed by the reason; a
// server that ended without rewriting the file (killed, crashed, or gone for another reason) is
// said as such, with how it ended.
void TRpcClient::exchangeFileTransfer() {
    TParamRpc& doc = *m_oParamRpc;
    TParamRpcResponse& rc = *doc.Pr_Response();
    const TUserLogin& login = *m_oUserLogin;
    // Keeps the preset code and replaces the text with the preset text plus the reason.
    const auto nichtGestartet = [&](const std::string& sWarum) {
        rc.SetRc_Text(MitDetails(kNoServer, sWarum));
    };
    // RepServer2 is used when it is not blank; otherwise RepServer.
    std::string program = Trim(login.RepServer2());
    if (program.empty()) program = login.RepServer();
    if (Trim(program).empty())
        return nichtGestartet("Die Anmeldedatei \"" + login.UliFile() +
                              "\" nennt keinen Report-Server (REPSERVER).");
    const std::string dir = AddBackslash(login.DirTemp());
    const std::string file = NextFreeExchangeFile(
        dir, "REPO", "REP", doc.Pr_Methode()->Rm_OutputFileLifetime(), "REX", 0600);
    // The file name and the document's INI text are kept in these fields, even when no free name
    // was found.
    Rm_IniFilename = file;
    Rm_IniContent = doc.AsIni();
    if (file.empty())
        return nichtGestartet("Im Ordner \"" + dir +
                              "\" (DIRTEMP der Anmeldedatei) kann keine Austauschdatei angelegt "
                              "werden.");
    {
        // The scoped block writes the INI and destroys the writer before the server starts. On a
        // write error the file is marked as not to be updated, then the reserved name is deleted.
        std::unique_ptr<TCryIniFile> ini(TCryIniFile::CreateNoRead(file));
        ini->SetText(Rm_IniContent);
        std::string writeError = ini->UpdateFile();
        if (!writeError.empty()) {
            ini->SetDoNotUpdateFile(true);
            FileDelete(file);  // the reserved name, still empty
            return nichtGestartet(writeError);
        }
    }
    int pid = 0;
    // The exchange file's path is the only argument and its folder is the working folder; the path
    // is quoted when it holds a blank.
    std::string startError = StartProgram(program, file, FilePathOf(file), false, pid);
    // The caller's window gets its pending events handled before the wait begins.
    for (int i = 0; i < 8; ++i) ProcessMessages();
    if (!startError.empty()) return nichtGestartet(startError);
    const int limit = ServerZeitLimit();
    os::ProcessExit ausgang;
    // A registered hook may also report Abgebrochen, while WarteBlockierend reports only Beendet
    // or Zeitlimit.
    const TServerEnde ende = serverWarten() ? serverWarten()(*this, pid, limit, ausgang)
                                            : WarteBlockierend(pid, limit, ausgang);
    // The server was ended: what it may have left in the file is no answer.
    if (ende == TServerEnde::Abgebrochen) {
        rc.SetRc_Text(kAbbruch);
        return;
    }
    if (ende == TServerEnde::Zeitlimit) {
        // The message names the limit and where to change it: the login's input file, its section
        // and its key.
        rc.SetRc_Text("Der Reportserver hat den Bericht \"" + Rm_ReportName +
                      "\" nicht innerhalb von " + std::to_string(limit) +
                      " Sekunden erstellt und wurde beendet.\r\nDas Zeitlimit steht in der Datei "
                      "\"" +
                      m_oUserLogin->GetDirIniInpFile("") + "\" (Abschnitt [" + kZeitSektion +
                      "], " + kZeitSchluessel + "=Sekunden, 0 ohne Grenze).");
        return;
    }

    // A file that is gone, cannot be read, or still holds the request's preset is no answer.
    TCryIniFile ini(file, cymBlowfish, 1);
    // The file is only read; the flag keeps this object from writing it back.
    ini.SetDoNotUpdateFile(true);
    // The preset test needs both the not-reached code and its text. A server that wrote either one
    // differently counts as having answered.
    const bool beantwortet = FileExists(file) && !ini.LoadFailed() &&
                             !(ini.ReadInteger(kResponse, "Rc_Code", 0) == kNoServerCode &&
                               ini.ReadString(kResponse, "Rc_Text", "") == kNoServer);
    if (!beantwortet) {
        const std::string wie = os::describeExit(ausgang);
        // The exit is put three ways: ended by a signal, ended with an exit code, or ended in a
        // way that describeExit names.
        rc.SetRc_Text(
            MitDetails(kOhneAntwort, "\"" + program + "\" " +
                                         (ausgang.signal > 0 ? "wurde durch " + wie + " beendet."
                                          : ausgang.exitCode >= 0 ? "endete mit " + wie + "."
                                                                  : "endete; " + wie + ".")));
        return;
    }
    rc.SetRc_Code(ini.ReadInteger(kResponse, "Rc_Code", 0));
    rc.SetRc_Text(ini.ReadString(kResponse, "Rc_Text", ""));
    rc.SetRc_GUID(ini.ReadString(kResponse, "Rc_GUID", ""));
    rc.SetRc_FileName(ini.ReadString(kResponse, "Rc_FileName", ""));
    rc.SetRc_Url(ini.ReadString(kResponse, "Rc_Url", ""));
    rc.SetRc_Time(DeserializeDate(ini.ReadString(kResponse, "Rc_Time", "")));
    // The server may have answered while the desktop still decided on opening the output.
    if (rc.Rc_Code() == 0) FolgeOeffnenNachAntwort(file, rc.Rc_FileName());
}

// Dispatches on the mode and transfer type written by fillRequest. OUTPUT only creates. VIEWER
// with SOAPSERVER opens the response URL, or stores the error as the response text.
// SOAPSERVERDIREKT opens the response file name, and SOAPCLIENT fetches the file through
// ExecuteRpcFile and shows it. Other combinations send nothing and keep the preset response.
void TRpcClient::soapTransfer() {
    TParamRpc& doc = *m_oParamRpc;
    const std::string text = doc.AsIni();
    const std::string mode = doc.Pr_Methode()->Rm_ViewerModus();
    const std::string transfer = doc.Pr_Methode()->Rm_TransferTyp();
    if (mode == "OUTPUT") {
        ExecuteRpcCreate(text, false);
    } else if (mode == "VIEWER" && transfer == "SOAPSERVER") {
        std::string error = ExecuteRpcCreate(text, false);
        if (error.empty()) OpenDocument(doc.Pr_Response()->Rc_Url());
        else doc.Pr_Response()->SetRc_Text(error);
    } else if (mode == "VIEWER" && transfer == "SOAPSERVERDIREKT") {
        ExecuteRpcCreate(text, false);
        OpenDocument(doc.Pr_Response()->Rc_FileName());
    } else if (mode == "VIEWER" && transfer == "SOAPCLIENT") {
        ExecuteRpcCreate(text, false);
        // The document is serialized again, so that the file request carries the response
        // ExecuteRpcCreate read back.
        ExecuteRpcFile(doc.AsIni(), true);
    }
}

std::string TRpcClient::Execute() {
    if (m_bLaeuft) return kLaeuft;
    // Runs with the component's current fields, under the running guard.
    TLauf lauf(*this);
    return executeRequest();
}

std::string TRpcClient::executeRequest() {
    TParamRpc& doc = *m_oParamRpc;
    // A non-import request needs a method, a report name (taken from the method when empty) and a
    // login. All missing items come back together, one per line. An import needs only the login.
    if (m_oReportModus != rmImport) {
        std::string lines;
        auto add = [&](const char* line) { lines += (lines.empty() ? "" : "\r\n") + std::string(line); };
        if (Rm_Methode.empty()) add("Methode nicht definiert.");
        if (Rm_ReportName.empty()) Rm_ReportName = Rm_Methode;
        if (Rm_ReportName.empty()) add("Kürzel nicht definiert.");
        if (!m_oUserLogin) add("Userlogin nicht definiert.");
        if (!lines.empty()) return lines;
    } else if (!m_oUserLogin) {
        return "Userlogin nicht definiert.";
    }

    // The filter dates are saved before _Reset and restored by fillRequest, so dates set through
    // setFilterDates survive the reset.
    m_dDatumAnf = doc.Pr_Filter()->Rf_DatumAnf();
    m_dDatumEnd = doc.Pr_Filter()->Rf_DatumEnd();
    m_dDatumStich = doc.Pr_Filter()->Rf_DatumStich();
    doc._Reset();
    // The GUID after the reset is the one a correct answer must echo; any other GUID means the
    // answer belongs to another request.
    const std::string requestGuid = doc.Pr_Request()->Rq_GUID();
    fillRequest();

    // Transfer texts that start with SOAP take the SOAP path; any other goes through the exchange
    // file.
    if (StrLeft(doc.Pr_Methode()->Rm_TransferTyp(), 4) != "SOAP") {
        exchangeFileTransfer();
    } else {
        soapTransfer();
    }

    const TParamRpcResponse& rc = *doc.Pr_Response();
    // Any response text is an error and comes before the GUID and code checks; this includes the
    // preset text when the server was not reached.
    if (!rc.Rc_Text().empty()) return rc.Rc_Text();
    if (rc.Rc_GUID() != requestGuid) return "Systemfehler: Synchronisierung verloren.";
    // An error code without a text is still an error.
    if (rc.Rc_Code() != 0)
        return "Der Reportserver meldet den Fehler " + std::to_string(rc.Rc_Code()) +
               " ohne Beschreibung.";
    return {};
}

std::string TRpcClient::ExecuteRpcCreate(const std::string& sKlarIni, bool bShow) {
    // ErrorText moves through the preconditions, so the first one missing leaves its text: an
    // empty parameter text, no document, or no OnRpcCreate.
    ErrorText = "Systemfehler: Parameterblock für ExecuteRpcCreate fehlt.";
    bool proceed = false;
    if (!Trim(sKlarIni).empty()) {
        ErrorText = "Systemfehler: ParamRpc nicht zugewiesen.";
        if (m_oParamRpc) {
            ErrorText = "Systemfehler: Callback für RpcCreate fehlt.";
            proceed = static_cast<bool>(OnRpcCreate);
        }
    }
    if (proceed) {
        RequestText = "Test vor ExecuteRpcCreate.";
        bool cancel = false;
        // ErrorText is cleared before OnRpcInit, which may cancel. An exception from it also
        // cancels.
        if (OnRpcInit) {
            ErrorText.clear();
            try {
                OnRpcInit(*this, cancel);
            } catch (...) {
                cancel = true;
            }
        }
        if (!cancel) {
            try {
                // The handler reads RequestText and must leave the encrypted answer in
                // ResponseText. The decrypted answer fills the document and its response, and
                // ResponseText is then replaced by the response URL.
                RequestText = EnCryptText(sKlarIni);
                ErrorText.clear();
                bool ignored = false;
                OnRpcCreate(*this, ignored);
                const std::string answer = DeCryptText(ResponseText);
                m_oParamRpc->SetAsIni(answer);
                m_oParamRpc->Pr_Response()->SetAsIni(answer);
                ResponseText = m_oParamRpc->Pr_Response()->Rc_Url();
                // A response text becomes the error only when the handler set none itself.
                if (ErrorText.empty() && !m_oParamRpc->Pr_Response()->Rc_Text().empty())
                    ErrorText = m_oParamRpc->Pr_Response()->Rc_Text();
            } catch (...) {
            }
        }
    }
    // With bShow, an error is shown; otherwise the URL in ResponseText is opened.
    if (bShow) {
        if (!ErrorText.empty())
            os::notifier().warning("", ErrorText);
        else
            OpenDocument(ResponseText);
    }
    return ErrorText;
}

// The handler must leave the file's content base64-encoded in ResponseText. It is decoded,
// converted from UTF-8 to Windows-1252 bytes and written to a free PDF name in the method's client
// output folder, and ResponseText becomes that path. Any failure clears ResponseText and sets
// ErrorText to name the server file.
std::string TRpcClient::ExecuteRpcFile(const std::string& sKlarIni, bool bShow) {
    ErrorText = "Systemfehler: Parameterblock leer.";
    bool proceed = false;
    if (!Trim(sKlarIni).empty()) {
        ErrorText = "Systemfehler: Callback für RpcFile fehlt.";
        if (OnRpcFile) {
            ErrorText.clear();
            proceed = true;
        }
    }
    if (proceed) {
        try {
            // The plain parameter text fills the method and response first, so the output folder
            // and report name used for the target come from it.
            m_oParamRpc->Pr_Methode()->SetAsIni(sKlarIni);
            m_oParamRpc->Pr_Response()->SetAsIni(sKlarIni);
            RequestText = EnCryptText(sKlarIni);
            bool ignored = false;
            OnRpcFile(*this, ignored);
            if (!ResponseText.empty()) {
                const std::string bytes = cp1252::fromUtf8(TVqCrypt().Base64DecodeStr(ResponseText));
                const TParamRpcMethode& rm = *m_oParamRpc->Pr_Methode();
                const std::string target = NextFreeExchangeFile(
                    AddBackslash(rm.Rm_OutputClientDir()), rm.Rm_ReportName(), "pdf", 180, "");
                std::ofstream out(target, std::ios::binary);
                out << bytes;
                // An empty target, or a write that failed, throws into the catch below.
                if (target.empty() || !out) throw std::runtime_error("write");
                ResponseText = target;
            }
        } catch (...) {
            ResponseText.clear();
            ErrorText = "Fehler beim Zugriff auf Server-Datei \"" +
                        m_oParamRpc->Pr_Response()->Rc_FileName() + "\".";
        }
    } else {
        ResponseText.clear();
    }
    if (bShow) {
        if (!ResponseText.empty())
            OpenDocument(ResponseText);
        else
            os::notifier().warning("", ErrorText);
    }
    // The written file's path, or empty on any failure or when the preconditions were not met.
    return ResponseText;
}

// Only runs OnRpcInit with the test text in RequestText. Its cancel flag and any exception are
// ignored, and the result is whatever ErrorText the handler left.
std::string TRpcClient::ExecuteRpcTest(const std::string& sTestText) {
    RequestText = sTestText;
    if (OnRpcInit) {
        bool cancel = false;
        try {
            OnRpcInit(*this, cancel);
        } catch (...) {
        }
    }
    return ErrorText;
}

std::string TRpcClient::LadeIniDatei(const std::string& sIniFileName) {
    if (m_oParamRpc->LoadIni(sIniFileName)) return {};
    return "Fehler beim Zugriff auf Ini-Datei \"" + sIniFileName + "\".";
}

// Stores the request settings for a later item click and sets which items show. Tag 1 shows only
// with the designer flag on a makers' machine, and tags 2 and 3 with the designer flag. Tags 4 and
// 6 never show, and tags 5, 7 and 8 only for FR3 reports. Tag 10 or 11 shows depending on whether
// a short name was given. The presenter then shows the menu at x, y.
std::string TRpcClient::ZeigePopup(const std::string& sReport, int x, int y,
                                   const std::string& sFilter, const std::string& sDatumAnf,
                                   const std::string& sDatumEnd, const std::string& sDatumStich,
                                   bool bOutput, bool bDesigner,
                                   const std::string& sReportMethode, bool bZusatzAbfrage,
                                   TTransferTyp tt, const std::string& sReportKuerzel) {
    if (m_bLaeuft) return kLaeuft;
    m_bOutput = bOutput;
    m_bDesigner = bDesigner;
    ZusatzAbfrage = bZusatzAbfrage;
    m_oTransferTyp = tt;
    Rm_ReportKuerzel = sReportKuerzel;
    const bool developer = IsDeveloperMachine();
    const bool fr3 = m_oReportTyp == rtFR3;
    const bool noKuerzel = Trim(sReportKuerzel).empty();
    const std::string name = noKuerzel ? sReport : Trim(sReportKuerzel);
    for (auto& item : m_MenuItems) {
        switch (item.Tag) {
            case 1: item.Visible = bDesigner && developer; break;
            case 2: item.Visible = bDesigner; break;
            case 3: item.Visible = bDesigner; break;  // tag 1 or tag 2 shown
            case 4:
            case 6: item.Visible = false; break;
            case 5:
            case 7:
            case 8: item.Visible = fr3; break;
            case 9: item.Visible = true; break;
            case 10:
                item.Visible = noKuerzel;
                item.Caption = "Report : " + name;
                break;
            case 11:
                item.Visible = !noKuerzel;
                item.Caption = "Erläuterungen zu Report : " + name;
                break;
        }
    }
    Rm_ReportName = sReport;
    Rm_Methode = sReportMethode.empty() ? sReport : sReportMethode;
    setFilterDates(sDatumAnf, sDatumEnd, sDatumStich);
    Filter = sFilter;
    if (presenter()) presenter()(*this, x, y);
    return {};
}

// Tag 11 opens the short name's PDF in the login's report folder, or warns when it is missing.
// Tags 1 and 2 choose the show and designer modes, and tags 4 to 8 make a viewer request for PDF,
// XLS, XML, RTF or HTM. Any other tag does nothing.
void TRpcClient::PopupItemClick(int iTag) {
    if (m_bLaeuft) {
        os::notifier().warning("", kLaeuft);
        return;
    }
    if (iTag == 11) {
        if (Rm_ReportKuerzel.empty()) return;
        const std::string doc =
            AddBackslash(m_oUserLogin ? m_oUserLogin->DirRepo() : std::string()) +
            Rm_ReportKuerzel + ".pdf";
        if (FileExists(doc))
            OpenDocument(doc);
        else
            os::notifier().warning("", "Das Erläuterungsdokument \"" + doc +
                                           "\" wurde nicht gefunden.");
        return;
    }
    TReportModus mode = rmViewer;
    TAusgabeTyp type = atPDF;
    switch (iTag) {
        case 1: mode = rmShow; break;
        case 2: mode = rmDesigner; break;
        case 4: break;
        case 5: type = atXLS; break;
        case 6: type = atXML; break;
        case 7: type = atRTF; break;
        case 8: type = atHTM; break;
        default: return;
    }
    const TParamRpcFilter& f = *m_oParamRpc->Pr_Filter();
    // Reuses what ZeigePopup stored, with the filter dates serialized back to stamps. ZeigeBericht
    // resets the response, so rc is read only afterwards.
    const std::string result = ZeigeBericht(
        Rm_ReportName, mode, type, Filter, SerializeDate(f.Rf_DatumAnf()),
        SerializeDate(f.Rf_DatumEnd()), SerializeDate(f.Rf_DatumStich()), m_bOutput, m_bDesigner,
        Rm_Methode, ZusatzAbfrage, ttIniFile, Rm_ReportKuerzel);
    const TParamRpcResponse& rc = *m_oParamRpc->Pr_Response();
    // A failure without a server text (server not started, error code only) is shown as well.
    const std::string text = !rc.Rc_Text().empty() ? rc.Rc_Text() : result;
    // For tag 8, an HTML report made without error is opened in the browser from the response file
    // name.
    if (!text.empty())
        os::notifier().warning("", "Rückmeldung Report-Server: " + text);
    else if (iTag == 8)
        OpenUrlInBrowser(rc.Rc_FileName());
}

}  // namespace vq
