#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "DbFailure.h"
#include "TAppLog.h"
#include "sql_driver.h"

namespace vq {

// What the database component knows of a call that failed, kept in one place: the kind of its
// failure (sqldrv::Connection::lastFailure, or what the component itself met: NotReconnected
// where the connection went and could not be made again, a lost transaction), which chooses the
// sentence a planner reads (MeldungFuerFehler) and tells whether the server ended the call for a
// lock or for a right the account lacks; and whether the server may have run it after the
// connection went (sqldrv::Connection::Loss). Nothing after a call that succeeded.
struct TDbFehlschlag {
    using Loss = sqldrv::Connection::Loss;
    TDbFailure eArt = TDbFailure::None;
    Loss eVerlust = Loss::None;

    bool Verloren() const { return eVerlust != Loss::None; }
    // A lock another session held too long; a deadlock the server ended (it rolled the
    // transaction back and asks for it to be run again).
    bool Gesperrt() const { return eArt == TDbFailure::LockTimeout; }
    bool Deadlock() const { return eArt == TDbFailure::Deadlock; }
};

// The abstract database provider: the one interface through which the database component
// reaches a back end (connection, the single query cursor, field access, SQL literals, column
// type names, SQL fragments, catalogue access, logging). It holds the connection data and the
// working defaults a back end may keep. Every operation that can fail returns the error text of
// that call (an "APPLOG;" line, empty on success) and keeps it as ErrorText.
class TSQY {
public:
    explicit TSQY(TAppLog* oApp = nullptr);  // CreateWithApp
    virtual ~TSQY() = default;
    TSQY(const TSQY&) = delete;
    TSQY& operator=(const TSQY&) = delete;

    // Connection data and state.
    const std::string& User() const { return m_sUser; }
    void SetUser(const std::string& v) { m_sUser = v; }
    const std::string& Password() const { return m_sPassword; }
    void SetPassword(const std::string& v) { m_sPassword = v; }
    const std::string& DbType() const { return m_sDbType; }
    void SetDbType(const std::string& v) { m_sDbType = v; }
    int DbTypeCode() const;
    const std::string& DbServer() const { return m_sDbServer; }
    void SetDbServer(const std::string& v) { m_sDbServer = v; }
    const std::string& DbDatabase() const { return m_sDbDataBase; }
    void SetDbDatabase(const std::string& v) { m_sDbDataBase = v; }
    const std::string& DbDatabaseFile() const { return m_sDbDataBaseFile; }
    void SetDbDatabaseFile(const std::string& v) { m_sDbDataBaseFile = v; }
    const std::string& Provider() const { return m_sProvider; }
    void SetProvider(const std::string& v) { m_sProvider = v; }
    const std::string& ErrorText() const { return m_sErrorText; }
    void SetErrorText(const std::string& v) { m_sErrorText = v; }
    bool Located() const { return m_bLocated; }
    void SetLocated(bool v) { m_bLocated = v; }
    const std::string& DbSID() const { return m_sSID; }
    void SetDbSID(const std::string& v) { m_sSID = v; }
    int DbPort() const { return m_iPort; }
    void SetDbPort(int v) { m_iPort = v; }
    bool DbDirekt() const { return m_bDirekt; }
    void SetDbDirekt(bool v) { m_bDirekt = v; }
    TAppLog* App() const { return m_oApp; }
    void SetApp(TAppLog* app) { m_oApp = app; }

    virtual std::string Version() = 0;
    virtual sqldrv::Connection* Connection() = 0;
    virtual sqldrv::ResultSet* Query() = 0;
    virtual std::string ConnectionString() = 0;
    virtual bool Connected() = 0;
    virtual int RecordCount() { return 0; }
    // End of rows ("EOF"; the C library owns that name as a macro).
    virtual bool Eof() { return true; }
    virtual bool BOF() { return true; }
    virtual bool Empty() { return true; }
    virtual bool Modified() { return false; }
    virtual std::string SQL() = 0;
    virtual sqldrv::ResultSet* DataSet() = 0;

    virtual std::string ReportError(const std::string& sText, const std::string& sFunction);

