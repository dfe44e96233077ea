#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DateTime.h"
#include "TComponent.h"
#include "pas_ParamRpc.h"

namespace report {
class ExportFilter;
class MemTable;
class Report;
class ReportDataset;
}  // namespace report

namespace vq {

class TSQX;
class TUserLogin;
class TRpcReport;
class TRepoCall;

// The report engine's parts under the names the report server's units use for them.
using TkbmMemTable = report::MemTable;
using TfrxDBDataset = report::ReportDataset;
using TfrxReport = report::Report;
using TfrxCustomExportFilter = report::ExportFilter;

class TRpcSrv;

// Events of a report action. A handler reports failure by setting Pr_InternerFehler of the
// processor it gets; an exception it lets out is caught by the processor and answered with a
// fixed text.
using TRpcReportEvent_Notify = std::function<void(TRpcSrv* RpcSrv)>;
using TRpcRepoCallEvent_Notify = std::function<void(TRepoCall* RepoCall)>;

// Serves one report request of the report server: loads the request document from the exchange
// file (or from a text), hands the caller's connection data to the login component, selects the
// report action (a TRpcReport of the same owner) whose action name is the requested method,
// checks the template, runs the action's events and the report engine, and writes the answer
// into the document's response, and on the file route into the exchange file (enciphered).
// Every failure becomes the response code 1 with a German text; nothing throws.
//
// The request's values are read and written through forwarding properties of the same names as
// the document's; the report actions and computations use these.
class TRpcSrv : public TComponent {
public:
    explicit TRpcSrv(TComponent* AOwner);
    ~TRpcSrv() override;

    // The login component whose connection data the request overwrites (not owned).
    TUserLogin* UserLogin() const { return m_oUserLogin; }
    void SetUserLogin(TUserLogin* login) { m_oUserLogin = login; }
    TParamRpc* ParamRpc() const { return m_oParamRpc.get(); }
    TRpcReport* ActiveRpcReport() const { return m_oAktRpcReport; }
    // The exchange file of the current request; empty on the text route.
    const std::string& IniFileName() const { return m_sIniFileName; }

    const std::string& Pr_InternerFehler() const { return m_sInternerFehler; }
    void SetPr_InternerFehler(const std::string& v) { m_sInternerFehler = v; }

    bool _Init() const { return m_oUserLogin != nullptr; }
    std::string LadeIniDatei(const std::string& sIniFileName);
    std::string LadeIniInhalt(const std::string& sIniInhalt);
    std::string SaveIniDatei(const std::string& sIniFileName);
    std::string SaveIniInhalt();
    void FillUserloginFromIni();
    // The file route: load, process, answer into the same file. Returns the error text.
    std::string WorkOnIniDatei(const std::string& sIniFileName);
    // The text route: the answer stays in the document (SaveIniInhalt gives it).
    std::string WorkOnIniInhalt(const std::string& sIniInhalt);
    // Modus 1 file, 2 text, any other: the document as it is.
    std::string WorkOnIniAlle(const std::string& sText, int Modus);
    // Processes the loaded document; the error text, empty on success.
    std::string WorkOnIni();

    // For a failure that ended the serving before it could answer: writes the failure response
    // with this text into the exchange file (a file that cannot be read gets a new one). The
    // error text of the save, empty on success.
    static std::string AnswerFailure(const std::string& sIniFileName, const std::string& sText);
    // Inside a handler of an exception that nothing foresaw: the server's text for it, with the
    // reason.
    static std::string UnexpectedFailureText();
    // The answer's text for a failure. A database error (an application-log line of the database
    // layer, or a text with its statement) is said in German as the client says a read's failure
    // (MeldungFuerBenutzer; the server only reads, so nothing is said about storing), with the
    // whole line under it in a line "Details: " (TextMitDetails);
    // the client's answer dialog shows that part on request. Other texts, and texts that carry
    // their details already, stay as they are.
    static std::string AntwortText(const std::string& sFehler);

    // Opens an output of the request with the desktop, as the report run's last step. An output
    // that the desktop cannot open (no program to open it, or the opener fails) is no failure
    // of the request: its answer keeps Rc_Code 0 and the file, and says in Rc_Text that the
    // report was made and why it was not opened, naming the file and its folder (AusgabeHinweis).
    // Returns that text, empty when the output was opened. The answer is where the user reads
    // it: the server does not show it as a warning besides.
    static std::string OeffneAusgabe(const std::string& sFile);
    // The same for an output that an export filter tried to open, with the message it gave.
    static void MerkeNichtGeoeffnet(const std::string& sMeldung);
    // What the answer of the current request says beside its success; each request starts
    // without one.
    static const std::string& AusgabeHinweis();
    static void VergissAusgabeHinweis();

