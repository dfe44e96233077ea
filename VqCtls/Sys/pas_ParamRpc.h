#pragma once

#include <memory>
#include <string>

#include "DateTime.h"
#include "cmod_string.h"

// The report request document: what the planners' client asks of the report server and what
// the server answers, as one object with five owned section objects, one per INI section.
// Every class writes its block of the INI text through the value writers of cmod_serialize and
// reads its keys back from a complete document text through the matching readers.
//
// Reading never fails on content: unknown sections and keys are ignored, unreadable numbers and
// dates read as 0. File operations report failure by their result; nothing here throws.
namespace vq {

namespace detail {
class DocumentEntries;  // a document text cut into its entries
}
class TParamRpc;

// [ParamRpcRequest]: which database the server shall work on and how the request is marked.
class TParamRpcRequest {
public:
    // Starts with a fresh GUID text in Rq_GUID; every _Reset empties it again.
    TParamRpcRequest();

    void _Reset();
    // Appends the section block (header, key lines, empty line) to SL; with bNurWerte, values
    // that count as empty are left out. Nothing happens when SL is missing; the result is
    // always empty.
    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    std::string AsIni() const;
    // Takes this section's keys from a complete document text; every property is assigned.
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    const std::string& Rq_Database() const { return m_sDatabase; }
    void SetRq_Database(const std::string& v) { m_sDatabase = v; }
    const std::string& Rq_DatabaseFile() const { return m_sDatabaseFile; }
    void SetRq_DatabaseFile(const std::string& v) { m_sDatabaseFile = v; }
    const std::string& Rq_DataDir() const { return m_sDataDir; }
    void SetRq_DataDir(const std::string& v) { m_sDataDir = v; }
    const std::string& Rq_DbPassword() const { return m_sDbPassword; }
    void SetRq_DbPassword(const std::string& v) { m_sDbPassword = v; }
    const std::string& Rq_DbServer() const { return m_sDbServer; }
    void SetRq_DbServer(const std::string& v) { m_sDbServer = v; }
    const std::string& Rq_DbType() const { return m_sDbType; }
    void SetRq_DbType(const std::string& v) { m_sDbType = v; }
    const std::string& Rq_DbSid() const { return m_sDbSid; }
    void SetRq_DbSid(const std::string& v) { m_sDbSid = v; }
    int Rq_DbPort() const { return m_iDbPort; }
    void SetRq_DbPort(int v) { m_iDbPort = v; }
    bool Rq_DbDirekt() const { return m_bDbDirekt; }
    void SetRq_DbDirekt(bool v) { m_bDbDirekt = v; }
    const std::string& Rq_DbUser() const { return m_sUser; }
    void SetRq_DbUser(const std::string& v) { m_sUser = v; }
    const std::string& Rq_DbUserNr() const { return m_sUserNr; }
    void SetRq_DbUserNr(const std::string& v) { m_sUserNr = v; }
    const std::string& Rq_GUID() const { return m_sGUID; }
    void SetRq_GUID(const std::string& v) { m_sGUID = v; }
    const std::string& Rq_Modus() const { return m_sRq_Modus; }
    void SetRq_Modus(const std::string& v) { m_sRq_Modus = v; }
    const std::string& Rq_ParFileName() const { return m_sRq_ParFileName; }
    void SetRq_ParFileName(const std::string& v) { m_sRq_ParFileName = v; }
    TDateTime Rq_Time() const { return m_dTime; }
    void SetRq_Time(TDateTime v) { m_dTime = v; }

private:
    friend class TParamRpc;
    void SetFrom(const detail::DocumentEntries& e);

    std::string m_sDatabase;
    std::string m_sDatabaseFile;
    std::string m_sDataDir;
    std::string m_sDbPassword;
    std::string m_sDbServer;
    std::string m_sDbType;
    std::string m_sDbSid;
    int m_iDbPort = 0;
    bool m_bDbDirekt = false;
    std::string m_sUser;
    std::string m_sUserNr;
    std::string m_sGUID;
    std::string m_sRq_Modus;
    std::string m_sRq_ParFileName;
    TDateTime m_dTime = 0;
};

// [ParamRpcResponse]: the server's answer. Besides being part of the document, the section can
// be saved and loaded alone, plain or enciphered (Rc_Crypted chooses for SaveIni).
class TParamRpcResponse {
public:
    TParamRpcResponse();

    // The section owns nothing; kept so that every section offers the same set-up and clean-up.
    void _CreateAll() {}
    void _FreeAll() {}