    virtual std::string DatabaseInit() = 0;
    virtual std::string DatabaseFini() = 0;
    virtual std::string Execute(const std::string& p_sSQL) = 0;
    virtual std::string ExecuteScript(const std::string& p_sSQL) = 0;
    virtual std::string Truncate(const std::string& Tablename) = 0;
    virtual std::string QueryOpen(const std::string& p_sSQL) = 0;
    virtual std::string QueryClose() = 0;
    virtual std::string QueryActivate(const std::string& p_sSQL) = 0;
    virtual std::string QueryDeActivate() = 0;
    virtual std::string EnableControls() = 0;
    virtual std::string DisableControls() = 0;
    virtual std::string ConnectionLink(sqldrv::Connection* oConnection) = 0;
    virtual std::string ConnectionUnLink() = 0;
    virtual std::string QueryLink(sqldrv::ResultSet* oQuery) = 0;
    virtual std::string QueryUnLink() = 0;
    virtual std::string First() = 0;
    virtual std::string Last() = 0;
    virtual std::string Next() = 0;
    virtual std::string Prev() = 0;
    virtual std::string Append() = 0;
    virtual std::string Edit() = 0;
    virtual std::string Post() = 0;
    virtual std::string Delete() = 0;
    virtual std::string ApplyUpdates() { return {}; }
    virtual bool LocateI(const std::string& sFeld, int iWert) = 0;
    virtual bool LocateS(const std::string& sFeld, const std::string& sWert) = 0;
    virtual bool LocateX(const std::string& sFeld, const std::string& sWert) = 0;

    // A transaction around the row changes that follow (no schema change runs inside it),
    // ended by TransactionCommit or TransactionRollback. bStarted tells whether one was started:
    // a back end without transactions answers success with bStarted false, and each statement
    // then stands on its own. Each returns the error text of the call.
    virtual std::string TransactionStart(bool& bStarted) {
        bStarted = false;
        return {};
    }
    virtual std::string TransactionCommit() { return {}; }
    virtual std::string TransactionRollback() { return {}; }
    bool InTransaction() const { return m_bInTransaction; }
    // The rows the last Execute inserted, deleted or matched; -1 when the back end cannot tell.
    virtual long long RowsAffected() { return -1; }
    // Whether a rollback undoes the row changes of a table (bJa); a server's table of an engine
    // without transactions keeps every change at once. The error text of the question.
    virtual std::string TableTransactional(const std::string&, bool& bJa) {
        bJa = true;
        return {};
    }
    // A change over tables of which some have no transactions: the tables are locked for this
    // session until TransactionUnlock (sqldrv::Connection::beginLocked), and the row changes of
    // the others form a transaction, ended by TransactionCommit or TransactionRollback. A back
    // end whose tables all have transactions answers an error.
    virtual std::string TransactionStartLocked(const std::vector<sqldrv::Connection::TableLock>&) {
        return sqldrv::Connection::kNoTableLocks;
    }
    virtual std::string TransactionUnlock() { return {}; }
    // The longest statement the database takes in one call, in bytes (0: no limit a statement
    // of this system reaches). The error text of the question.
    virtual std::string StatementLimit(std::size_t& iBytes) {
        iBytes = 0;
        return {};
    }
    // What became of the last call (TDbFehlschlag); nothing after a call that succeeded.
    virtual TDbFehlschlag Fehlschlag() const { return {}; }
    // A query whose one row's column "sperre" is 1 once this session holds the lock of the name
    // (waiting for it a while), and the query that lets it go; empty where the back end has no
    // such locks (its transactions keep programs apart, or nothing does).
    virtual std::string fSperreHolen(const std::string&) { return {}; }
    virtual std::string fSperreFrei(const std::string&) { return {}; }
    // What follows a query so that it reads the rows as they are committed now and keeps other
    // sessions from changing them until the transaction ends; empty where the engine's
    // transaction keeps every other writer out anyway (the database file).
    virtual std::string fLockingRead() { return {}; }
    // The tables among sTables (any letter case) whose text columns are stored in a character
    // set other than the one the programs speak (utf8mb4), as ("table", "character set"); empty
    // where the back end stores every text as it is given.
    virtual std::string TableCharsets(const std::vector<std::string>& sTables,
                                      std::vector<std::pair<std::string, std::string>>& out) {
        (void)sTables;
        out.clear();
        return {};
    }

    // Catalogue: tables, the columns and indexes of one table.
    virtual void TableInit() {}
    virtual void TableFini() {}
    virtual int TableCount() { return 0; }
    virtual std::string TableName(int) { return {}; }
    virtual void FieldInit(const std::string&) {}
    virtual void FieldFini() {}
    virtual int FieldCount() { return 0; }
    virtual std::string FieldName(int) { return {}; }
    virtual std::string FieldDef(int) { return {}; }
    virtual const sqldrv::Column* Field(const std::string&) { return nullptr; }
    virtual void IndexInit(const std::string&) {}
    virtual void IndexFini() {}
    virtual int IndexCount() { return 0; }
    virtual std::string IndexText(int) { return {}; }
    virtual std::string IndexInfo(int) { return {}; }
    virtual std::string IndexCreate(const std::string&) { return {}; }

    // Column type names.
    virtual std::string tS_Length(int iLen);
    virtual std::string tS() { return "VARTEXT"; }
    virtual std::string tI() { return "INTEGER"; }
    virtual std::string tR() { return "DOUBLE"; }
    virtual std::string tD() { return "DATETIME"; }
    virtual std::string tB() { return "BIT"; }
    virtual std::string tM() { return "LONGTEXT"; }