    // Forwarding properties of the document's values.
    std::string Pr_ClientComputer() const { return (*m_oParamRpc).Pr_ClientComputer(); }
    void SetPr_ClientComputer(const std::string& v) { (*m_oParamRpc).SetPr_ClientComputer(v); }
    std::string Pr_ClientProgram() const { return (*m_oParamRpc).Pr_ClientProgram(); }
    void SetPr_ClientProgram(const std::string& v) { (*m_oParamRpc).SetPr_ClientProgram(v); }
    std::string Pr_ClientVersion() const { return (*m_oParamRpc).Pr_ClientVersion(); }
    void SetPr_ClientVersion(const std::string& v) { (*m_oParamRpc).SetPr_ClientVersion(v); }
    bool Pr_DebugRpc() const { return (*m_oParamRpc).Pr_DebugRpc(); }
    void SetPr_DebugRpc(bool v) { (*m_oParamRpc).SetPr_DebugRpc(v); }
    bool Pr_Crypted() const { return (*m_oParamRpc).Pr_Crypted(); }
    void SetPr_Crypted(bool v) { (*m_oParamRpc).SetPr_Crypted(v); }
    std::string Pr_Par1() const { return (*m_oParamRpc).Pr_Par1(); }
    void SetPr_Par1(const std::string& v) { (*m_oParamRpc).SetPr_Par1(v); }
    std::string Pr_Par2() const { return (*m_oParamRpc).Pr_Par2(); }
    void SetPr_Par2(const std::string& v) { (*m_oParamRpc).SetPr_Par2(v); }
    std::string Pr_Par3() const { return (*m_oParamRpc).Pr_Par3(); }
    void SetPr_Par3(const std::string& v) { (*m_oParamRpc).SetPr_Par3(v); }
    std::string Pr_Par4() const { return (*m_oParamRpc).Pr_Par4(); }
    void SetPr_Par4(const std::string& v) { (*m_oParamRpc).SetPr_Par4(v); }
    std::string Pr_Par5() const { return (*m_oParamRpc).Pr_Par5(); }
    void SetPr_Par5(const std::string& v) { (*m_oParamRpc).SetPr_Par5(v); }
    std::string Pr_Titel1() const { return (*m_oParamRpc).Pr_Titel1(); }
    void SetPr_Titel1(const std::string& v) { (*m_oParamRpc).SetPr_Titel1(v); }
    std::string Pr_Titel2() const { return (*m_oParamRpc).Pr_Titel2(); }
    void SetPr_Titel2(const std::string& v) { (*m_oParamRpc).SetPr_Titel2(v); }
    std::string Pr_Titel3() const { return (*m_oParamRpc).Pr_Titel3(); }
    void SetPr_Titel3(const std::string& v) { (*m_oParamRpc).SetPr_Titel3(v); }
    std::string Pr_UserName() const { return (*m_oParamRpc).Pr_UserName(); }
    void SetPr_UserName(const std::string& v) { (*m_oParamRpc).SetPr_UserName(v); }
    std::string Rq_Database() const { return (*m_oParamRpc->Pr_Request()).Rq_Database(); }
    void SetRq_Database(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_Database(v); }
    std::string Rq_DatabaseFile() const { return (*m_oParamRpc->Pr_Request()).Rq_DatabaseFile(); }
    void SetRq_DatabaseFile(const std::string& v) {
        (*m_oParamRpc->Pr_Request()).SetRq_DatabaseFile(v);
    }
    std::string Rq_DataDir() const { return (*m_oParamRpc->Pr_Request()).Rq_DataDir(); }
    void SetRq_DataDir(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DataDir(v); }
    std::string Rq_DbPassword() const { return (*m_oParamRpc->Pr_Request()).Rq_DbPassword(); }
    void SetRq_DbPassword(const std::string& v) {
        (*m_oParamRpc->Pr_Request()).SetRq_DbPassword(v);
    }
    std::string Rq_DbServer() const { return (*m_oParamRpc->Pr_Request()).Rq_DbServer(); }
    void SetRq_DbServer(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DbServer(v); }
    std::string Rq_DbType() const { return (*m_oParamRpc->Pr_Request()).Rq_DbType(); }
    void SetRq_DbType(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DbType(v); }
    std::string Rq_DbUser() const { return (*m_oParamRpc->Pr_Request()).Rq_DbUser(); }
    void SetRq_DbUser(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DbUser(v); }
    std::string Rq_DbUserNr() const { return (*m_oParamRpc->Pr_Request()).Rq_DbUserNr(); }
    void SetRq_DbUserNr(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DbUserNr(v); }
    std::string Rq_DbSid() const { return (*m_oParamRpc->Pr_Request()).Rq_DbSid(); }
    void SetRq_DbSid(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_DbSid(v); }
    int Rq_DbPort() const { return (*m_oParamRpc->Pr_Request()).Rq_DbPort(); }
    void SetRq_DbPort(int v) { (*m_oParamRpc->Pr_Request()).SetRq_DbPort(v); }
    bool Rq_DbDirekt() const { return (*m_oParamRpc->Pr_Request()).Rq_DbDirekt(); }
    void SetRq_DbDirekt(bool v) { (*m_oParamRpc->Pr_Request()).SetRq_DbDirekt(v); }
    std::string Rq_GUID() const { return (*m_oParamRpc->Pr_Request()).Rq_GUID(); }
    void SetRq_GUID(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_GUID(v); }
    std::string Rq_Modus() const { return (*m_oParamRpc->Pr_Request()).Rq_Modus(); }
    void SetRq_Modus(const std::string& v) { (*m_oParamRpc->Pr_Request()).SetRq_Modus(v); }
    std::string Rq_ParFileName() const { return (*m_oParamRpc->Pr_Request()).Rq_ParFileName(); }
    void SetRq_ParFileName(const std::string& v) {
        (*m_oParamRpc->Pr_Request()).SetRq_ParFileName(v);
    }
    TDateTime Rq_Time() const { return (*m_oParamRpc->Pr_Request()).Rq_Time(); }
    void SetRq_Time(TDateTime v) { (*m_oParamRpc->Pr_Request()).SetRq_Time(v); }
    bool Rc_Crypted() const { return (*m_oParamRpc->Pr_Response()).Rc_Crypted(); }
    void SetRc_Crypted(bool v) { (*m_oParamRpc->Pr_Response()).SetRc_Crypted(v); }
    int Rc_Code() const { return (*m_oParamRpc->Pr_Response()).Rc_Code(); }
    void SetRc_Code(int v) { (*m_oParamRpc->Pr_Response()).SetRc_Code(v); }
    TDateTime Rc_FileDate() const { return (*m_oParamRpc->Pr_Response()).Rc_FileDate(); }
    void SetRc_FileDate(TDateTime v) { (*m_oParamRpc->Pr_Response()).SetRc_FileDate(v); }
    int Rc_FileLength() const { return (*m_oParamRpc->Pr_Response()).Rc_FileLength(); }
    void SetRc_FileLength(int v) { (*m_oParamRpc->Pr_Response()).SetRc_FileLength(v); }
    std::string Rc_FileName() const { return (*m_oParamRpc->Pr_Response()).Rc_FileName(); }
    void SetRc_FileName(const std::string& v) { (*m_oParamRpc->Pr_Response()).SetRc_FileName(v); }
    std::string Rc_GUID() const { return (*m_oParamRpc->Pr_Response()).Rc_GUID(); }
    void SetRc_GUID(const std::string& v) { (*m_oParamRpc->Pr_Response()).SetRc_GUID(v); }
    std::string Rc_Text() const { return (*m_oParamRpc->Pr_Response()).Rc_Text(); }
    void SetRc_Text(const std::string& v) { (*m_oParamRpc->Pr_Response()).SetRc_Text(v); }
    TDateTime Rc_Time() const { return (*m_oParamRpc->Pr_Response()).Rc_Time(); }
    void SetRc_Time(TDateTime v) { (*m_oParamRpc->Pr_Response()).SetRc_Time(v); }
    std::string Rc_Url() const { return (*m_oParamRpc->Pr_Response()).Rc_Url(); }
    void SetRc_Url(const std::string& v) { (*m_oParamRpc->Pr_Response()).SetRc_Url(v); }
    std::string Rm_LogFile() const { return (*m_oParamRpc->Pr_Methode()).Rm_LogFile(); }
    void SetRm_LogFile(const std::string& v) { (*m_oParamRpc->Pr_Methode()).SetRm_LogFile(v); }
    bool Rm_Logging() const { return (*m_oParamRpc->Pr_Methode()).Rm_Logging(); }
    void SetRm_Logging(bool v) { (*m_oParamRpc->Pr_Methode()).SetRm_Logging(v); }
    std::string Rm_LogParameter() const { return (*m_oParamRpc->Pr_Methode()).Rm_LogParameter(); }
    void SetRm_LogParameter(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_LogParameter(v);
    }
    std::string Rm_Methode() const { return (*m_oParamRpc->Pr_Methode()).Rm_Methode(); }
    void SetRm_Methode(const std::string& v) { (*m_oParamRpc->Pr_Methode()).SetRm_Methode(v); }
    std::string Rm_MethodeCom() const { return (*m_oParamRpc->Pr_Methode()).Rm_MethodeCom(); }
    void SetRm_MethodeCom(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_MethodeCom(v);
    }
    std::string Rm_OutputClientDir() const {
        return (*m_oParamRpc->Pr_Methode()).Rm_OutputClientDir();
    }
    void SetRm_OutputClientDir(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_OutputClientDir(v);
    }
    std::string Rm_OutputFilePattern() const {
        return (*m_oParamRpc->Pr_Methode()).Rm_OutputFilePattern();
    }
    void SetRm_OutputFilePattern(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_OutputFilePattern(v);
    }
    int Rm_OutputFileLifetime() const {
        return (*m_oParamRpc->Pr_Methode()).Rm_OutputFileLifetime();
    }
    void SetRm_OutputFileLifetime(int v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_OutputFileLifetime(v);
    }
    std::string Rm_OutputFileType() const {
        return (*m_oParamRpc->Pr_Methode()).Rm_OutputFileType();
    }
    void SetRm_OutputFileType(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_OutputFileType(v);
    }
    std::string Rm_ReportUser() const { return (*m_oParamRpc->Pr_Methode()).Rm_ReportUser(); }
    void SetRm_ReportUser(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_ReportUser(v);
    }
    std::string Rm_ReportKuerzel() const { return (*m_oParamRpc->Pr_Methode()).Rm_ReportKuerzel(); }
    void SetRm_ReportKuerzel(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_ReportKuerzel(v);
    }
    std::string Rm_ReportDir() const { return (*m_oParamRpc->Pr_Methode()).Rm_ReportDir(); }
    void SetRm_ReportDir(const std::string& v) { (*m_oParamRpc->Pr_Methode()).SetRm_ReportDir(v); }
    std::string Rm_ReportName() const { return (*m_oParamRpc->Pr_Methode()).Rm_ReportName(); }
    void SetRm_ReportName(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_ReportName(v);
    }
    std::string Rm_ReportTyp() const { return (*m_oParamRpc->Pr_Methode()).Rm_ReportTyp(); }
    void SetRm_ReportTyp(const std::string& v) { (*m_oParamRpc->Pr_Methode()).SetRm_ReportTyp(v); }
    std::string Rm_TransferTyp() const { return (*m_oParamRpc->Pr_Methode()).Rm_TransferTyp(); }
    void SetRm_TransferTyp(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_TransferTyp(v);
    }
    std::string Rm_ViewerModus() const { return (*m_oParamRpc->Pr_Methode()).Rm_ViewerModus(); }
    void SetRm_ViewerModus(const std::string& v) {
        (*m_oParamRpc->Pr_Methode()).SetRm_ViewerModus(v);
    }
    TDateTime Rf_DatumAnf() const { return (*m_oParamRpc->Pr_Filter()).Rf_DatumAnf(); }
    void SetRf_DatumAnf(TDateTime v) { (*m_oParamRpc->Pr_Filter()).SetRf_DatumAnf(v); }
    TDateTime Rf_DatumEnd() const { return (*m_oParamRpc->Pr_Filter()).Rf_DatumEnd(); }
    void SetRf_DatumEnd(TDateTime v) { (*m_oParamRpc->Pr_Filter()).SetRf_DatumEnd(v); }
    TDateTime Rf_DatumStich() const { return (*m_oParamRpc->Pr_Filter()).Rf_DatumStich(); }
    void SetRf_DatumStich(TDateTime v) { (*m_oParamRpc->Pr_Filter()).SetRf_DatumStich(v); }
    std::string Rf_Filter() const { return (*m_oParamRpc->Pr_Filter()).Rf_Filter(); }
    void SetRf_Filter(const std::string& v) { (*m_oParamRpc->Pr_Filter()).SetRf_Filter(v); }
    std::string Rf_FilterTyp() const { return (*m_oParamRpc->Pr_Filter()).Rf_FilterTyp(); }
    void SetRf_FilterTyp(const std::string& v) { (*m_oParamRpc->Pr_Filter()).SetRf_FilterTyp(v); }
    std::string Ri_ImportDir() const { return (*m_oParamRpc->Pr_AutoImport()).Ri_ImportDir(); }
    void SetRi_ImportDir(const std::string& v) {
        (*m_oParamRpc->Pr_AutoImport()).SetRi_ImportDir(v);
    }
    std::string Ri_ImportDirDone() const {
        return (*m_oParamRpc->Pr_AutoImport()).Ri_ImportDirDone();
    }
    void SetRi_ImportDirDone(const std::string& v) {
        (*m_oParamRpc->Pr_AutoImport()).SetRi_ImportDirDone(v);
    }
    std::string Ri_ImportDirError() const {
        return (*m_oParamRpc->Pr_AutoImport()).Ri_ImportDirError();
    }
    void SetRi_ImportDirError(const std::string& v) {
        (*m_oParamRpc->Pr_AutoImport()).SetRi_ImportDirError(v);
    }
    std::string Ri_ImportFilePattern() const {
        return (*m_oParamRpc->Pr_AutoImport()).Ri_ImportFilePattern();
    }
    void SetRi_ImportFilePattern(const std::string& v) {
        (*m_oParamRpc->Pr_AutoImport()).SetRi_ImportFilePattern(v);
    }
    std::string Ri_ImportMethode() const {
        return (*m_oParamRpc->Pr_AutoImport()).Ri_ImportMethode();
    }
    void SetRi_ImportMethode(const std::string& v) {
        (*m_oParamRpc->Pr_AutoImport()).SetRi_ImportMethode(v);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::string CallAutoImportEvent();
    std::string CallReportEvents();
    void WriteFollowUpRequest(const std::string& FileName);
    std::string ProcessAction(TRpcReport* oReport, const std::string& sMethode);
    void FreeDynamicRun(TRpcReport* oReport);
    void SetFileFacts(bool bWithUrl);

    std::unique_ptr<TParamRpc> m_oParamRpc;
    TUserLogin* m_oUserLogin = nullptr;
    TRpcReport* m_oAktRpcReport = nullptr;
    std::unique_ptr<TRepoCall> m_oRepoCall;
    std::string m_sInternerFehler;
    std::string m_sIniFileName;
};

// One report the server offers: the action name the requests ask for, the links to the
// database component, the report engine, its export filters, the memory tables and their
// report datasets, and the events that fill the tables (OnRepoParamInit, or OnRepoCall with
// tables made at run time) or import data (OnReportAutoImport). The links are not owned and are
// cleared when the linked component goes.
class TRpcReport : public TComponent {
public:
    explicit TRpcReport(TComponent* AOwner);
    // An action whose tables are made at run time (Dynamisch set).
    static TRpcReport* CreateDynamisch(TComponent* AOwner);
    ~TRpcReport() override;