    void _Reset();
    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    std::string AsIni() const;
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    // False when the file does not exist or cannot be read; a plain or a crypt file.
    bool LoadIni(const std::string& FileName);
    // The section's block alone; enciphered when Rc_Crypted is set. True when written.
    bool SaveIni(const std::string& FileName);
    bool SaveCryIni(const std::string& FileName);
    bool LoadXml(const std::string&) { return true; }
    bool SaveXml(const std::string&) { return true; }

    bool Rc_Crypted() const { return m_bCrypted; }
    void SetRc_Crypted(bool v) { m_bCrypted = v; }
    int Rc_Code() const { return m_iRc_Code; }
    void SetRc_Code(int v) { m_iRc_Code = v; }
    TDateTime Rc_FileDate() const { return m_dFileDate; }
    void SetRc_FileDate(TDateTime v) { m_dFileDate = v; }
    int Rc_FileLength() const { return m_iFileLength; }
    void SetRc_FileLength(int v) { m_iFileLength = v; }
    const std::string& Rc_FileName() const { return m_sRc_FileName; }
    void SetRc_FileName(const std::string& v) { m_sRc_FileName = v; }
    const std::string& Rc_GUID() const { return m_sRc_GUID; }
    void SetRc_GUID(const std::string& v) { m_sRc_GUID = v; }
    const std::string& Rc_Text() const { return m_sRc_Text; }
    void SetRc_Text(const std::string& v) { m_sRc_Text = v; }
    TDateTime Rc_Time() const { return m_dTime; }
    void SetRc_Time(TDateTime v) { m_dTime = v; }
    const std::string& Rc_Url() const { return m_sRc_Url; }
    void SetRc_Url(const std::string& v) { m_sRc_Url = v; }

private:
    friend class TParamRpc;
    void SetFrom(const detail::DocumentEntries& e);

    bool m_bCrypted = false;  // in memory only, never part of the text
    int m_iRc_Code = 0;
    TDateTime m_dFileDate = 0;
    int m_iFileLength = 0;
    std::string m_sRc_FileName;
    std::string m_sRc_GUID;
    std::string m_sRc_Text;
    TDateTime m_dTime = 0;
    std::string m_sRc_Url;
};

// [ParamRpcMethode]: how the report is produced and delivered. The viewer mode, report type,
// output type and transfer type are stored as the plain texts the caller gives; a missing
// report type reads as "FR3" and a missing transfer type as "INI".
class TParamRpcMethode {
public:
    void _Reset();
    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    std::string AsIni() const;
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    const std::string& Rm_LogFile() const { return m_sLogFile; }
    void SetRm_LogFile(const std::string& v) { m_sLogFile = v; }
    bool Rm_Logging() const { return m_bLogging; }
    void SetRm_Logging(bool v) { m_bLogging = v; }
    const std::string& Rm_Methode() const { return m_sMethode; }
    void SetRm_Methode(const std::string& v) { m_sMethode = v; }
    const std::string& Rm_MethodeCom() const { return m_sMethodeCom; }
    void SetRm_MethodeCom(const std::string& v) { m_sMethodeCom = v; }
    const std::string& Rm_OutputClientDir() const { return m_sOutputDir; }
    void SetRm_OutputClientDir(const std::string& v) { m_sOutputDir = v; }
    const std::string& Rm_OutputFilePattern() const { return m_sOutputMuster; }
    void SetRm_OutputFilePattern(const std::string& v) { m_sOutputMuster = v; }
    // Seconds.
    int Rm_OutputFileLifetime() const { return m_iOutputTimeout; }
    void SetRm_OutputFileLifetime(int v) { m_iOutputTimeout = v; }
    const std::string& Rm_OutputFileType() const { return m_sOutputType; }
    void SetRm_OutputFileType(const std::string& v) { m_sOutputType = v; }
    const std::string& Rm_ReportUser() const { return m_sReportUser; }
    void SetRm_ReportUser(const std::string& v) { m_sReportUser = v; }
    const std::string& Rm_ReportKuerzel() const { return m_sReportKuerzel; }
    void SetRm_ReportKuerzel(const std::string& v) { m_sReportKuerzel = v; }
    const std::string& Rm_ReportDir() const { return m_sReportDir; }
    void SetRm_ReportDir(const std::string& v) { m_sReportDir = v; }
    const std::string& Rm_ReportName() const { return m_sReportName; }
    void SetRm_ReportName(const std::string& v) { m_sReportName = v; }
    const std::string& Rm_ReportTyp() const { return m_sReportTyp; }
    void SetRm_ReportTyp(const std::string& v) { m_sReportTyp = v; }
    const std::string& Rm_TransferTyp() const { return m_sTransferTyp; }
    void SetRm_TransferTyp(const std::string& v) { m_sTransferTyp = v; }
    const std::string& Rm_ViewerModus() const { return m_sViewerModus; }
    void SetRm_ViewerModus(const std::string& v) { m_sViewerModus = v; }
    const std::string& Rm_LogParameter() const { return m_sLogParameter; }
    void SetRm_LogParameter(const std::string& v) { m_sLogParameter = v; }

private:
    friend class TParamRpc;
    void SetFrom(const detail::DocumentEntries& e);