    // Column reads of the current row; the second argument is the value for NULL or failure.
    virtual std::string gS(const std::string&, const std::string&) { return {}; }
    virtual int gI(const std::string&, int) { return 0; }
    virtual bool gB(const std::string&, bool) { return false; }
    virtual double gR(const std::string&, double) { return 0; }
    virtual TDateTime gD(const std::string&, TDateTime) { return 0; }
    virtual std::string gZ(const std::string&, const std::string&) { return {}; }
    // Column writes of the current row; the error text of the call.
    virtual std::string sS(const std::string&, const std::string&) { return {}; }
    virtual std::string sI(const std::string&, int) { return {}; }
    virtual std::string sB(const std::string&, bool) { return {}; }
    virtual std::string sR(const std::string&, double) { return {}; }
    virtual std::string sD(const std::string&, TDateTime) { return {}; }
    virtual std::string sZ(const std::string&, const std::string&) { return {}; }

    // SQL literals.
    virtual std::string vS(const std::string& sWert);
    std::string vX(const std::string& sWert, int MaxLen);
    virtual std::string vI(long long iWert);
    virtual std::string vB(bool bWert);
    virtual std::string vR(double rWert);
    virtual std::string vD(TDateTime dWert);
    virtual std::string vZ(const std::string& zWert) { return zWert; }

    // SQL fragments.
    virtual std::string fWhereIn(const std::string& sFilter, int iMax, const std::string& sVar);
    virtual std::string fUpperWithParam(const std::string& VarName);
    virtual std::string fUpper() { return "UPPER"; }
    virtual std::string fIsNullWithParam(const std::string& VarName);
    // A condition that holds when the text column holds exactly sWert: letter case and trailing
    // blanks count, and a column without value (NULL) counts as the empty text. For writes that
    // must find a row as the user saw it, whatever the engine's text comparison ignores.
    virtual std::string fTextGleich(const std::string& VarName, const std::string& sWert);
    // Rows of literals as a table of their own for a join, named sAlias, with the columns
    // sSpalten (each row one literal per column): one statement gives each of thousands of rows
    // its own values, each row found by the join (a CASE would try every value on every row).
    // Base: "(SELECT .. AS c1, .. AS c2 UNION ALL SELECT .., .. ...) AS sAlias", read by MySQL
    // and the file database's dialect alike.
    virtual std::string fZeilen(const std::string& sAlias, const std::vector<std::string>& sSpalten,
                                const std::vector<std::vector<std::string>>& zeilen);
    // The most rows fZeilen may hold in one statement; 0: as many as the statement's length
    // allows (StatementLimit).
    virtual std::size_t fZeilenHoechstens() { return 0; }
    // The UPDATE that sets sSet (columns of sTable, unqualified) on the rows of sTable that the
    // join with sMit (a table, or fZeilen) on sOn finds, where sWhere holds (empty: all of
    // them). Base: "UPDATE sTable INNER JOIN sMit ON sOn SET sSet WHERE sWhere", read by MySQL
    // and the file database's dialect alike.
    virtual std::string fUpdateMit(const std::string& sTable, const std::string& sMit,
                                   const std::string& sOn, const std::string& sSet,
                                   const std::string& sWhere);
    virtual std::string fCreateTableEnd() { return ")"; }
    std::string fCreateTableStatement(const std::string& sParams);
    virtual std::string fBooleanQuery(const std::string& VarName);
    virtual std::string fConCat(const std::string& s1, const std::string& s2,
                                const std::string& s3 = "", const std::string& s4 = "",
                                const std::string& s5 = "", const std::string& s6 = "");
    virtual std::string fMemoUpdateStatement(const std::string& sVarName, const std::string& sMemo,
                                             const std::string& sTableName,
                                             const std::string& sIdVarName, long long iId);

    std::string LogFormat(const std::string& sText, const std::string& sUnit,
                          const std::string& sFunction);
    void LogError(const std::string& sText);
    void LogDebugInfo(const std::string& sText);
    void LogInfo(const std::string& sText);

protected:
    // The unit that declares the provider class: the module field of its error lines.
    virtual std::string UnitName() const = 0;
    void SetInTransaction(bool b) { m_bInTransaction = b; }

private:
    std::string m_sDbType;
    std::string m_sDbServer;
    std::string m_sDbDataBase;
    std::string m_sDbDataBaseFile;
    std::string m_sUser;
    std::string m_sPassword;
    std::string m_sProvider;
    std::string m_sErrorText;
    bool m_bLocated = false;
    bool m_bInTransaction = false;
    std::string m_sSID;
    int m_iPort = 0;
    bool m_bDirekt = false;
    TAppLog* m_oApp = nullptr;
};

}  // namespace vq