    TRpcSrv* RpcSrv() const { return m_oRpcSrv; }
    void SetRpcSrv(TRpcSrv* v) { m_oRpcSrv = v; }
    TSQX* SQX() const { return m_oSQX; }
    void SetSQX(TSQX* v) { m_oSQX = v; }
    TfrxReport* FR_Report() const { return m_oFR_Report; }
    void SetFR_Report(TfrxReport* v) { m_oFR_Report = v; }
    TfrxCustomExportFilter* FR_Export_PDF() const { return m_oFR_Export_PDF; }
    void SetFR_Export_PDF(TfrxCustomExportFilter* v) { m_oFR_Export_PDF = v; }
    TfrxCustomExportFilter* FR_Export_XLS() const { return m_oFR_Export_XLS; }
    void SetFR_Export_XLS(TfrxCustomExportFilter* v) { m_oFR_Export_XLS = v; }
    TfrxCustomExportFilter* FR_Export_XML() const { return m_oFR_Export_XML; }
    void SetFR_Export_XML(TfrxCustomExportFilter* v) { m_oFR_Export_XML = v; }
    TfrxCustomExportFilter* FR_Export_RTF() const { return m_oFR_Export_RTF; }
    void SetFR_Export_RTF(TfrxCustomExportFilter* v) { m_oFR_Export_RTF = v; }
    TfrxCustomExportFilter* FR_Export_HTM() const { return m_oFR_Export_HTM; }
    void SetFR_Export_HTM(TfrxCustomExportFilter* v) { m_oFR_Export_HTM = v; }
    TkbmMemTable* FR_Memdata_1() const { return m_oFR_Memdata_1; }
    void SetFR_Memdata_1(TkbmMemTable* v) { m_oFR_Memdata_1 = v; }
    TkbmMemTable* FR_Memdata_2() const { return m_oFR_Memdata_2; }
    void SetFR_Memdata_2(TkbmMemTable* v) { m_oFR_Memdata_2 = v; }
    TkbmMemTable* FR_Memdata_3() const { return m_oFR_Memdata_3; }
    void SetFR_Memdata_3(TkbmMemTable* v) { m_oFR_Memdata_3 = v; }
    TkbmMemTable* FR_Memdata_P() const { return m_oFR_Memdata_P; }
    void SetFR_Memdata_P(TkbmMemTable* v) { m_oFR_Memdata_P = v; }
    TfrxDBDataset* FR_Dataset_1() const { return m_oFR_Dataset_1; }
    void SetFR_Dataset_1(TfrxDBDataset* v) { m_oFR_Dataset_1 = v; }
    TfrxDBDataset* FR_Dataset_2() const { return m_oFR_Dataset_2; }
    void SetFR_Dataset_2(TfrxDBDataset* v) { m_oFR_Dataset_2 = v; }
    TfrxDBDataset* FR_Dataset_3() const { return m_oFR_Dataset_3; }
    void SetFR_Dataset_3(TfrxDBDataset* v) { m_oFR_Dataset_3 = v; }
    TfrxDBDataset* FR_Dataset_P() const { return m_oFR_Dataset_P; }
    void SetFR_Dataset_P(TfrxDBDataset* v) { m_oFR_Dataset_P = v; }

