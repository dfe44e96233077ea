/*
 * Builds and reads the INI text of the report request document. Each section class writes its
 * block through BlockWriter and takes its keys back from a DocumentEntries index of a whole text.
 * TParamRpc owns the five section objects and joins its own [ParamRpc] block with theirs in a
 * fixed order for AsIni; LoadInhalt cuts the text once and hands the same entries to every
 * SetFrom. ReadDocumentFile reads files and recognises crypt files by their leading marker; files
 * are written either as plain Windows-1252 files or through the enciphered INI class. The file
 * helpers turn exceptions into a false result, and both LoadIni methods leave their object
 * unchanged when the file cannot be read.
 */
#include "pas_ParamRpc.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "Cp1252.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "cmod_fil.h"
#include "cmod_serialize.h"
#include "cmod_sys.h"
#include "system_info.h"

namespace vq {
namespace {

// Section names as written in the headers; lookups fold them through UpperAZ, so a file with
// "[paramrpcrequest]" still matches kSecRequest.
const char* const kSecParamRpc = "ParamRpc";
const char* const kSecRequest = "ParamRpcRequest";
const char* const kSecResponse = "ParamRpcResponse";
const char* const kSecMethode = "ParamRpcMethode";
const char* const kSecFilter = "ParamRpcFilter";
const char* const kSecAutoImport = "ParamRpcAutoImport";

// The document's lookups fold only the letters a to z, like the other readers of the exchange
// file; other letters in section or key names must match exactly.
std::string UpperAZ(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Every line, the last one included, is ended by CR LF; an empty list gives an empty text.
std::string JoinLines(const TStringList& SL) {
    std::string sText;
    for (const std::string& sLine : SL) sText += sLine + "\r\n";
    return sText;
}

// Appends one section block: header, key lines through the value writers, empty line.
class BlockWriter {
public:
    // The header line is pushed at construction, so creating the writer opens the block and End()
    // must close it. bNurWerte becomes the skip flag that each value writer receives.
    BlockWriter(TStringList& SL, const char* sSection, bool bNurWerte)
        : m_SL(SL), m_bSkipEmpty(bNurWerte) {
        m_SL.push_back(std::string("[") + sSection + "]");
    }
    void Str(const char* sName, const std::string& sValue) {
        // Only string values are cut by FirstLine before writing; the number, flag and date
        // writers get their values as they are.
        AddIniLineStr(m_SL, sName, FirstLine(sValue), m_bSkipEmpty);
    }
    void Int(const char* sName, int iValue) { AddIniLineInt(m_SL, sName, iValue, m_bSkipEmpty); }
    void Bool(const char* sName, bool bValue) { AddIniLineBool(m_SL, sName, bValue, m_bSkipEmpty); }
    void Date(const char* sName, TDateTime dValue) {
        AddIniLineDate(m_SL, sName, dValue, m_bSkipEmpty);
    }
    void End() { m_SL.push_back(""); }
    // Lets a caller apply its own emptiness rule, as the request does for the user number "0".
    bool SkipEmpty() const { return m_bSkipEmpty; }

private:
    TStringList& m_SL;
    bool m_bSkipEmpty;
};

// Reads a document file: a byte-order mark chooses the encoding, otherwise Windows-1252 (or
// UTF-8 when the bytes are valid UTF-8); a file beginning with the crypt marker is deciphered.
// False when the file is missing, cannot be read or cannot be deciphered.
bool ReadDocumentFile(const std::string& FileName, std::string& sText) {
    try {
        std::string bytes;
        // ReadConfigFile reports failure with a non-empty message; the bytes read here serve to
        // find the marker and give the decoded text.
        if (!ReadConfigFile(FileName, bytes).empty()) return false;
        std::string sRead = cp1252::decodeFileText(bytes);
        // The test looks at the first seven characters after decoding, trimmed and folded, so
        // "vqcrypt" in any case matches. A leading blank shifts the marker: " VQCRYPT" gives "
        // VQCRYP", which trims to "VQCRYP", and the file is taken as plain.
        if (UpperAZ(Trim(StrLeft(sRead, 7))) == "VQCRYPT") {
            TVqCrypt oCrypt;
            // A crypt file is read a second time, by name, through TVqCrypt, whose deciphered text
            // replaces the decoded bytes.
            if (!oCrypt.GetFileText(FileName, sRead)) return false;
        }
        // sText is assigned only here, so on every false result the caller's string keeps its
        // former content.
        sText = std::move(sRead);
        return true;
    } catch (...) {
        return false;
    }
}

// The plain exchange file: 8-bit text in Windows-1252 without byte-order mark, mode 0600
// because the request carries the database password. Written beside the file and renamed over
// it, so that the exchange file is never missing or half written while a reader may look.
bool WritePlainFile(const std::string& FileName, const std::string& sText) {
    try {
        // The text is held as UTF-8 in memory and turned into Windows-1252 just before writing;
        // the result of TVqCrypt::WriteFile is passed on unchanged.
        return TVqCrypt().WriteFile(FileName, cp1252::fromUtf8(sText), cymNo);
    } catch (...) {
        return false;
    }
}

// The enciphered exchange file, written by the enciphered INI class in its own layout
// (sections and keys sorted, empty values dropped, crypt file of method code 3), likewise
// beside the file and renamed over it.
bool WriteCryFile(const std::string& FileName, const std::string& sText) {
    try {
        // The exchange file's folder is the caller's: it is not created here.
        if (FileName.empty() || !DirectoryExistsEx(FilePathOf(FileName))) return false;
        std::unique_ptr<TCryIniFile> oIni(TCryIniFile::CreateNoRead(FileName));
        if (!oIni) return false;
        oIni->SetText(sText);
        // UpdateFile reports success with an empty message, like ReadConfigFile.
        const bool bOk = oIni->UpdateFile().empty();
        // The failure is reported by the result; the destructor shall not try (and report) again.
        oIni->SetDoNotUpdateFile(true);
        oIni.reset();
        // Even a reported success counts only when the file exists afterwards.
        return bOk && FileExists(FileName);
    } catch (...) {
        return false;
    }
}

// A section missing between _FreeAll and _CreateAll still gets its empty block, so that the
// document keeps its six sections in their fixed order.
template <class TSection>
void AppendBlock(const TSection* oSection, const char* sSection, TStringList& SL) {
    // Present sections write with bNurWerte true, so empty values are left out of the document,
    // just as in each section's own AsIni.
    if (oSection) {
        oSection->GetIniSL(&SL, true);
        return;
    }
    // Header and blank line only, the same frame a BlockWriter produces when no key is written.
    SL.push_back(std::string("[") + sSection + "]");
    SL.push_back("");
}

// The program file does not change while it runs; reading its version once is enough.
const std::string& OwnProgramVersion() {
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe.
    static const std::string sVersion = FileVersionText(os::programPath());
    return sVersion;
}

}  // namespace

namespace detail {

// A complete document text cut into entries "SECTION;NAME" -> value; the first entry of a key
// wins. A section reading a text by itself cuts it here; a whole document is cut once and
// every section asks the same entries for its own keys.
class DocumentEntries {
public:
    // Example: "[ParamRpcRequest]" followed by "rq_dbport = 5432" yields the entry
    // "PARAMRPCREQUEST;RQ_DBPORT" -> "5432". Lines before the first header belong to the empty
    // section, and "[]" switches back to the empty section.
    explicit DocumentEntries(const std::string& sText) {
        std::string sSection;
        for (const std::string& sRaw : SplitLines(sText)) {
            const std::string sLine = Trim(sRaw);
            if (!sLine.empty() && sLine.front() == '[' && sLine.back() == ']') {
                sSection = sLine.size() > 2 ? sLine.substr(1, sLine.size() - 2) : std::string();
                continue;
            }
            std::string sName, sValue;
            const std::size_t eq = sLine.find('=');
            // A line without '=', including the blank line after each block, keeps an empty name
            // and value and is stored under "SECTION;"; the lookups in this code always ask for a
            // named key.
            if (eq != std::string::npos) {
                sName = Trim(sLine.substr(0, eq));
                sValue = Trim(sLine.substr(eq + 1));
            }
            // The first entry of a name wins: later ones are not taken in.
            m_Entries.emplace(UpperAZ(sSection + ";" + sName), std::move(sValue));
        }
    }