    std::string m_sLogFile;
    bool m_bLogging = false;
    std::string m_sMethode;
    std::string m_sMethodeCom;
    std::string m_sOutputDir;
    std::string m_sOutputMuster;
    int m_iOutputTimeout = 0;
    std::string m_sOutputType;
    std::string m_sReportUser;
    std::string m_sReportKuerzel;
    std::string m_sReportDir;
    std::string m_sReportName;
    std::string m_sReportTyp;
    std::string m_sTransferTyp;
    std::string m_sViewerModus;
    std::string m_sLogParameter;
};

// [ParamRpcFilter]: the filter dates and the free filter of the report.
class TParamRpcFilter {
public:
    void _Reset();
    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    std::string AsIni() const;
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    TDateTime Rf_DatumAnf() const { return m_dDatumAnf; }
    void SetRf_DatumAnf(TDateTime v) { m_dDatumAnf = v; }
    TDateTime Rf_DatumEnd() const { return m_dDatumEnd; }
    void SetRf_DatumEnd(TDateTime v) { m_dDatumEnd = v; }
    TDateTime Rf_DatumStich() const { return m_dDatumStich; }
    void SetRf_DatumStich(TDateTime v) { m_dDatumStich = v; }
    const std::string& Rf_Filter() const { return m_sFilter; }
    void SetRf_Filter(const std::string& v) { m_sFilter = v; }
    const std::string& Rf_FilterTyp() const { return m_sFilterTyp; }
    void SetRf_FilterTyp(const std::string& v) { m_sFilterTyp = v; }

private:
    friend class TParamRpc;
    void SetFrom(const detail::DocumentEntries& e);

    TDateTime m_dDatumAnf = 0;
    TDateTime m_dDatumEnd = 0;
    TDateTime m_dDatumStich = 0;
    std::string m_sFilter;
    std::string m_sFilterTyp;
};

// [ParamRpcAutoImport]: folders and pattern of the server's automatic import.
class TParamRpcAutoImport {
public:
    void _Reset();
    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    std::string AsIni() const;
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    const std::string& Ri_ImportDir() const { return m_sImportDir; }
    void SetRi_ImportDir(const std::string& v) { m_sImportDir = v; }
    const std::string& Ri_ImportDirDone() const { return m_sImportDirDone; }
    void SetRi_ImportDirDone(const std::string& v) { m_sImportDirDone = v; }
    const std::string& Ri_ImportDirError() const { return m_sImportDirError; }
    void SetRi_ImportDirError(const std::string& v) { m_sImportDirError = v; }
    const std::string& Ri_ImportFilePattern() const { return m_sImportFilePattern; }
    void SetRi_ImportFilePattern(const std::string& v) { m_sImportFilePattern = v; }
    const std::string& Ri_ImportMethode() const { return m_sImportMethode; }
    void SetRi_ImportMethode(const std::string& v) { m_sImportMethode = v; }

private:
    friend class TParamRpc;
    void SetFrom(const detail::DocumentEntries& e);

    std::string m_sImportDir;
    std::string m_sImportDirDone;
    std::string m_sImportDirError;
    std::string m_sImportFilePattern;
    std::string m_sImportMethode;
};

// The document itself: the [ParamRpc] keys (caller, free parameters, titles) and the five
// section objects it owns. A load frees and recreates the sections, so a section fetched
// through its property must be fetched again after LoadIni or LoadInhalt.
//
// The text is stored in the exchange file as a crypt file, as a plain file in the 8-bit code
// page, or carried as an enciphered text. A value is written up to its first line break only,
// so that no value can add keys or sections to the document.
class TParamRpc {
public:
    // The [ParamRpc] fields start empty; the request section gets a fresh GUID.
    TParamRpc();
    ~TParamRpc();
    TParamRpc(const TParamRpc&) = delete;
    TParamRpc& operator=(const TParamRpc&) = delete;

    void _CreateAll();
    void _FreeAll();
    // Caller fields from this process, titles emptied, and every existing section reset.
    void _Reset();