    const TRpcReportEvent_Notify& OnRepoParamInit() const { return m_OnRpcReportInit; }
    void SetOnRepoParamInit(TRpcReportEvent_Notify e) { m_OnRpcReportInit = std::move(e); }
    const TRpcRepoCallEvent_Notify& OnRepoCall() const { return m_OnRpcRepoCall; }
    void SetOnRepoCall(TRpcRepoCallEvent_Notify e) { m_OnRpcRepoCall = std::move(e); }
    const TRpcReportEvent_Notify& OnReportAutoImport() const { return m_OnRpcReportAutoImport; }
    void SetOnReportAutoImport(TRpcReportEvent_Notify e) { m_OnRpcReportAutoImport = std::move(e); }

    const std::string& ActionName() const { return m_sActionName; }
    // Stores the name and, unless the owner is being loaded, names the component "rep_" + Value.
    virtual void SetActionName(const std::string& Value);

    // The template path: Rm_ReportDir + Rm_ReportName (or Rm_ReportUser + Rm_ReportKuerzel for a
    // Kuerzel longer than 11 characters) + ".fr3" / ".rpi" / ".frf"; empty without the links.
    std::string ReportDatei() const { return GetReportDatei(); }
    std::string GetReportDatei() const;
    // The login component's DirTemp; empty without the links.
    std::string AusgabePfad() const { return GetAusgabePfad(); }
    std::string GetAusgabePfad() const;
    bool Dynamisch() const { return m_bDynamisch; }
    void SetDynamisch(bool v) { m_bDynamisch = v; }