    // sMissing is returned only for an absent key; a key present with an empty value is handed to
    // DeserializeStr instead of taking sMissing.
    std::string Str(const char* sSection, const char* sKey,
                    const std::string& sMissing = {}) const {
        // Section and key are trimmed and folded the same way the constructor folded the stored
        // keys, so "ParamRpcFilter" finds an entry written under "[PARAMRPCFILTER]".
        const auto it = m_Entries.find(UpperAZ(Trim(sSection)) + ";" + UpperAZ(Trim(sKey)));
        return it == m_Entries.end() ? sMissing : DeserializeStr(it->second);
    }
    int Int(const char* sSection, const char* sKey) const {
        // An absent key reaches DeserializeInt as an empty text; the number, flag and date readers
        // have no default of their own.
        return DeserializeInt(Str(sSection, sKey));
    }
    bool Bool(const char* sSection, const char* sKey) const {
        return DeserializeBool(Str(sSection, sKey));
    }
    TDateTime Date(const char* sSection, const char* sKey) const {
        return DeserializeDate(Str(sSection, sKey));
    }

private:
    // Lines end at CR, LF or CR LF.
    static std::vector<std::string> SplitLines(const std::string& sText) {
        std::vector<std::string> lines;
        std::string sLine;
        for (std::size_t i = 0; i < sText.size(); ++i) {
            const char c = sText[i];
            if (c != '\r' && c != '\n') {
                sLine += c;
                continue;
            }
            lines.push_back(std::move(sLine));
            sLine.clear();
            // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines while
            // "a\r\rb" gives three, the middle one empty.
            if (c == '\r' && i + 1 < sText.size() && sText[i + 1] == '\n') ++i;
        }
        // A final line without a break is kept; a text ending in a break adds no empty last line.
        if (!sLine.empty()) lines.push_back(std::move(sLine));
        return lines;
    }