    std::string GetIniSL(TStringList* SL, bool bNurWerte) const;
    // The six blocks in their fixed order, lines ended by CR LF.
    std::string AsIni() const;
    // Reads the [ParamRpc] keys only; the sections are not touched.
    void SetAsIni(const std::string& sText);
    std::string AsXml() const { return {}; }
    void SetAsXml(const std::string&) {}

    // False when the file does not exist or cannot be read or deciphered; the document is then
    // left as it was. Otherwise the document is reset and filled from the file.
    bool LoadIni(const std::string& FileName);
    bool LoadInhalt(const std::string& sInhalt);
    // Enciphered when Pr_Crypted is set. False when the file cannot be written.
    bool SaveIni(const std::string& FileName);
    bool SaveCryIni(const std::string& FileName);
    // The document text enciphered with the string cipher (Base64), for the SOAP transfer types.
    std::string SaveCryInhalt() const;
    bool LoadXml(const std::string&) { return true; }
    bool SaveXml(const std::string&) { return true; }

    const std::string& Pr_ClientComputer() const { return m_sClientComputer; }
    void SetPr_ClientComputer(const std::string& v) { m_sClientComputer = v; }
    const std::string& Pr_ClientProgram() const { return m_sClientProgram; }
    void SetPr_ClientProgram(const std::string& v) { m_sClientProgram = v; }
    const std::string& Pr_ClientVersion() const { return m_sClientVersion; }
    void SetPr_ClientVersion(const std::string& v) { m_sClientVersion = v; }
    bool Pr_DebugRpc() const { return m_bDebug; }
    void SetPr_DebugRpc(bool v) { m_bDebug = v; }
    // In memory only: SaveIni writes enciphered.
    bool Pr_Crypted() const { return m_bCrypted; }
    void SetPr_Crypted(bool v) { m_bCrypted = v; }
    const std::string& Pr_Par1() const { return m_sPar1; }
    void SetPr_Par1(const std::string& v) { m_sPar1 = v; }
    const std::string& Pr_Par2() const { return m_sPar2; }
    void SetPr_Par2(const std::string& v) { m_sPar2 = v; }
    const std::string& Pr_Par3() const { return m_sPar3; }
    void SetPr_Par3(const std::string& v) { m_sPar3 = v; }
    const std::string& Pr_Par4() const { return m_sPar4; }
    void SetPr_Par4(const std::string& v) { m_sPar4 = v; }
    const std::string& Pr_Par5() const { return m_sPar5; }
    void SetPr_Par5(const std::string& v) { m_sPar5 = v; }
    const std::string& Pr_Titel1() const { return m_sTitel1; }
    void SetPr_Titel1(const std::string& v) { m_sTitel1 = v; }
    const std::string& Pr_Titel2() const { return m_sTitel2; }
    void SetPr_Titel2(const std::string& v) { m_sTitel2 = v; }
    const std::string& Pr_Titel3() const { return m_sTitel3; }
    void SetPr_Titel3(const std::string& v) { m_sTitel3 = v; }
    const std::string& Pr_UserName() const { return m_sUserName; }
    void SetPr_UserName(const std::string& v) { m_sUserName = v; }

    // The owned sections; null only between _FreeAll and _CreateAll.
    TParamRpcRequest* Pr_Request() const { return m_oRequest.get(); }
    TParamRpcResponse* Pr_Response() const { return m_oResponse.get(); }
    TParamRpcAutoImport* Pr_AutoImport() const { return m_oAutoImport.get(); }
    TParamRpcMethode* Pr_Methode() const { return m_oMethode.get(); }
    TParamRpcFilter* Pr_Filter() const { return m_oFilter.get(); }

private:
    void SetFrom(const detail::DocumentEntries& e);

    std::string m_sClientComputer;
    std::string m_sClientProgram;
    std::string m_sClientVersion;
    bool m_bDebug = false;
    bool m_bCrypted = false;
    std::string m_sPar1;
    std::string m_sPar2;
    std::string m_sPar3;
    std::string m_sPar4;
    std::string m_sPar5;
    std::string m_sTitel1;
    std::string m_sTitel2;
    std::string m_sTitel3;
    std::string m_sUserName;
    std::unique_ptr<TParamRpcRequest> m_oRequest;
    std::unique_ptr<TParamRpcResponse> m_oResponse;
    std::unique_ptr<TParamRpcAutoImport> m_oAutoImport;
    std::unique_ptr<TParamRpcMethode> m_oMethode;
    std::unique_ptr<TParamRpcFilter> m_oFilter;
};

}  // namespace vq
