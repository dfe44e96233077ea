/*
 * TSQX is a component that puts a database-specific provider (TSQY) behind one interface, picking
 * the provider from the database type held by a linked TUserLogin. Init creates the provider once,
 * copies the login's connection values into it and runs its DatabaseInit. Fini drops the provider,
 * so the next call initialises again. Most statement, cursor, field and SQL-fragment methods first
 * pass through Init or ready, then forward to the provider and send its error text through
 * ReportError, which formats it, stores it in m_sErrorText and logs it to the optional TAppLog. On
 * top of this sit a keyed cache of syi_systemini settings rows, writers for syl_logging, and
 * helpers for project ratings, maximum keys and connection tests.
 */
#include "cprg_VQ_SQX.h"

#include <cmath>

#include "AppLogLine.h"
#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "dede_VQ_SQX_ADOMDB.h"
#include "dede_VQ_SQX_ADOMDF.h"
#include "dede_VQ_SQX_MYSQL.h"
#include "dede_VQ_SQX_OracleUDAC.h"
#include "system_info.h"

namespace vq {

namespace {

// Unit name passed to LogFormat, so that logged error lines name this source.
const char* const kUnit = "cprg_VQ_SQX";
// Title of the warning dialogs raised by QueryBegin and the settings writers.
const char* const kErrorTitle = "Es ist ein Fehler aufgetreten:";

// Providers by database type code; types without a provider give nullptr.
std::unique_ptr<TSQY> createProvider(int code, TAppLog* app) {
    // Init reports the message of driverError for the same code when this returns nullptr, so both
    // switches must list the same codes. The caller owns the provider that is returned.
    switch (code) {
        case kDbMySql:
            return std::make_unique<TSQY_MYSQL>(app);
        case kDbAdoMdb:
            return std::make_unique<TSQY_ADOMDB>(app);
        case kDbMsSql:
            return std::make_unique<TSQY_ADOMDF>(app);
        case kDbOracle:
            return std::make_unique<TSQY_OracleUDAC>(app);
        default:
            return nullptr;
    }
}

// Gives the text that Init reports when createProvider returned nullptr. The default text covers a
// code that has no provider case.
std::string driverError(int code) {
    switch (code) {
        case kDbMySql:
            return "Fehler bei Initialiserung des MySQL-Treibers";
        case kDbAdoMdb:
            return "Fehler bei Initialiserung des ADOMDB-Treibers";
        case kDbMsSql:
            return "Fehler bei Initialiserung des MSSQL-Treibers";
        case kDbOracle:
            return "Fehler bei Initialiserung des ORACLE-Treibers";
        default:
            return "Für den Datenbanktyp gibt es keinen Treiber.";
    }
}

// File name of the running program. Both log writers cut it to 20 characters.
std::string programName() {
    return FileNameOnly(os::programPath());
}
// Version text read from the program file, written by SylLog and SylLogWert.
std::string programVersion() {
    return FileVersionText(os::programPath());
}

}  // namespace

// No provider exists yet. Init creates one on first use.
TSQX::TSQX(TComponent* AOwner) : TComponent(AOwner) {}

// Drops the cached settings rows and then the owned provider.
TSQX::~TSQX() {
    SyiClearCache();
    m_oSQY.reset();
}

// The base class is notified first. This class only acts on removals while it is not being
// destroyed itself.
void TSQX::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || (ComponentState() & csDestroying)) return;
    // The login component is not owned, so its pointer is cleared. After that the getters give
    // empty values and Init reports the missing login.
    if (AComponent == m_oUserLogin) m_oUserLogin = nullptr;
    // An application context that goes must not stay linked here or in the provider.
    if (m_oApp && dynamic_cast<TAppLog*>(AComponent) == m_oApp) SetAppConnection(nullptr);
}

// --- values of the login component -------------------------------------------------------------

std::string TSQX::DbType() {
    // Without a login this returns CheckUserLogin's logged error text rather than a type name, so
    // comparisons such as == "ORACLE" fail.
    if (!m_oUserLogin) return CheckUserLogin();
    return m_oUserLogin->DbType();
}
void TSQX::SetDbType(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetDbType(v);
}
// Gives 0 without a login, which Init treats as an unknown database type.
int TSQX::DbTypeCode() {
    return m_oUserLogin ? vq::DbTypeCode(m_oUserLogin->DbType()) : 0;
}
// These accessors pass straight through to the login component: without one, getters give empty
// text and setters do nothing. Values changed after Init reach the provider only after Fini and
// another Init.
std::string TSQX::User() {
    return m_oUserLogin ? m_oUserLogin->User() : std::string();
}
void TSQX::SetUser(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetUser(v);
}
std::string TSQX::Password() {
    return m_oUserLogin ? m_oUserLogin->Password() : std::string();
}
void TSQX::SetPassword(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetPassword(v);
}
std::string TSQX::DbServer() {
    return m_oUserLogin ? m_oUserLogin->DbServer() : std::string();
}
void TSQX::SetDbServer(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetDbServer(v);
}
std::string TSQX::DbDatabase() {
    return m_oUserLogin ? m_oUserLogin->DbDatabase() : std::string();
}
void TSQX::SetDbDatabase(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetDbDatabase(v);
}
std::string TSQX::DbDatabaseFile() {
    return m_oUserLogin ? m_oUserLogin->DbDatabaseFile() : std::string();
}
void TSQX::SetDbDatabaseFile(const std::string& v) {
    if (m_oUserLogin) m_oUserLogin->SetDbDatabaseFile(v);
}

// Name written into the KrzKorr columns of settings, log and rating rows.
std::string TSQX::userNameForDb() {
    return m_oUserLogin ? m_oUserLogin->UserNameForDb() : std::string();
}

// --- set-up -----------------------------------------------------------------------------------