    // Keys are the folded "SECTION;NAME" pairs; values stay raw and are deserialized on each
    // lookup.
    std::unordered_map<std::string, std::string> m_Entries;
};

}  // namespace detail

using detail::DocumentEntries;

// ---------------------------------------------------------------- TParamRpcRequest

TParamRpcRequest::TParamRpcRequest() : m_sGUID(NewGuidText()) {}

// Only these nine fields are emptied; SID, port, direct flag, mode, parameter file name and time
// keep their values.
void TParamRpcRequest::_Reset() {
    m_sDatabase.clear();
    m_sDatabaseFile.clear();
    m_sDataDir.clear();
    m_sDbPassword.clear();
    m_sDbServer.clear();
    m_sDbType.clear();
    m_sUser.clear();
    m_sUserNr.clear();
    m_sGUID.clear();
}

// The key order here fixes the order of lines in the file; SetFrom reads by name and does not
// depend on it. The key Rq_DbUser carries m_sUser.
std::string TParamRpcRequest::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecRequest, bNurWerte);
    w.Str("Rq_Database", m_sDatabase);
    w.Str("Rq_DatabaseFile", m_sDatabaseFile);
    w.Str("Rq_DataDir", m_sDataDir);
    w.Str("Rq_DbPassword", m_sDbPassword);
    w.Str("Rq_DbServer", m_sDbServer);
    w.Str("Rq_DbType", m_sDbType);
    w.Str("Rq_DbUser", m_sUser);
    // User number 0 stands for no user and is left out like an empty value.
    if (!(w.SkipEmpty() && FirstLine(m_sUserNr) == "0")) w.Str("Rq_DbUserNr", m_sUserNr);
    w.Str("Rq_DbSid", m_sDbSid);
    w.Int("Rq_DbPort", m_iDbPort);
    w.Bool("Rq_DbDirekt", m_bDbDirekt);
    w.Str("Rq_GUID", m_sGUID);
    w.Str("Rq_Modus", m_sRq_Modus);
    w.Str("Rq_ParFileName", m_sRq_ParFileName);
    w.Date("Rq_Time", m_dTime);
    w.End();
    return {};
}

std::string TParamRpcRequest::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    return JoinLines(SL);
}