    // The request's free parameters Pr_Par1 .. Pr_Par5 by number; other numbers and empty
    // values give the default.
    std::string GetParSWert(int Nr, const std::string& sDefWert) const;
    bool GetParBWert(int Nr, bool bDefWert) const;
    int GetParIWert(int Nr, int iDefWert) const;
    double GetParRWert(int Nr, double rDefWert) const;
    TDateTime GetParDWert(int Nr, TDateTime dDefWert) const;

    // Defines the one-row header table (dataset "DSProjekt" of the templates) and fills its row:
    // server and client program, dates, report, user, operator, department, database, and three
    // free parameters. Nothing happens without the links (RpcSrv, SQX and its login component).
    void ErzeugeProjektKbm(TkbmMemTable* MemProjekt, TDateTime rStichtag,
                           const std::string& sBetreiber, const std::string& sAbteilung,
                           const std::string& sDbVersion, TDateTime rDatenStand,
                           TDateTime rDatenStand2, const std::string& sParam1,
                           const std::string& sParam2, const std::string& sParam3);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // True when RpcSrv, SQX and the login component of SQX are set (the latter is kept).
    bool CheckLinks() const;

    TRpcSrv* m_oRpcSrv = nullptr;
    TSQX* m_oSQX = nullptr;
    mutable TUserLogin* m_oUserLogin = nullptr;
    TfrxReport* m_oFR_Report = nullptr;
    TfrxCustomExportFilter* m_oFR_Export_PDF = nullptr;
    TfrxCustomExportFilter* m_oFR_Export_XLS = nullptr;
    TfrxCustomExportFilter* m_oFR_Export_XML = nullptr;
    TfrxCustomExportFilter* m_oFR_Export_RTF = nullptr;
    TfrxCustomExportFilter* m_oFR_Export_HTM = nullptr;
    TkbmMemTable* m_oFR_Memdata_1 = nullptr;
    TkbmMemTable* m_oFR_Memdata_2 = nullptr;
    TkbmMemTable* m_oFR_Memdata_3 = nullptr;
    TkbmMemTable* m_oFR_Memdata_P = nullptr;
    TfrxDBDataset* m_oFR_Dataset_1 = nullptr;
    TfrxDBDataset* m_oFR_Dataset_2 = nullptr;
    TfrxDBDataset* m_oFR_Dataset_3 = nullptr;
    TfrxDBDataset* m_oFR_Dataset_P = nullptr;
    TRpcReportEvent_Notify m_OnRpcReportInit;
    TRpcRepoCallEvent_Notify m_OnRpcRepoCall;
    TRpcReportEvent_Notify m_OnRpcReportAutoImport;
    std::string m_sActionName;
    bool m_bDynamisch = false;
};

// The tables and datasets made at run time for an action with an OnRepoCall event: four memory
// tables and four report datasets (user names "DX1", "DX2", "DX3", "DXP") put into the action's
// links. It does not own them; the request processor frees them after the engine run.
class TRepoCall {
public:
    // CreateDynamicReport: takes the processor's selected action and sets it up as above.
    explicit TRepoCall(TRpcSrv* oRpcSrv);
    virtual ~TRepoCall() = default;