std::string TSQX::CheckUserLogin() {
    // On failure, the error is stored in m_sErrorText and logged. On success m_sErrorText is
    // cleared, so every Init that gets past the first-call guard also wipes earlier errors.
    if (!m_oUserLogin) {
        m_sErrorText = "Userlogin nicht definiert.";
        return ReportError(m_sErrorText, "");
    }
    m_sErrorText.clear();
    return {};
}

// Empty text means success and passes through without logging. Any other text is decorated with
// unit and function name, stored in m_sErrorText by LogError, and returned in that decorated form.
std::string TSQX::ReportError(const std::string& sText, const std::string& sFunction) {
    if (sText.empty()) return sText;
    std::string line = LogFormat(sText, kUnit, sFunction);
    LogError(line);
    return line;
}

// Once a provider has been made, this returns empty at once without looking at the login again.
std::string TSQX::Init() {
    if (m_bFirst) return {};
    std::string error = CheckUserLogin();
    if (!error.empty()) return error;
    m_iRegTyp = vq::DbTypeCode(m_oUserLogin->DbType());
    // The type text maps to code 0 when it is unknown, and no provider is created.
    if (m_iRegTyp == 0) return ReportError("Unbekannter Datenbanktyp", "TSQX.Init");
    LogDebugInfo("Start INIT");
    m_oSQY = createProvider(m_iRegTyp, m_oApp);
    if (!m_oSQY) return ReportError(driverError(m_iRegTyp), "TSQX.Init");
    // The flag is set before the values are copied and DatabaseInit runs. Later Init calls
    // therefore return empty even when DatabaseInit reported an error, until Fini resets the flag.
    m_bFirst = true;
    m_oSQY->SetDbServer(m_oUserLogin->DbServer());
    m_oSQY->SetUser(m_oUserLogin->User());
    m_oSQY->SetPassword(m_oUserLogin->Password());
    m_oSQY->SetDbDatabase(m_oUserLogin->DbDatabase());
    m_oSQY->SetDbDatabaseFile(m_oUserLogin->DbDatabaseFile());
    m_oSQY->SetDbSID(m_oUserLogin->DbSID());
    m_oSQY->SetDbPort(m_oUserLogin->DbPort());
    m_oSQY->SetDbDirekt(m_oUserLogin->DbDirekt());
    m_oSQY->SetApp(m_oApp);
    // For a direct Oracle connection the server is rewritten as server:port:SID. For example,
    // server db1, port 1521 and SID ORCL give db1:1521:ORCL.
    if (m_iRegTyp == kDbOracle && m_oUserLogin->DbDirekt())
        m_oSQY->SetDbServer(m_oUserLogin->DbServer() + ":" +
                            std::to_string(m_oUserLogin->DbPort()) + ":" + m_oUserLogin->DbSID());
    return ReportError(m_oSQY->DatabaseInit(), "");
}

// The flag is reset even when no provider exists. Dropping the provider discards its connection
// and result sets, but the settings cache is kept.
std::string TSQX::Fini() {
    m_bFirst = false;
    if (m_oSQY) {
        LogDebugInfo("SQX.Fini");
        m_oSQY.reset();
    }
    return {};
}

// True only when Init gave no error and a provider exists. Calling it can create and initialise
// the provider as a side effect.
bool TSQX::ready() {
    return Init().empty() && m_oSQY;
}

std::string TSQX::noProvider(const std::string& sFunction) {
    return ReportError("Pointer nicht gesetzt.", sFunction);
}

// --- provider values --------------------------------------------------------------------------

std::string TSQX::Provider() {
    // Each of these getters calls ready, so reading them may trigger Init. When not ready they
    // give neutral values: empty text, nullptr or 0, and true for Eof, BOF and Empty so that read
    // loops stop.
    return ready() ? m_oSQY->Provider() : std::string();
}
std::string TSQX::ConnectionString() {
    return ready() ? m_oSQY->ConnectionString() : std::string();
}
bool TSQX::Connected() {
    return ready() && m_oSQY->Connected();
}
sqldrv::ResultSet* TSQX::DataSet() {
    return ready() ? m_oSQY->DataSet() : nullptr;
}
int TSQX::RecordCount() {
    return ready() ? m_oSQY->RecordCount() : 0;
}
bool TSQX::Eof() {
    return ready() ? m_oSQY->Eof() : true;
}
bool TSQX::BOF() {
    return ready() ? m_oSQY->BOF() : true;
}
bool TSQX::Empty() {
    return ready() ? m_oSQY->Empty() : true;
}
bool TSQX::Modified() {
    return ready() && m_oSQY->Modified();
}
std::string TSQX::SQL() {
    return ready() ? m_oSQY->SQL() : std::string();
}
sqldrv::Connection* TSQX::Connection() {
    return ready() ? m_oSQY->Connection() : nullptr;
}
sqldrv::ResultSet* TSQX::Query() {
    return ready() ? m_oSQY->Query() : nullptr;
}

// --- statements and cursor --------------------------------------------------------------------

#define VQ_FORWARD_TEXT(call)                     \
    do {                                          \
        std::string initError = Init();           \
        if (!initError.empty()) return initError; \
        if (!m_oSQY) return {};                   \
        return ReportError(m_oSQY->call, "");     \
    } while (false)

