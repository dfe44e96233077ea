#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dede_VQ_SQX.h"

namespace vq {

// What every back end of the database component shares: one connection (made by the back end,
// or handed in), one query that is the only cursor, the guard every cursor and field operation
// runs first ("Pointer nicht gesetzt."), field reads and writes on the current row, locate, the
// table and column name lists of the catalogue and the index repair of IndexCreate.
//
// A back end derives from it and supplies its connection (CreateConnection), its SQL dialect
// (the literal, type-name and fragment operations of TSQY), the form of its statement errors
// (StatementError) and, where they differ from the connection's own catalogue (the table, its
// columns and indexes as the engine reports them), its catalogue reads. Failures become
// application-log lines with the back end's unit and "<class>.<operation>" as function, kept as
// ErrorText and returned.
//
// Rows changed with Append, the field writes and Delete are kept with their original values, so
// that a back end that writes cached changes (ApplyCachedUpdates) knows what to write.
class TSQY_Common : public TSQY {
public:
    using ConnectionFactory = std::function<std::unique_ptr<sqldrv::Connection>()>;

    ~TSQY_Common() override;

    // Connections from the factory in place of the back end's own (CreateConnection), for
    // example a recording engine in tests; an empty factory restores the back end's own.
    void SetConnectionFactory(ConnectionFactory factory) { m_Factory = std::move(factory); }

    std::string Version() override { return "1"; }
    sqldrv::Connection* Connection() override { return m_Connection; }
    sqldrv::ResultSet* Query() override;
    // The connection string of the file-database driver, built from DbDatabaseFile.
    std::string ConnectionString() override;
    bool Connected() override;
    int RecordCount() override;
    bool Eof() override;
    bool BOF() override;
    bool Empty() override;
    bool Modified() override { return false; }
    std::string SQL() override;
    sqldrv::ResultSet* DataSet() override { return Query(); }

    // Connects once and sets up the session (SessionSetUp); a second call after a failed
    // connect does nothing.
    std::string DatabaseInit() override;
    std::string DatabaseFini() override;
    std::string Execute(const std::string& p_sSQL) override;
    std::string ExecuteScript(const std::string& p_sSQL) override;
    std::string QueryOpen(const std::string& p_sSQL) override;
    std::string QueryClose() override;
    // Runs p_sSQL into the query handed to QueryLink and makes it the cursor.
    std::string QueryActivate(const std::string& p_sSQL) override;
    // Closes the cursor; a linked query stops being the cursor.
    std::string QueryDeActivate() override;
    std::string EnableControls() override;
    std::string DisableControls() override;
    // Takes a connection made elsewhere, connects it when it is not yet connected and sets up
    // the session.
    std::string ConnectionLink(sqldrv::Connection* oConnection) override;
    std::string ConnectionUnLink() override;
    std::string QueryLink(sqldrv::ResultSet*) override { return {}; }
    std::string QueryUnLink() override { return {}; }
    std::string First() override;
    std::string Last() override;
    std::string Next() override;
    std::string Prev() override;
    std::string Append() override;
    std::string Edit() override;
    std::string Post() override;
    std::string Delete() override;
    std::string ApplyUpdates() override;
    bool LocateI(const std::string& sFeld, int iWert) override;
    bool LocateS(const std::string& sFeld, const std::string& sWert) override;
    bool LocateX(const std::string& sFeld, const std::string& sWert) override;

    // Transactions of the connection (beginWrite, commit, rollback); a connection without them
    // leaves each statement on its own. Closing the connection ends an open transaction.
    std::string TransactionStart(bool& bStarted) override;
    std::string TransactionCommit() override;
    std::string TransactionRollback() override;
    long long RowsAffected() override;
    // Asks the connection (sqldrv::Connection::transactional); reported like a read.
    std::string TableTransactional(const std::string& sTable, bool& bJa) override;
    std::string StatementLimit(std::size_t& iBytes) override;
    // The locks and transaction of sqldrv::Connection::beginLocked. While they stand, a
    // connection the server dropped is not made anew within the change: the locks went with it.
    std::string TransactionStartLocked(
        const std::vector<sqldrv::Connection::TableLock>& tables) override;
    std::string TransactionUnlock() override;
    TDbFehlschlag Fehlschlag() const override { return m_Fehlschlag; }

    void TableInit() override;
    void TableFini() override;
    int TableCount() override;
    std::string TableName(int Index) override;
    int FieldCount() override;
    std::string FieldName(int Index) override;
    // The catalogue table: columns and indexes of one table as the connection reports them.
    // A missing table leaves it closed; the failure is reported as the call's error.
    void FieldInit(const std::string& sName) override;
    void FieldFini() override;
    std::string FieldDef(int Index) override;
    const sqldrv::Column* Field(const std::string& sName) override;
    void IndexInit(const std::string& sName) override;
    void IndexFini() override;
    int IndexCount() override;
    std::string IndexText(int Index) override;
    std::string IndexInfo(int Index) override;
    // Makes the open catalogue table carry the index described by an index information text.
    std::string IndexCreate(const std::string& sIndexDef) override;