    TRpcSrv* RpcSrv() const { return m_oRpcSrv; }
    void SetRpcSrv(TRpcSrv* v) { m_oRpcSrv = v; }
    TRpcReport* RpcReport() const { return m_oRpcReport; }
    void SetRpcReport(TRpcReport* v) { m_oRpcReport = v; }
    TkbmMemTable* MemTab1() const { return m_okbmMemTable1; }
    TkbmMemTable* MemTab2() const { return m_okbmMemTable2; }
    TkbmMemTable* MemTab3() const { return m_okbmMemTable3; }
    TkbmMemTable* MemTabP() const { return m_okbmMemTableProjekt; }
    TfrxDBDataset* FrxTab1() const { return m_ofrxDBDataset1; }
    TfrxDBDataset* FrxTab2() const { return m_ofrxDBDataset2; }
    TfrxDBDataset* FrxTab3() const { return m_ofrxDBDataset3; }
    TfrxDBDataset* FrxTabP() const { return m_ofrxDBDatasetProjekt; }

private:
    TkbmMemTable* m_okbmMemTable1 = nullptr;
    TkbmMemTable* m_okbmMemTable2 = nullptr;
    TkbmMemTable* m_okbmMemTable3 = nullptr;
    TkbmMemTable* m_okbmMemTableProjekt = nullptr;
    TfrxDBDataset* m_ofrxDBDataset1 = nullptr;
    TfrxDBDataset* m_ofrxDBDataset2 = nullptr;
    TfrxDBDataset* m_ofrxDBDataset3 = nullptr;
    TfrxDBDataset* m_ofrxDBDatasetProjekt = nullptr;
    TRpcReport* m_oRpcReport = nullptr;
    TRpcSrv* m_oRpcSrv = nullptr;
};

}  // namespace vq