// Through VQ_FORWARD_TEXT, each of these returns Init's error if there is one, empty text when no
// provider exists, and otherwise the provider's result passed through ReportError.
std::string TSQX::ConnectionLink(sqldrv::Connection* o) {
    VQ_FORWARD_TEXT(ConnectionLink(o));
}
std::string TSQX::ConnectionUnLink() {
    VQ_FORWARD_TEXT(ConnectionUnLink());
}
std::string TSQX::QueryLink(sqldrv::ResultSet* o) {
    VQ_FORWARD_TEXT(QueryLink(o));
}
std::string TSQX::QueryUnLink() {
    VQ_FORWARD_TEXT(QueryUnLink());
}
std::string TSQX::Truncate(const std::string& t) {
    VQ_FORWARD_TEXT(Truncate(t));
}
std::string TSQX::EnableControls() {
    VQ_FORWARD_TEXT(EnableControls());
}
std::string TSQX::DisableControls() {
    VQ_FORWARD_TEXT(DisableControls());
}
std::string TSQX::First() {
    VQ_FORWARD_TEXT(First());
}
std::string TSQX::Last() {
    VQ_FORWARD_TEXT(Last());
}
std::string TSQX::Next() {
    VQ_FORWARD_TEXT(Next());
}
std::string TSQX::Prev() {
    VQ_FORWARD_TEXT(Prev());
}
std::string TSQX::Append() {
    VQ_FORWARD_TEXT(Append());
}
std::string TSQX::Edit() {
    VQ_FORWARD_TEXT(Edit());
}
std::string TSQX::Post() {
    VQ_FORWARD_TEXT(Post());
}
std::string TSQX::Delete() {
    VQ_FORWARD_TEXT(Delete());
}
std::string TSQX::ApplyUpdates() {
    VQ_FORWARD_TEXT(ApplyUpdates());
}

// The SQL goes to the debug log before Init, so it is logged even when the call then fails.
std::string TSQX::Execute(const std::string& SQL) {
    LogDebugInfo(SQL);
    VQ_FORWARD_TEXT(Execute(SQL));
}

std::string TSQX::TransactionStart() {
    LogDebugInfo("SQX.TransactionStart");
    // The provider's out flag is dropped. Callers only see the error text.
    bool started = false;
    VQ_FORWARD_TEXT(TransactionStart(started));
}

std::string TSQX::TransactionCommit() {
    LogDebugInfo("SQX.TransactionCommit");
    VQ_FORWARD_TEXT(TransactionCommit());
}

std::string TSQX::TransactionRollback() {
    LogDebugInfo("SQX.TransactionRollback");
    VQ_FORWARD_TEXT(TransactionRollback());
}

// These two do not call Init. They read the current provider only, and RowsAffected gives -1 when
// there is none.
bool TSQX::InTransaction() const {
    return m_oSQY && m_oSQY->InTransaction();
}

long long TSQX::RowsAffected() {
    return m_oSQY ? m_oSQY->RowsAffected() : -1;
}

// bJa is reset first so that it reads false on every error path. Unlike the macro-based methods, a
// missing provider counts as an error here.
std::string TSQX::TableTransactional(const std::string& sTable, bool& bJa) {
    bJa = false;
    const std::string initError = Init();
    if (!initError.empty()) return initError;
    if (!m_oSQY) return noProvider("TSQX.TableTransactional");
    return ReportError(m_oSQY->TableTransactional(sTable, bJa), "");
}

// iBytes is 0 on every error path, and a missing provider is reported as an error.
std::string TSQX::StatementLimit(std::size_t& iBytes) {
    iBytes = 0;
    const std::string initError = Init();
    if (!initError.empty()) return initError;
    if (!m_oSQY) return noProvider("TSQX.StatementLimit");
    return ReportError(m_oSQY->StatementLimit(iBytes), "");
}

std::string TSQX::TransactionStartLocked(const std::vector<sqldrv::Connection::TableLock>& tables) {
    LogDebugInfo("SQX.TransactionStartLocked");
    VQ_FORWARD_TEXT(TransactionStartLocked(tables));
}

std::string TSQX::TransactionUnlock() {
    LogDebugInfo("SQX.TransactionUnlock");
    VQ_FORWARD_TEXT(TransactionUnlock());
}

// Does not call Init. Without a provider it gives a default-constructed value.
TDbFehlschlag TSQX::Fehlschlag() const {
    return m_oSQY ? m_oSQY->Fehlschlag() : TDbFehlschlag{};
}

std::string TSQX::fLockingRead() {
    return m_oSQY ? m_oSQY->fLockingRead() : std::string();
}

std::string TSQX::TableCharsets(const std::vector<std::string>& sTables,
                                std::vector<std::pair<std::string, std::string>>& out) {
    // out starts empty, so after a failure it holds no rows from an earlier call.
    out.clear();
    const std::string initError = Init();
    if (!initError.empty()) return initError;
    if (!m_oSQY) return noProvider("TSQX.TableCharsets");
    return ReportError(m_oSQY->TableCharsets(sTables, out), "");
}

std::string TSQX::ExecuteScript(const std::string& SQL) {
    LogDebugInfo(SQL);
    VQ_FORWARD_TEXT(ExecuteScript(SQL));
}

std::string TSQX::QueryOpen(const std::string& SQL) {
    LogDebugInfo(SQL);
    VQ_FORWARD_TEXT(QueryOpen(SQL));
}

std::string TSQX::QueryClose() {
    LogDebugInfo("SQX.QueryClose");
    VQ_FORWARD_TEXT(QueryClose());
}

// An Init error is returned. A missing provider gives empty text rather than an error.
std::string TSQX::QueryActivate(const std::string& SQL) {
    std::string initError = Init();
    if (!initError.empty()) return initError;
    LogDebugInfo("SQX.QueryActivate");
    return m_oSQY ? ReportError(m_oSQY->QueryActivate(SQL), "") : std::string();
}

std::string TSQX::QueryDeActivate() {
    std::string initError = Init();
    if (!initError.empty()) return initError;
    LogDebugInfo("SQX.QueryActivate");
    return m_oSQY ? ReportError(m_oSQY->QueryDeActivate(), "") : std::string();
}

#undef VQ_FORWARD_TEXT

// Resetting the read flag makes the first QueryGetRecord stay on the first row. With bMeldung set,
// an error also opens a warning dialog. Returns true when the query opened.
bool TSQX::QueryBegin(const std::string& SQL, bool bMeldung) {
    m_sErrorText = QueryOpen(SQL);
    m_bHatSchonMalGelesen = false;
    if (!m_sErrorText.empty() && bMeldung) ShowWarningText(m_sErrorText, kErrorTitle);
    return m_sErrorText.empty();
}