    std::string gS(const std::string& Variable, const std::string& sWert) override;
    int gI(const std::string& Variable, int iWert) override;
    bool gB(const std::string& Variable, bool bWert) override;
    double gR(const std::string& Variable, double rWert) override;
    TDateTime gD(const std::string& Variable, TDateTime dWert) override;
    std::string gZ(const std::string& Variable, const std::string& zWert) override;
    std::string sS(const std::string& Variable, const std::string& sWert) override;
    std::string sI(const std::string& Variable, int iWert) override;
    std::string sB(const std::string& Variable, bool bWert) override;
    std::string sR(const std::string& Variable, double rWert) override;
    std::string sD(const std::string& Variable, TDateTime dWert) override;
    std::string sZ(const std::string& Variable, const std::string& zWert) override;

    // Boolean access of a column of the current row.
    bool bGetFieldValue(const std::string& Field);
    std::string bSetFieldValue(const std::string& Field, bool bValue);

protected:
    // sClassName names the back end in the function field of its error lines.
    TSQY_Common(TAppLog* oApp, std::string sClassName);

    // A new, not yet opened connection with the back end's connection data.
    virtual std::unique_ptr<sqldrv::Connection> CreateConnection() = 0;
    // Why the connection data cannot be used, checked before connecting; empty when they can.
    virtual std::string CheckConnectionData() { return {}; }
    // What the session needs right after connecting (a date format, for example); the error
    // text, empty on success. A failure leaves the provider unconnected.
    virtual std::string SessionSetUp() { return {}; }
    // The error text of a failed statement.
    virtual std::string StatementError(const std::string& sMessage, const std::string& sSQL);
    // The statement that drops an index of a table (IndexCreate).
    virtual std::string DropIndexStatement(const std::string& sIndex, const std::string& sTable);
    // True while a catalogue table is open (IndexCreate works only then).
    virtual bool CatalogueOpen() { return m_Catalogue != nullptr; }
    // Reads the index list of the open catalogue table again after IndexCreate changed it.
    virtual void CatalogueIndexesChanged() { LoadCatalogueIndexes(); }

    // "<class>.<operation>", the function field of the error lines.
    std::string Fn(const std::string& sOperation) const { return m_sClassName + "." + sOperation; }
    // The guard: "Pointer nicht gesetzt." when there is no query; reported, and returned.
    virtual std::string Guard(const std::string& sOperation);
    // The query as it stands (nullptr before DatabaseInit); no guard.
    sqldrv::ResultSet* Cursor() const;
    bool QueryIsOpen() const;
    // The SQL text of the query.
    const std::string& QuerySQL() const { return m_sQuerySQL; }
    // Runs a query into a result set of its own, leaving the cursor alone; the engine's error.
    std::string ReadCatalogue(const std::string& sSQL, sqldrv::ResultSet& out);
    // A new, empty query object as the cursor, in place of the old one.
    void NewQuery();
    // No query object: the guard fails until the next NewQuery.
    void FreeQuery();
    // Runs p_sSQL into the query object (which must exist) and opens the cursor on its rows;
    // the engine's error text, not reported.
    std::string RunQuery(const std::string& p_sSQL);

    // The current row's column as text, sWert for Null or failure. A failure is reported, with
    // " bei Feld:" and the column name when bWithField.
    std::string ReadText(const std::string& Variable, const std::string& sWert, bool bWithField,
                         const std::string& sOperation);
    // The current row's column as value; an error text when there is none.
    std::string ReadValue(const std::string& Variable, Variant& out);
    // Writes the current row's column; a failure is reported with " bei Feld:" and the column
    // name when bWithField.
    std::string WriteValue(const std::string& Variable, const Variant& v,
                           const std::string& sOperation, bool bWithField = true);
    // Writes the cached changes of the query to its table (the first after FROM) with the
    // dialect's literals: deleted rows, changed rows and appended rows, each as one statement,
    // rows found by the primary key (or, without it in the query, by all values read). Written
    // changes leave the cache; the first failing statement stops, and the rest stays cached.
    std::string ApplyCachedUpdates(const std::string& sOperation);
    // Takes a connection made elsewhere (not owned) in place of the current one.
    void UseConnection(sqldrv::Connection* oConnection);