// A fresh entry index is built from the whole text on each call; when the text is a full document,
// the other sections' entries are cut too and simply not asked for.
void TParamRpcRequest::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpcRequest::SetFrom(const DocumentEntries& e) {
    // Every field is assigned, so a key missing from the text replaces the value that was set
    // before.
    m_sDatabase = e.Str(kSecRequest, "Rq_Database");
    m_sDatabaseFile = e.Str(kSecRequest, "Rq_DatabaseFile");
    m_sDataDir = e.Str(kSecRequest, "Rq_DataDir");
    m_sDbPassword = e.Str(kSecRequest, "Rq_DbPassword");
    m_sDbServer = e.Str(kSecRequest, "Rq_DbServer");
    m_sDbType = e.Str(kSecRequest, "Rq_DbType");
    m_sDbSid = e.Str(kSecRequest, "Rq_DbSid");
    m_iDbPort = e.Int(kSecRequest, "Rq_DbPort");
    m_bDbDirekt = e.Bool(kSecRequest, "Rq_DbDirekt");
    m_sUser = e.Str(kSecRequest, "Rq_DbUser");
    m_sUserNr = e.Str(kSecRequest, "Rq_DbUserNr");
    m_sGUID = e.Str(kSecRequest, "Rq_GUID");
    m_sRq_Modus = e.Str(kSecRequest, "Rq_Modus");
    m_sRq_ParFileName = e.Str(kSecRequest, "Rq_ParFileName");
    m_dTime = e.Date(kSecRequest, "Rq_Time");
}

// ---------------------------------------------------------------- TParamRpcResponse

TParamRpcResponse::TParamRpcResponse() {
    // The call does nothing here, since the response section owns nothing.
    _CreateAll();
}

// Code and texts are cleared; file date, file length, time and Rc_Crypted keep their values.
void TParamRpcResponse::_Reset() {
    m_iRc_Code = 0;
    m_sRc_FileName.clear();
    m_sRc_GUID.clear();
    m_sRc_Text.clear();
    m_sRc_Url.clear();
}

std::string TParamRpcResponse::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecResponse, bNurWerte);
    w.Int("Rc_Code", m_iRc_Code);
    w.Date("Rc_FileDate", m_dFileDate);
    w.Int("Rc_FileLength", m_iFileLength);
    w.Str("Rc_FileName", m_sRc_FileName);
    w.Str("Rc_GUID", m_sRc_GUID);
    w.Str("Rc_Text", m_sRc_Text);
    w.Str("Rc_Url", m_sRc_Url);
    w.Date("Rc_Time", m_dTime);
    w.End();
    return {};
}

std::string TParamRpcResponse::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    return JoinLines(SL);
}

void TParamRpcResponse::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpcResponse::SetFrom(const DocumentEntries& e) {
    // m_bCrypted is not read: whether a response is written enciphered is never taken from a text.
    m_iRc_Code = e.Int(kSecResponse, "Rc_Code");
    m_dFileDate = e.Date(kSecResponse, "Rc_FileDate");
    m_iFileLength = e.Int(kSecResponse, "Rc_FileLength");
    m_sRc_FileName = e.Str(kSecResponse, "Rc_FileName");
    m_sRc_GUID = e.Str(kSecResponse, "Rc_GUID");
    m_sRc_Text = e.Str(kSecResponse, "Rc_Text");
    m_dTime = e.Date(kSecResponse, "Rc_Time");
    m_sRc_Url = e.Str(kSecResponse, "Rc_Url");
}

bool TParamRpcResponse::LoadIni(const std::string& FileName) {
    std::string sText;
    // On a failed read SetAsIni is not reached, so the section keeps its former values. The file
    // may hold this section alone or a whole document, since only the [ParamRpcResponse] keys are
    // asked for.
    if (!ReadDocumentFile(FileName, sText)) return false;
    SetAsIni(sText);
    return true;
}

bool TParamRpcResponse::SaveIni(const std::string& FileName) {
    // Only the response block is written, not the surrounding document.
    if (m_bCrypted) return SaveCryIni(FileName);
    return WritePlainFile(FileName, AsIni());
}

bool TParamRpcResponse::SaveCryIni(const std::string& FileName) {
    return WriteCryFile(FileName, AsIni());
}

// ---------------------------------------------------------------- TParamRpcMethode