// The first call after QueryBegin keeps the current row, and later calls advance with Next. For
// two rows: call 1 stays on row 1 and gives true, call 2 moves to row 2 and gives true, call 3
// reaches Eof and gives false. So while (QueryGetRecord()) visits each row once.
bool TSQX::QueryGetRecord() {
    if (Eof()) return false;
    if (m_bHatSchonMalGelesen) Next();
    m_bHatSchonMalGelesen = true;
    return !Eof();
}

// Always true. An error from QueryClose is only logged and stored.
bool TSQX::QueryEnd() {
    QueryClose();
    return true;
}

// The Locate methods give false when not ready, the same result as a row not found.
bool TSQX::LocateI(const std::string& f, int v) {
    return ready() && m_oSQY->LocateI(f, v);
}
bool TSQX::LocateS(const std::string& f, const std::string& v) {
    return ready() && m_oSQY->LocateS(f, v);
}
bool TSQX::LocateX(const std::string& f, const std::string& v) {
    return ready() && m_oSQY->LocateX(f, v);
}

// --- type names and fragments -----------------------------------------------------------------

std::string TSQX::tS_Length(int n) {
    // Type names come from the provider and are empty when not ready.
    return ready() ? m_oSQY->tS_Length(n) : std::string();
}
std::string TSQX::tS() {
    return ready() ? m_oSQY->tS() : std::string();
}
std::string TSQX::tI() {
    return ready() ? m_oSQY->tI() : std::string();
}
std::string TSQX::tR() {
    return ready() ? m_oSQY->tR() : std::string();
}
std::string TSQX::tD() {
    return ready() ? m_oSQY->tD() : std::string();
}
std::string TSQX::tB() {
    return ready() ? m_oSQY->tB() : std::string();
}
std::string TSQX::tM() {
    return ready() ? m_oSQY->tM() : std::string();
}

std::string TSQX::fWhereIn(const std::string& sFilter, int iMax, const std::string& sVar) {
    // An empty filter is passed as the single value 0, so the provider never receives an empty
    // filter.
    const std::string filter = sFilter.empty() ? std::string("0") : sFilter;
    return ready() ? m_oSQY->fWhereIn(filter, iMax, sVar) : std::string();
}
std::string TSQX::fUpperWithParam(const std::string& v) {
    return ready() ? m_oSQY->fUpperWithParam(v) : std::string();
}
std::string TSQX::fUpper() {
    return ready() ? m_oSQY->fUpper() : std::string();
}
std::string TSQX::fIsNullWithParam(const std::string& v) {
    return ready() ? m_oSQY->fIsNullWithParam(v) : std::string();
}
std::string TSQX::fTextGleich(const std::string& v, const std::string& w) {
    return ready() ? m_oSQY->fTextGleich(v, w) : std::string();
}
std::string TSQX::fZeilen(const std::string& a, const std::vector<std::string>& s,
                          const std::vector<std::vector<std::string>>& z) {
    return ready() ? m_oSQY->fZeilen(a, s, z) : std::string();
}
// Gives 0 when not ready.
std::size_t TSQX::fZeilenHoechstens() {
    return ready() ? m_oSQY->fZeilenHoechstens() : 0;
}
std::string TSQX::fUpdateMit(const std::string& t, const std::string& m, const std::string& o,
                             const std::string& s, const std::string& w) {
    return ready() ? m_oSQY->fUpdateMit(t, m, o, s, w) : std::string();
}
std::string TSQX::fCreateTableStatement(const std::string& p) {
    return ready() ? m_oSQY->fCreateTableStatement(p) : std::string();
}
std::string TSQX::fBooleanQuery(const std::string& v) {
    return ready() ? m_oSQY->fBooleanQuery(v) : std::string();
}
std::string TSQX::fConCat(const std::string& s1, const std::string& s2, const std::string& s3,
                          const std::string& s4, const std::string& s5, const std::string& s6) {
    return ready() ? m_oSQY->fConCat(s1, s2, s3, s4, s5, s6) : std::string();
}
std::string TSQX::fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                       const std::string& sTableName, const std::string& sIdVarName,
                                       long long iId) {
    return ready() ? m_oSQY->fMemoUpdateStatement(sVarName, sMemo, sTableName, sIdVarName, iId)
                   : std::string();
}

// Builds a ,name=literal fragment to append to a SET list. With an Oracle login type, a memo of
// 4000 or more characters gives an empty fragment, so the statement leaves that column unchanged.
// Without a provider, name X and memo a'b give ,X='a''b'.
std::string TSQX::fMemoUpdateVariable(const std::string& sVarName, const std::string& sMemo) {
    if (DbType() == "ORACLE" && StrLength(sMemo) >= 4000) return {};
    return "," + sVarName + "=" + vS(sMemo);
}

// --- fields and literals ----------------------------------------------------------------------

// Field reads clear the provider's error first and copy what the read left behind.
#define VQ_FIELD_READ(call, fallback)             \
    do {                                          \
        if (!m_oSQY) {                            \
            m_sErrorText = noProvider("TSQX.gS"); \
            return fallback;                      \
        }                                         \
        m_oSQY->SetErrorText("");                 \
        auto value = m_oSQY->call;                \
        m_sErrorText = m_oSQY->ErrorText();       \
        return value;                             \
    } while (false)