    // What a call does to the database, which decides whether it may run again on a new
    // connection after the server dropped the old one (sqldrv::Connection::Loss).
    enum class Zugriff {
        Lesen,      // reads only: runs again
        Schreiben,  // changes data: runs again only when it cannot have run
        Steuerung,  // starts a transaction: runs again
    };
    // Runs fCall (a call on the connection; the engine's error text) with the connection that
    // the server may have dropped since the last call (or that had no answer in time). Outside
    // a transaction a dropped connection is made anew, before the call when an earlier call
    // left it dropped, and after the call that met the drop, which then runs once more where
    // that is safe; a write that may have run is not run again. A write is preceded by a ping,
    // so that a drop while idle is found before anything is sent. Inside a transaction the drop
    // fails the call and every later one until the transaction ends: the server has discarded
    // what it did. A session that may still hold something on the server (its transaction, its
    // table locks, a write that went out without an answer) is ended at once, by connecting
    // anew, also after a call that had no answer in time: what comes after the failure then
    // sees the database as the lost session left it. Within a TWiederverbindenEinmal scope a
    // connection that could not be made again is not tried again, and a lock waited for in vain
    // is not waited for again, except by the calls of a change under its own table locks (its
    // undo), which meet no other session's lock on them. The engine's text of such a failure
    // says so in a closing remark; the caller reports it.
    std::string MitVerbindung(Zugriff eZugriff, const std::function<std::string()>& fCall);
    void SetLinkedQuery(sqldrv::ResultSet* oQuery) { m_LinkedQuery = oQuery; }
    // Sets what became of the last call back after calls that looked into its failure.
    void MerkeFehler(const TDbFehlschlag& fehlschlag) { m_Fehlschlag = fehlschlag; }

    std::unique_ptr<std::vector<std::string>> m_SLTables;
    std::unique_ptr<std::vector<std::string>> m_SLFields;

private:
    struct CatalogueTable {
        std::string name;
        std::vector<sqldrv::Column> columns;
        std::vector<sqldrv::IndexDef> indexes;
    };

    void LoadCatalogueIndexes();
    std::string CursorStep(const std::string& sOperation, void (sqldrv::ResultSet::*step)());
    std::string EndTransaction(bool bCommit);
    // Connects the dropped connection anew and sets up its session; the error text.
    std::string Wiederverbinden();
    // The connection went at a call: what is to be known of it, and the lost session ended on
    // the server at once where it may still hold something (bHaelt).
    void Verloren(const std::string& sError, bool bHaelt);
    // The calls belong to the session as it is: a transaction or table locks are open.
    bool AnSitzungGebunden() const { return InTransaction() || m_bGesperrt; }
    // Keeps what the connection says of the call that just failed.
    void MerkeAbbruch();
    // The closing remark of a failure at a drop inside the open transaction.
    std::string ImTransaktion() const;
    // Its kind.
    TDbFailure ImTransaktionArt() const;
    std::string Literal(const Variant& v);
    void ResetCache();
    void RememberOriginal();
    std::vector<int>& RowOrigins();

    std::string m_sClassName;
    ConnectionFactory m_Factory;
    std::unique_ptr<sqldrv::Connection> m_ownConnection;
    sqldrv::Connection* m_Connection = nullptr;
    bool m_bConnectionCreated = false;
    // The server dropped the connection; it is made anew before the next call.
    bool m_bVerbindungVerloren = false;
    // The session of the open transaction or table locks went with the connection: every call
    // fails until the transaction and the locks are ended.
    bool m_bSitzungVerloren = false;
    // The message of the drop that ended the open transaction.
    std::string m_sVerlust;
    // Tables are locked for the session (TransactionStartLocked) until TransactionUnlock.
    bool m_bGesperrt = false;
    // What became of the last call.
    TDbFehlschlag m_Fehlschlag;
    // A write of the open transaction has run: what the server cannot undo may stand.
    bool m_bGeschrieben = false;
    std::unique_ptr<sqldrv::ResultSet> m_Query;
    bool m_bQueryOpen = false;
    std::string m_sQuerySQL;
    sqldrv::ResultSet* m_LinkedQuery = nullptr;
    bool m_bLinkedActive = false;

    // The cache of changes: for each row of the query the number of the row it was read as
    // (-1 for an appended row), the original values of changed rows, and the deleted rows.
    std::vector<int> m_RowOrigin;
    bool m_bRowOrigins = false;  // m_RowOrigin set up (see RowOrigins)
    std::map<int, std::vector<Variant>> m_Originals;
    std::vector<int> m_Deleted;
    int m_iNextOrigin = 0;

    // The table opened for catalogue reads (FieldInit).
    std::unique_ptr<CatalogueTable> m_Catalogue;
};

// The providers that read a table's columns and indexes from the server's data dictionary
// (MySQL, Oracle) keep them as the ready catalogue text lines: FieldInit and IndexInit fill
// m_SLFieldx ("~name~letter~size~") and m_SLIndex ("~kind~table~index~columns~"); the rest of
// the catalogue reads those lines.
class TSQY_Dictionary : public TSQY_Common {
public:
    void FieldFini() override;
    std::string FieldDef(int Index) override;
    const sqldrv::Column* Field(const std::string&) override { return nullptr; }
    void IndexFini() override;
    int IndexCount() override;
    std::string IndexText(int) override { return {}; }
    std::string IndexInfo(int Index) override;

protected:
    using TSQY_Common::TSQY_Common;
    bool CatalogueOpen() override { return m_SLIndex != nullptr; }
    void CatalogueIndexesChanged() override { IndexInit(m_sTable); }

    std::string m_sTable;
    std::unique_ptr<std::vector<std::string>> m_SLFieldx;
    std::unique_ptr<std::vector<std::string>> m_SLIndex;
};

}  // namespace vq