void TParamRpcMethode::_Reset() {
    m_sLogFile.clear();
    m_bLogging = false;
    m_sLogParameter.clear();
    m_sMethode.clear();
    m_sMethodeCom.clear();
    m_sOutputDir.clear();
    m_sOutputMuster.clear();
    // 120 seconds after a reset; a text read through SetFrom without Rm_OutputFileLifetime gets
    // what DeserializeInt makes of an empty text instead.
    m_iOutputTimeout = 120;
    m_sOutputType.clear();
    m_sReportUser.clear();
    m_sReportKuerzel.clear();
    m_sReportDir.clear();
    m_sReportName.clear();
    m_sReportTyp.clear();
    m_sTransferTyp.clear();
    m_sViewerModus.clear();
}

std::string TParamRpcMethode::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecMethode, bNurWerte);
    w.Str("Rm_LogFile", m_sLogFile);
    w.Bool("Rm_Logging", m_bLogging);
    w.Str("Rm_LogParameter", m_sLogParameter);
    w.Str("Rm_Methode", m_sMethode);
    w.Str("Rm_MethodeCom", m_sMethodeCom);
    w.Str("Rm_OutputClientDir", m_sOutputDir);
    w.Str("Rm_OutputFilePattern", m_sOutputMuster);
    w.Int("Rm_OutputFileLifetime", m_iOutputTimeout);
    w.Str("Rm_OutputFileType", m_sOutputType);
    w.Str("Rm_ReportUser", m_sReportUser);
    w.Str("Rm_ReportKuerzel", m_sReportKuerzel);
    w.Str("Rm_ReportDir", m_sReportDir);
    w.Str("Rm_ReportName", m_sReportName);
    w.Str("Rm_ReportTyp", m_sReportTyp);
    w.Str("Rm_TransferTyp", m_sTransferTyp);
    w.Str("Rm_ViewerModus", m_sViewerModus);
    w.End();
    return {};
}

std::string TParamRpcMethode::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    return JoinLines(SL);
}

void TParamRpcMethode::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpcMethode::SetFrom(const DocumentEntries& e) {
    m_sLogFile = e.Str(kSecMethode, "Rm_LogFile");
    m_bLogging = e.Bool(kSecMethode, "Rm_Logging");
    m_sMethode = e.Str(kSecMethode, "Rm_Methode");
    m_sMethodeCom = e.Str(kSecMethode, "Rm_MethodeCom");
    m_sOutputDir = e.Str(kSecMethode, "Rm_OutputClientDir");
    m_sOutputMuster = e.Str(kSecMethode, "Rm_OutputFilePattern");
    m_iOutputTimeout = e.Int(kSecMethode, "Rm_OutputFileLifetime");
    m_sOutputType = e.Str(kSecMethode, "Rm_OutputFileType");
    m_sReportUser = e.Str(kSecMethode, "Rm_ReportUser");
    m_sReportKuerzel = e.Str(kSecMethode, "Rm_ReportKuerzel");
    m_sReportDir = e.Str(kSecMethode, "Rm_ReportDir");
    m_sReportName = e.Str(kSecMethode, "Rm_ReportName");
    // The defaults "FR3" and "INI" apply only when the key is absent from the text.
    m_sReportTyp = e.Str(kSecMethode, "Rm_ReportTyp", "FR3");
    m_sTransferTyp = e.Str(kSecMethode, "Rm_TransferTyp", "INI");
    m_sViewerModus = e.Str(kSecMethode, "Rm_ViewerModus");
    m_sLogParameter = e.Str(kSecMethode, "Rm_LogParameter");
}

// ---------------------------------------------------------------- TParamRpcFilter

void TParamRpcFilter::_Reset() {
    // Dates fall back to 0; the filter type is not touched by a reset.
    m_dDatumAnf = 0;
    m_dDatumEnd = 0;
    m_dDatumStich = 0;
    m_sFilter.clear();
}

std::string TParamRpcFilter::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecFilter, bNurWerte);
    w.Date("Rf_DatumAnf", m_dDatumAnf);
    w.Date("Rf_DatumEnd", m_dDatumEnd);
    w.Date("Rf_DatumStich", m_dDatumStich);
    w.Str("Rf_Filter", m_sFilter);
    w.Str("Rf_FilterTyp", m_sFilterTyp);
    w.End();
    return {};
}

std::string TParamRpcFilter::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    return JoinLines(SL);
}