// Without a provider these give the fallback and set m_sErrorText, always naming TSQX.gS. They
// never call Init, so a query must already be open. Each read leaves the provider's error in
// m_sErrorText, which TryGetMaxValue checks.
std::string TSQX::gS(const std::string& v) {
    VQ_FIELD_READ(gS(v, ""), std::string());
}
int TSQX::gI(const std::string& v) {
    VQ_FIELD_READ(gI(v, 0), 0);
}
bool TSQX::gB(const std::string& v) {
    VQ_FIELD_READ(gB(v, false), false);
}
double TSQX::gR(const std::string& v) {
    VQ_FIELD_READ(gR(v, 0), 0.0);
}
TDateTime TSQX::gD(const std::string& v) {
    VQ_FIELD_READ(gD(v, 0), 0.0);
}
std::string TSQX::gZ(const std::string& v) {
    VQ_FIELD_READ(gZ(v, ""), std::string());
}

#undef VQ_FIELD_READ

// Result holds at most MaxLen characters of the field text.
std::string TSQX::gX(const std::string& Variable, int MaxLen) {
    return StrLeft(gS(Variable), MaxLen);
}

// Probes the field by reading it as text: any non-blank provider error means the field is missing.
// The provider's error is cleared again, so the probe leaves no error behind.
bool TSQX::FieldExists(const std::string& sFieldName) {
    m_sErrorText.clear();
    if (!m_oSQY) return false;
    m_oSQY->SetErrorText("");
    m_oSQY->gS(sFieldName, "");
    std::string error = m_oSQY->ErrorText();
    m_oSQY->SetErrorText("");
    return Trim(error).empty();
}

// These set fields of the provider's current record and return its text without logging it. Only a
// missing provider is reported.
std::string TSQX::sS(const std::string& f, const std::string& v) {
    return m_oSQY ? m_oSQY->sS(f, v) : noProvider("TSQX.sS");
}
std::string TSQX::sI(const std::string& f, int v) {
    return m_oSQY ? m_oSQY->sI(f, v) : noProvider("TSQX.sI");
}
std::string TSQX::sB(const std::string& f, bool v) {
    return m_oSQY ? m_oSQY->sB(f, v) : noProvider("TSQX.sB");
}
std::string TSQX::sR(const std::string& f, double v) {
    return m_oSQY ? m_oSQY->sR(f, v) : noProvider("TSQX.sR");
}
std::string TSQX::sD(const std::string& f, TDateTime v) {
    return m_oSQY ? m_oSQY->sD(f, v) : noProvider("TSQX.sD");
}
std::string TSQX::sZ(const std::string& f, const std::string& v) {
    return m_oSQY ? m_oSQY->sZ(f, v) : noProvider("TSQX.sZ");
}

// Literals need the provider of the database type; without one they are built by the literal
// rules of the base, with the quote doubled so that no text can leave its literal.
std::string TSQX::vS(const std::string& sWert) {
    // ready is called only so that a provider exists if possible; its result is ignored. The
    // fallback doubles quotes, e.g. O'Brien becomes 'O''Brien'.
    if (!m_oSQY) ready();
    return m_oSQY ? m_oSQY->vS(sWert) : "'" + ReplaceAll(sWert, "'", "''") + "'";
}
// The value is cut before it is quoted, so MaxLen counts raw characters. For example, abc'd with 4
// gives 'abc'''.
std::string TSQX::vX(const std::string& sWert, int MaxLen) {
    return vS(StrLeft(sWert, MaxLen));
}
// Integer and float literals never need a provider.
std::string TSQX::vI(long long iWert) {
    return std::to_string(iWert);
}
std::string TSQX::vB(bool bWert) {
    if (!m_oSQY) ready();
    // Without a provider, the literal is TRUE or FALSE.
    return m_oSQY ? m_oSQY->vB(bWert) : (bWert ? "TRUE" : "FALSE");
}
std::string TSQX::vR(double rWert) {
    return FloatToText(false, rWert);
}
std::string TSQX::vD(TDateTime dWert) {
    if (!m_oSQY) ready();
    // Without a provider every date becomes NULL.
    return m_oSQY ? m_oSQY->vD(dWert) : "NULL";
}
// The text is returned unquoted. Callers must pass text that is already a valid SQL expression.
std::string TSQX::vZ(const std::string& zWert) {
    return zWert;
}

// --- settings cache ---------------------------------------------------------------------------

std::string TSQX::cacheKey(const std::string& sGroup, const std::string& sCode, int iUserFilter) {
    // Group and code are trimmed and upper-cased, so group "  db", code Logging and user 0 give
    // ~DB~LOGGING~0~. Spellings that differ only in case or spaces share one entry.
    return "~" + UpperCase(Trim(sGroup)) + "~" + UpperCase(Trim(sCode)) + "~" +
           std::to_string(iUserFilter) + "~";
}

std::string TSQX::settingSelect(const std::string& sColumns, const std::string& sGroup,
                                const std::string& sCode, int iUserFilter) {
    // Returns empty text when not ready, which callers treat as failure. Group and code are
    // compared untrimmed, although the cache key is normalised. A user filter of 0 or less adds no
    // SYI_MA_ID condition.
    if (!ready()) return {};
    std::string sql = "SELECT " + sColumns + " FROM syi_systemini WHERE (SYI_Group=" + vS(sGroup) +
                      ") AND (SYI_Code=" + vS(sCode) + ")";
    if (iUserFilter > 0) sql += " AND (SYI_MA_ID=" + std::to_string(iUserFilter) + ")";
    return sql;
}

// A cache hit returns without a query. The pointer is owned by m_SL_SYI and stays valid until
// SyiClearCache or the entry is replaced. Missing rows are not cached, so every later read queries
// again. Only the first row is read.
TSYI* TSQX::fetchSetting(const std::string& sGroup, const std::string& sCode, int iUserFilter) {
    const std::string key = cacheKey(sGroup, sCode, iUserFilter);
    if (auto it = m_SL_SYI.find(key); it != m_SL_SYI.end()) return it->second.get();
    std::string sql = settingSelect("SYI_ID,SYI_Value,SYI_Memo", sGroup, sCode, iUserFilter);
    if (sql.empty()) return nullptr;
    TSYI* found = nullptr;
    if (QueryOpen(sql).empty() && !Eof()) {
        auto row = std::make_unique<TSYI>();
        row->m_iSYI_ID = gI("SYI_ID");
        row->m_iSYI_MA_ID = iUserFilter;
        row->m_sSYI_Group = sGroup;
        row->m_sSYI_Code = sCode;
        row->m_sSYI_Value = gS("SYI_Value");
        row->m_sSYI_Memo = gS("SYI_Memo");
        found = row.get();
        m_SL_SYI[key] = std::move(row);
    }
    QueryClose();
    return found;
}

std::string TSQX::SyiGetS(const std::string& sGroup, const std::string& sCode,
                          const std::string& sDefault, int iUserFilter) {
    TSYI* row = fetchSetting(sGroup, sCode, iUserFilter);
    return row ? row->m_sSYI_Value : sDefault;
}

std::string TSQX::SyiGetM(const std::string& sGroup, const std::string& sCode,
                          const std::string& sDefault, int iUserFilter) {
    TSYI* row = fetchSetting(sGroup, sCode, iUserFilter);
    return row ? row->m_sSYI_Memo : sDefault;
}

// The default travels as text. A stored value that is not an integer yields 0 through TextToInt:
// stored abc gives 0, while a missing row gives iDefault.
int TSQX::SyiGetI(const std::string& sGroup, const std::string& sCode, int iDefault,
                  int iUserFilter) {
    std::string s = SyiGetS(sGroup, sCode, std::to_string(iDefault), iUserFilter);
    return s.empty() ? iDefault : TextToInt(s, 0);
}

bool TSQX::SyiGetB(const std::string& sGroup, const std::string& sCode, bool bDefault,
                   int iUserFilter) {
    // The default becomes 1 or 0, which TextToBool then reads back.
    return TextToBool(SyiGetS(sGroup, sCode, bDefault ? "1" : "0", iUserFilter));
}

TDateTime TSQX::SyiGetD(const std::string& sGroup, const std::string& sCode, TDateTime dDefault,
                        int iUserFilter) {
    // The value is stored as a date stamp, as written by SyiSetD. Empty text gives the default.
    std::string s = SyiGetS(sGroup, sCode, "", iUserFilter);
    return s.empty() ? dDefault : StampToDate(s);
}

double TSQX::SyiGetR(const std::string& sGroup, const std::string& sCode, double rDefault,
                     int iUserFilter) {
    // Unparsable text gives rDefault, unlike SyiGetI, which gives 0.
    double r = 0;
    return TryTextToFloat(SyiGetS(sGroup, sCode, "", iUserFilter), r) ? r : rDefault;
}

// A plain value with a cached key is updated by the cached id. Otherwise the id is looked up, and
// a missing row is inserted with max id + 1. After the statement succeeds, the cache is updated.
// For a long Oracle memo, a PL/SQL block then writes the full text.
void TSQX::writeSetting(const std::string& sGroup, const std::string& sCode,
                        const std::string& sWert, int iUserFilter, bool bMemo) {
    const std::string key = cacheKey(sGroup, sCode, iUserFilter);
    const std::string column = bMemo ? "SYI_Memo" : "SYI_Value";
    std::string literal = vS(sWert);
    // Oracle takes at most 4000 characters in a literal: the memo follows in a second step.
    const bool oracleMemo = bMemo && DbType() == "ORACLE" && StrLength(literal) > 4000;
    // The first statement writes an empty memo, and the block after the cache update writes the
    // real text.
    if (oracleMemo) literal = vS("");
    auto update = [&](int id) {
        return "UPDATE syi_systemini SET SYI_KrzKorr=" + vS(userNameForDb()) +
               ",SYI_Standkorr=" + vD(Now()) + "," + column + "=" + literal +
               " WHERE SYI_ID=" + std::to_string(id);
    };

    auto cached = m_SL_SYI.find(key);
    int id = 0;
    std::string statement;
    // Memo writes and uncached keys query the row's id. A cached key with a plain value reuses the
    // id it holds.
    if (cached != m_SL_SYI.end() && !bMemo) {
        id = cached->second->m_iSYI_ID;
        statement = update(id);
    } else {
        std::string sql = settingSelect("SYI_ID", sGroup, sCode, iUserFilter);
        std::string error = sql.empty() ? ErrorText() : QueryOpen(sql);
        if (!error.empty()) {
            // Lookup errors of memo writes return without a dialog. They are still logged.
            if (!bMemo) ShowWarningText(error, kErrorTitle);
            return;
        }
        if (Eof()) {
            QueryClose();
            // A key from a failed max query would collide with an existing row.
            if (!TryGetMaxValue("syi_systemini", "SYI_ID", id)) {
                ShowWarningText(m_sErrorText, kErrorTitle);
                return;
            }
            // The new key is the current maximum plus one, e.g. max 41 gives 42.
            ++id;
            statement =
                "INSERT INTO syi_systemini (SYI_ID,SYI_ID_Perm,SYI_MA_ID,SYI_Group,"
                "SYI_Code," +
                column + ",SYI_Standkorr,SYI_KrzKorr) VALUES (" + std::to_string(id) + "," +
                vS(NewGuidText()) + "," + vI(iUserFilter) + "," + vS(sGroup) + "," + vS(sCode) +
                "," + literal + "," + vD(Now()) + "," + vS(userNameForDb()) + ")";
        } else {
            // The id is read before QueryClose, because field reads need the open result.
            id = gI("SYI_ID");
            QueryClose();
            statement = update(id);
        }
    }

    std::string error = Execute(statement);
    if (!error.empty()) {
        ShowWarningText(error, kErrorTitle);
        return;
    }
    // Only a value that reached the table is cached.
    auto& row = m_SL_SYI[key];
    // A new cache entry gets its key fields here. Of value and memo, only the one written below is
    // set; the other stays empty.
    if (!row) {
        row = std::make_unique<TSYI>();
        row->m_iSYI_ID = id;
        row->m_iSYI_MA_ID = iUserFilter;
        row->m_sSYI_Group = sGroup;
        row->m_sSYI_Code = sCode;
    }
    (bMemo ? row->m_sSYI_Memo : row->m_sSYI_Value) = sWert;

    if (oracleMemo) {
        std::string whole = vS(sWert);
        // When the quoted text exceeds 32000 characters, it is quoted again from the first 32000
        // raw characters. The block assigns it to a variable declared with up to 32767 characters.
        if (StrLength(whole) > 32000) whole = vS(StrLeft(sWert, 32000));
        std::string block = "DECLARE memo varchar2(32767):=" + whole + ";" +
                            " BEGIN UPDATE syi_systemini SET SYI_Memo=memo" +
                            " WHERE SYI_ID=" + vI(id) + ";" + " END;";
        // The cache already holds the full value even if this block fails. Its error gets a dialog
        // with its own title.
        std::string blockError = ExecuteScript(block);
        if (!blockError.empty()) ShowWarningText(blockError, "Fehler beim Datenbankzugriff:");
    }
}