void TParamRpcFilter::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpcFilter::SetFrom(const DocumentEntries& e) {
    m_dDatumAnf = e.Date(kSecFilter, "Rf_DatumAnf");
    m_dDatumEnd = e.Date(kSecFilter, "Rf_DatumEnd");
    m_dDatumStich = e.Date(kSecFilter, "Rf_DatumStich");
    m_sFilter = e.Str(kSecFilter, "Rf_Filter");
    m_sFilterTyp = e.Str(kSecFilter, "Rf_FilterTyp");
}

// ---------------------------------------------------------------- TParamRpcAutoImport

void TParamRpcAutoImport::_Reset() {
    m_sImportDir.clear();
    m_sImportDirDone.clear();
    m_sImportDirError.clear();
    m_sImportFilePattern.clear();
    m_sImportMethode.clear();
}

std::string TParamRpcAutoImport::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecAutoImport, bNurWerte);
    w.Str("Ri_ImportDir", m_sImportDir);
    w.Str("Ri_ImportDirDone", m_sImportDirDone);
    w.Str("Ri_ImportDirError", m_sImportDirError);
    w.Str("Ri_ImportFilePattern", m_sImportFilePattern);
    w.Str("Ri_ImportMethode", m_sImportMethode);
    w.End();
    return {};
}

std::string TParamRpcAutoImport::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    return JoinLines(SL);
}

void TParamRpcAutoImport::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpcAutoImport::SetFrom(const DocumentEntries& e) {
    m_sImportDir = e.Str(kSecAutoImport, "Ri_ImportDir");
    m_sImportDirDone = e.Str(kSecAutoImport, "Ri_ImportDirDone");
    m_sImportDirError = e.Str(kSecAutoImport, "Ri_ImportDirError");
    m_sImportFilePattern = e.Str(kSecAutoImport, "Ri_ImportFilePattern");
    m_sImportMethode = e.Str(kSecAutoImport, "Ri_ImportMethode");
}

// ---------------------------------------------------------------- TParamRpc

TParamRpc::TParamRpc() {
    // Only the sections are created; the caller fields stay empty until _Reset is called.
    _CreateAll();
}

TParamRpc::~TParamRpc() {
    _FreeAll();
}

void TParamRpc::_CreateAll() {
    // Each make_unique replaces an existing section and destroys it, so a pointer fetched earlier
    // through Pr_Request and the like no longer points to a live object. Each new request also
    // brings a fresh GUID.
    m_oRequest = std::make_unique<TParamRpcRequest>();
    m_oResponse = std::make_unique<TParamRpcResponse>();
    m_oAutoImport = std::make_unique<TParamRpcAutoImport>();
    m_oMethode = std::make_unique<TParamRpcMethode>();
    m_oFilter = std::make_unique<TParamRpcFilter>();
}

void TParamRpc::_FreeAll() {
    m_oRequest.reset();
    m_oResponse.reset();
    m_oAutoImport.reset();
    m_oMethode.reset();
    m_oFilter.reset();
}

void TParamRpc::_Reset() {
    // The caller fields describe the running process; the program version is read once and cached
    // by OwnProgramVersion.
    m_sClientComputer = GetComputerNameText();
    m_sClientProgram = os::programPath();
    m_sClientVersion = OwnProgramVersion();
    m_sTitel1.clear();
    m_sTitel2.clear();
    m_sTitel3.clear();
    // Sections are reset only when present, so _Reset may run between _FreeAll and _CreateAll.
    if (m_oRequest) m_oRequest->_Reset();
    if (m_oResponse) m_oResponse->_Reset();
    if (m_oAutoImport) m_oAutoImport->_Reset();
    if (m_oMethode) m_oMethode->_Reset();
    if (m_oFilter) m_oFilter->_Reset();
}

std::string TParamRpc::GetIniSL(TStringList* SL, bool bNurWerte) const {
    if (!SL) return {};
    BlockWriter w(*SL, kSecParamRpc, bNurWerte);
    w.Str("Pr_ClientComputer", m_sClientComputer);
    w.Str("Pr_ClientProgram", m_sClientProgram);
    w.Str("Pr_ClientVersion", m_sClientVersion);
    w.Bool("Pr_DebugRpc", m_bDebug);
    w.Str("Pr_Par1", m_sPar1);
    w.Str("Pr_Par2", m_sPar2);
    w.Str("Pr_Par3", m_sPar3);
    w.Str("Pr_Par4", m_sPar4);
    w.Str("Pr_Par5", m_sPar5);
    w.Str("Pr_Titel1", m_sTitel1);
    w.Str("Pr_Titel2", m_sTitel2);
    w.Str("Pr_Titel3", m_sTitel3);
    w.Str("Pr_UserName", m_sUserName);
    w.End();
    return {};
}