void TSQX::SyiSetS(const std::string& sGroup, const std::string& sCode, const std::string& sWert,
                   int iUserFilter) {
    writeSetting(sGroup, sCode, sWert, iUserFilter, false);
}
void TSQX::SyiSetM(const std::string& sGroup, const std::string& sCode, const std::string& sWert,
                   int iUserFilter) {
    writeSetting(sGroup, sCode, sWert, iUserFilter, true);
}
// These typed setters store text that the matching SyiGet readers parse. SyiSetB stores vB's
// literal, so the stored text depends on the provider's boolean literal.
void TSQX::SyiSetI(const std::string& g, const std::string& c, int v, int u) {
    SyiSetS(g, c, std::to_string(v), u);
}
void TSQX::SyiSetR(const std::string& g, const std::string& c, double v, int u) {
    SyiSetS(g, c, FloatToText(false, v), u);
}
void TSQX::SyiSetB(const std::string& g, const std::string& c, bool v, int u) {
    SyiSetS(g, c, vB(v), u);
}
void TSQX::SyiSetD(const std::string& g, const std::string& c, TDateTime v, int u) {
    SyiSetS(g, c, DateToStamp(v), u);
}

// The next reads query the table again.
void TSQX::SyiClearCache() {
    m_SL_SYI.clear();
}

// --- action log and other services ------------------------------------------------------------

void TSQX::SylLog(const std::string& sAktion, const std::string& sMemo, const std::string& sTabelle,
                  int iId, bool bImmer) {
    // Nothing is written unless setting DB/LOGGING is nonzero or bImmer is set. Reading that
    // setting may itself query the table, and it is cached.
    if (TextToInt(SyiGetS("DB", "LOGGING", "0", 0), 0) == 0 && !bImmer) return;
    // The new key is max(SYL_ID) + 1. If the query fails, no row is written.
    if (!QueryOpen("SELECT max(SYL_ID) as maxy FROM syl_logging").empty()) return;
    int maxy = gI("maxy");
    QueryClose();
    std::vector<std::pair<std::string, std::string>> cols;
    cols.emplace_back("SYL_ID", vI(maxy + 1));
    // Texts are cut to their columns: a strict server refuses the whole row otherwise.
    if (!Trim(sAktion).empty()) cols.emplace_back("SYL_Aktion", vX(sAktion, 20));
    if (!sTabelle.empty()) cols.emplace_back("SYL_Tabelle", vX(sTabelle, 50));
    // Empty or zero inputs leave their columns out of the insert.
    if (iId != 0) cols.emplace_back("SYL_Record_ID", vI(iId));
    if (!sMemo.empty()) cols.emplace_back("SYL_Memo", vS(sMemo));
    cols.emplace_back("SYL_ClientProgramm", vX(programName(), 20));
    cols.emplace_back("SYL_ClientVersion", vX(programVersion(), 20));
    cols.emplace_back("SYL_Computer", vX(GetComputerNameText(), 50));
    cols.emplace_back("SYL_MacAdresse", vX(GetMacAddress(), 20));
    cols.emplace_back("SYL_Standkorr", vD(Now()));
    cols.emplace_back("SYL_KrzKorr", vX(userNameForDb(), 20));
    std::string names, values;
    // Names and values are joined in the same order. Pairs (A,1) and (B,'x') give A,B and 1,'x'.
    for (const auto& [n, v] : cols) {
        names += (names.empty() ? "" : ",") + n;
        values += (values.empty() ? "" : ",") + v;
    }
    // The error of Execute is logged by ReportError and not checked here.
    Execute("INSERT INTO syl_logging (" + names + ") VALUES (" + values + ")");
}

void TSQX::SylLogWert(const std::string& sAktion, const std::string& sTabelle, int iId,
                      const std::string& sVariable, const std::string& sWertAlt,
                      const std::string& sWertNeu, const std::string& sMemo) {
    int id = 0;
    if (!TryGetMaxValue("syl_logging", "SYL_ID", id)) return;  // no row with a guessed key
    ++id;
    std::vector<std::pair<std::string, std::string>> cols;
    cols.emplace_back("SYL_ID", vI(id));
    // Adds the column when its text is not blank or id is nonzero.
    auto optional = [&](const char* name, const std::string& text, const std::string& literal) {
        if (!Trim(text).empty() || id != 0) cols.emplace_back(name, literal);
    };
    optional("SYL_Aktion", sAktion, vX(sAktion, 20));
    optional("SYL_Tabelle", sTabelle, vX(sTabelle, 50));
    // The record id is always written, even 0, unlike in SylLog.
    cols.emplace_back("SYL_Record_ID", vI(iId));
    optional("SYL_Variable", sVariable, vX(sVariable, 50));
    optional("SYL_Wert_Alt", sWertAlt, vX(sWertAlt, 80));
    optional("SYL_Wert_Neu", sWertNeu, vX(sWertNeu, 80));
    optional("SYL_Memo", sMemo, vS(sMemo));
    cols.emplace_back("SYL_ClientProgramm", vX(programName(), 20));
    cols.emplace_back("SYL_Computer", vX(GetComputerNameText(), 50));
    cols.emplace_back("SYL_MacAdresse", vX(GetMacAddress(), 20));
    cols.emplace_back("SYL_ClientVersion", vX(programVersion(), 20));
    cols.emplace_back("SYL_Standkorr", vD(Now()));
    cols.emplace_back("SYL_KrzKorr", vX(userNameForDb(), 20));
    std::string names, values;
    for (const auto& [n, v] : cols) {
        names += (names.empty() ? "" : ",") + n;
        values += (values.empty() ? "" : ",") + v;
    }
    Execute("INSERT INTO syl_logging (" + names + ") VALUES (" + values + ")");
}

// Gives false on a query error or when no row exists. The returned value is read from
// PRW_IstAktuell.
bool TSQX::PrwIstAktuell(int iPrjId, int iSeitWievielTagen) {
    if (!QueryOpen("SELECT PRW_IstAktuell,PRW_Datum_Stichtag FROM PRW_Projektbewertungen "
                   "WHERE PRW_ID=" +
                   vI(iPrjId))
             .empty())
        return false;
    bool result = false;
    if (!Eof()) {
        result = gB("PRW_IstAktuell");
        if (result && iSeitWievielTagen > 0) {
            // trunc drops the time of day, so days counts whole calendar days. With the key date 3
            // days ago, a limit of 2 gives false, while a limit of 3 keeps true.
            double days = std::trunc(Now()) - std::trunc(gD("PRW_Datum_Stichtag"));
            if (days > iSeitWievielTagen) result = false;
        }
    }
    QueryClose();
    return result;
}

std::string TSQX::PrwSetInaktuell(int iPrjId, const std::string& sBereich) {
    // sBereich is spliced into column names: X gives PRW_X_Standkorr and PRW_X_KrzKorr. Returns
    // the error text of Execute.
    return Execute("UPDATE PRW_Projektbewertungen SET PRW_IstAktuell=" + vB(false) + ",PRW_" +
                   sBereich + "_Standkorr=" + vD(Now()) + ",PRW_" + sBereich +
                   "_KrzKorr=" + vS(userNameForDb()) + " WHERE PRW_ID=" + vI(iPrjId));
}

// Gives 0 both on failure and when the maximum really is 0.
int TSQX::GetMaxValue(const std::string& sTable, const std::string& sVar) {
    int maxy = 0;
    return TryGetMaxValue(sTable, sVar, maxy) ? maxy : 0;
}

// iMax is 0 on every failure path.
bool TSQX::TryGetMaxValue(const std::string& sTable, const std::string& sVar, int& iMax) {
    iMax = 0;
    if (!Init().empty()) return false;
    if (!QueryOpen("SELECT max(" + sVar + ") as maxy FROM " + sTable).empty()) return false;
    iMax = gI("maxy");
    // The field read's error is taken before QueryClose, whose own error would also land in
    // m_sErrorText.
    const bool ok = m_sErrorText.empty();
    QueryClose();
    return ok;
}

// Runs Init and then Fini, so afterwards no provider exists. If an instance was already
// initialised, Init returns empty without reconnecting, and the working provider is dropped too.
bool TSQX::TryConnection() {
    m_sErrorText.clear();
    m_sErrorText = Init();
    Fini();
    return m_sErrorText.empty();
}

// Copies connection values between the two logins; both must exist. The provider is not
// reinitialised, so the copied values only apply after Fini and Init.
void TSQX::CloneSQX(TSQX* p_oSQX) {
    if (!p_oSQX || !p_oSQX->m_oUserLogin || !m_oUserLogin) return;
    TUserLogin* from = p_oSQX->m_oUserLogin;
    m_oUserLogin->SetDbType(from->DbType());
    m_oUserLogin->SetDbServer(from->DbServer());
    m_oUserLogin->SetDbDatabase(from->DbDatabase());
    m_oUserLogin->SetDbDatabaseFile(from->DbDatabaseFile());
    m_oUserLogin->SetUser(from->User());
    m_oUserLogin->SetPassword(from->Password());
    m_oUserLogin->SetDataDir(from->DataDir());
    m_oUserLogin->SetDbDirekt(from->DbDirekt());
    m_oUserLogin->SetDbPort(from->DbPort());
    m_oUserLogin->SetDbSID(from->DbSID());
}

// A new non-null app is not handed to an existing provider. Init passes m_oApp only when it
// creates one.
void TSQX::SetAppConnection(TAppLog* p_oApp) {
    m_oApp = p_oApp;
    // A provider made before keeps its link otherwise; when unlinking it must not keep it.
    if (m_oSQY && !p_oApp) m_oSQY->SetApp(nullptr);
}

// Uses the app's formatting when linked, otherwise FormatAppLogLine.
std::string TSQX::LogFormat(const std::string& sText, const std::string& sUnit,
                            const std::string& sFunction) {
    if (m_oApp) return m_oApp->LogFormat(sText, sUnit, sFunction);
    return FormatAppLogLine(sText, sUnit, sFunction);
}

// The text is stored even without an app, which is how ReportError fills m_sErrorText.
void TSQX::LogError(const std::string& sText) {
    m_sErrorText = sText;
    if (m_oApp) m_oApp->LogError(sText, true);
}

// Without an app, debug and info messages are dropped.
void TSQX::LogDebugInfo(const std::string& sText) {
    if (m_oApp) m_oApp->LogDebugInfo(sText, true);
}

void TSQX::LogInfo(const std::string& sText) {
    if (m_oApp) m_oApp->LogInfo(sText, true);
}

}  // namespace vq