std::string TParamRpc::AsIni() const {
    TStringList SL;
    GetIniSL(&SL, true);
    // This order, not the order of _CreateAll, fixes the file layout: ParamRpc, Request, Response,
    // Methode, Filter, AutoImport.
    AppendBlock(m_oRequest.get(), kSecRequest, SL);
    AppendBlock(m_oResponse.get(), kSecResponse, SL);
    AppendBlock(m_oMethode.get(), kSecMethode, SL);
    AppendBlock(m_oFilter.get(), kSecFilter, SL);
    AppendBlock(m_oAutoImport.get(), kSecAutoImport, SL);
    return JoinLines(SL);
}

void TParamRpc::SetAsIni(const std::string& sText) { SetFrom(DocumentEntries(sText)); }

void TParamRpc::SetFrom(const DocumentEntries& e) {
    m_sClientComputer = e.Str(kSecParamRpc, "Pr_ClientComputer");
    m_sClientProgram = e.Str(kSecParamRpc, "Pr_ClientProgram");
    m_sClientVersion = e.Str(kSecParamRpc, "Pr_ClientVersion");
    // Pr_Crypted is not read; like Rc_Crypted, it stays in memory only.
    m_bDebug = e.Bool(kSecParamRpc, "Pr_DebugRpc");
    m_sPar1 = e.Str(kSecParamRpc, "Pr_Par1");
    m_sPar2 = e.Str(kSecParamRpc, "Pr_Par2");
    m_sPar3 = e.Str(kSecParamRpc, "Pr_Par3");
    m_sPar4 = e.Str(kSecParamRpc, "Pr_Par4");
    m_sPar5 = e.Str(kSecParamRpc, "Pr_Par5");
    m_sTitel1 = e.Str(kSecParamRpc, "Pr_Titel1");
    m_sTitel2 = e.Str(kSecParamRpc, "Pr_Titel2");
    m_sTitel3 = e.Str(kSecParamRpc, "Pr_Titel3");
    m_sUserName = e.Str(kSecParamRpc, "Pr_UserName");
}

bool TParamRpc::LoadIni(const std::string& FileName) {
    // The file is read before the document is reset, so that a file that cannot be read or
    // deciphered leaves the document as it was.
    std::string sText;
    if (!ReadDocumentFile(FileName, sText)) return false;
    return LoadInhalt(sText);
}

bool TParamRpc::LoadInhalt(const std::string& sInhalt) {
    // Recreating the sections invalidates the section pointers callers hold, and the new request's
    // fresh GUID is emptied by _Reset before Rq_GUID is read from the text.
    _FreeAll();
    _CreateAll();
    _Reset();
    // The text is cut into entries once for the document and all its sections.
    const DocumentEntries e(sInhalt);
    // Each SetFrom assigns every field it reads, so values from the text, or empty and zero for
    // absent keys, replace what _Reset put in. Only Pr_Crypted survives the load, and the new
    // response starts with Rc_Crypted false.
    SetFrom(e);
    m_oRequest->SetFrom(e);
    m_oResponse->SetFrom(e);
    m_oMethode->SetFrom(e);
    m_oFilter->SetFrom(e);
    m_oAutoImport->SetFrom(e);
    // The result is always true: content never fails a load.
    return true;
}

bool TParamRpc::SaveIni(const std::string& FileName) {
    // Pr_Crypted chooses between the crypt file and the plain Windows-1252 file; both carry the
    // whole six-block text.
    if (m_bCrypted) return SaveCryIni(FileName);
    return WritePlainFile(FileName, AsIni());
}

bool TParamRpc::SaveCryIni(const std::string& FileName) {
    return WriteCryFile(FileName, AsIni());
}

std::string TParamRpc::SaveCryInhalt() const {
    // AsIni's text is handed to the string cipher directly; no file is written, and the returned
    // text is the only output.
    TVqCrypt oCrypt;
    return oCrypt.EnCryptString(AsIni());
}

}  // namespace vq
