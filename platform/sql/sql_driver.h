#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DbFailure.h"
#include "FieldType.h"
#include "Variant.h"

// The engine layer under the database providers: connect, run statements, read result sets
// (whole, or row by row as the cursor moves), and read the catalogue (tables, columns, indexes).
// One adapter per engine; the providers above hold the SQL dialect, the adapters only run what they
// are given (the SQLite adapter also translates the file-database dialect it stands in for).
//
// Errors are the engine's message texts; an empty text means success. Nothing throws.
namespace sqldrv {

struct Column {
    std::string name;
    vq::TFieldType type = vq::TFieldType::ftUnknown;
    int size = 0;  // declared length of text columns, else 0
};

struct IndexDef {
    std::string name;
    std::string columns;  // column names separated by ";"
    bool primary = false;
    bool unique = false;
};

// Where the rows of a streaming result come from: an engine that hands them over one at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Writes the next row's values into row[0] .. row[columns - 1]; false when there is none,
    // or when the engine failed to read it (error() then says why).
    virtual bool fetch(vq::Variant* row) = 0;
    // Why the rows ended early: the engine's message, empty when they simply came to an end.
    virtual std::string error() const { return {}; }
};

// A query result with a cursor. Values are typed and nullable (Null for database NULL); column
// lookup ignores letter case. Field writes change the in-memory rows.
//
// A result may stream: its rows then come from the engine as the cursor reaches them, and are
// kept from there on, so that First, Prior and Locate find them again. The record count, Last,
// Append and Delete read the rest first. Cursor, values and locate behave the same either way.
// A streaming result that is read once (see StreamingScope) lets go of the rows behind its cursor
// as it moves on, a block of rows at a time: First, Prior and Locate then reach only the rows
// still held (from the start of the current block on); row numbers and the record count still
// count every row.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(std::vector<Column> columns, std::vector<std::vector<vq::Variant>> rows);
    // A result whose rows come from the source as the cursor reaches them.
    // With readOnce the rows behind the cursor are let go as it moves on.
    static ResultSet Streaming(std::vector<Column> columns, std::unique_ptr<RowSource> source,
                               bool readOnce = false);
    ResultSet(ResultSet&&) = default;
    ResultSet& operator=(ResultSet&&) = default;
    // A copy holds all rows: a streaming result reads the rest first.
    ResultSet(const ResultSet& other);
    ResultSet& operator=(const ResultSet& other);

    const std::vector<Column>& columns() const { return columns_; }
    // Column index by name without regard to case; -1 when there is none.
    int findColumn(const std::string& name) const;

    int recordCount() const {
        fetchAll();
        return count_;
    }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // A streaming result whose engine failed to read a row ends there (as at its end) and keeps
    // the engine's message here; empty while every row read could be read.
    const std::string& error() const { return error_; }
    int recNo() const { return pos_; }  // 0-based current row, -1 when empty
    // The first row still held: 0, or in a result read once the start of the current block.
    int firstHeld() const { return held_; }

    void first();
    void last();
    void next();
    void prior();
    // Appends an empty row and makes it current.
    void append();
    // Removes the current row.
    void deleteRow();

    // The value in column col of the current row; Empty when there is no current row.
    vq::Variant value(int col) const;
    // The same without a copy; nullptr when there is no current row or no such column.
    const vq::Variant* cell(int col) const {
        if (pos_ < 0 || col < 0 || col >= static_cast<int>(columns_.size())) return nullptr;
        return &at(pos_, col);
    }
    // Writes the value into the current row; false when there is none.
    bool setValue(int col, const vq::Variant& v);

    // Moves to the first row whose columns equal the values (texts compared exactly);
    // false, cursor unchanged, when there is none.
    bool locate(const std::vector<int>& cols, const std::vector<vq::Variant>& values);

private:
    // True when row `index` is there, read from the source as far as needed.
    bool have(int index) const;
    void fetchAll() const;
    static constexpr int kBlockRows = 64;
    vq::Variant* rowAt(int row) const {
        return &blocks_[static_cast<std::size_t>(row / kBlockRows)]
                       [static_cast<std::size_t>(row % kBlockRows) * columns_.size()];
    }
    vq::Variant& at(int row, int col) const { return rowAt(row)[col]; }
    // Room for one more row, its values Null (or Empty, for a source to fill); its number.
    int addRow(bool nulls = true) const;
    // In a result read once: lets go of the blocks that lie wholly before the current row.
    void releaseBehind();

    std::vector<Column> columns_;
    // The rows read so far in blocks of kBlockRows rows, one value per column each (rows never
    // move while the result grows); the rest, if any, still with the source.
    mutable std::vector<std::unique_ptr<vq::Variant[]>> blocks_;
    // In a result read once, the last block let go of, for the next rows.
    mutable std::unique_ptr<vq::Variant[]> spare_;
    mutable int count_ = 0;
    mutable std::unique_ptr<RowSource> source_;
    mutable std::string error_;
    bool readOnce_ = false;
    int held_ = 0;  // rows before it are let go (a multiple of kBlockRows)
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
};

// While an object of this class lives (in this thread), queries of engines that can stream
// their rows (SQLite) may do so. A streaming result holds the database file's read lock until it
// is read to its end or closed, so only code that reads its result through at once and closes
// it opens queries under this scope; a result kept open for browsing is read whole.
//
// Rows::ReadOnce is for code that reads each row once, front to back, and never goes back: its
// results also let go of the rows behind the cursor, so that a long result holds a few rows at a
// time instead of all of them. The innermost scope decides.
class StreamingScope {
public:
    enum class Rows { Kept, ReadOnce };
    explicit StreamingScope(Rows rows = Rows::Kept) : previous_(readOnceFlag()) {
        ++depth();
        readOnceFlag() = rows == Rows::ReadOnce;
    }
    ~StreamingScope() {
        --depth();
        readOnceFlag() = previous_;
    }
    StreamingScope(const StreamingScope&) = delete;
    StreamingScope& operator=(const StreamingScope&) = delete;
    static bool active() { return depth() > 0; }
    static bool readOnce() { return active() && readOnceFlag(); }

private:
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
    static bool& readOnceFlag() {
        thread_local bool once = false;
        return once;
    }
    bool previous_;
};

// While an object of this class lives (in this thread), the results of engines that can tell
// (MariaDB, SQLite) carry, behind their own columns, one more column for each date or time
// column: its name followed by kStoredSuffix, holding the value exactly as the engine stored it
// (the server's text, or SQLite's text or number; Null for none). The typed value reads it as
// the program does: a zero date as Null, a date of day 0 as no date. Code that must name a row,
// or write it back, as it is stored (a change's conditions and undo) reads that column instead.
// Results under this scope are read whole.
class StoredFormScope {
public:
    static constexpr const char* kStoredSuffix = "#stored";
    StoredFormScope() { ++depth(); }
    ~StoredFormScope() { --depth(); }
    StoredFormScope(const StoredFormScope&) = delete;
    StoredFormScope& operator=(const StoredFormScope&) = delete;
    static bool active() { return depth() > 0; }

private:
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::string open() = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;
    // Runs a statement (or, for scripts, several) that returns no rows.
    virtual std::string execute(const std::string& sql) = 0;
    virtual std::string executeScript(const std::string& sql) { return execute(sql); }
    // Runs a query and reads all of its rows.
    virtual std::string query(const std::string& sql, ResultSet& out) = 0;
    // User tables (system tables left out).
    virtual std::string tableNames(std::vector<std::string>& out) = 0;
    // Columns of a table; an error when the table does not exist.
    virtual std::string columns(const std::string& table, std::vector<Column>& out) = 0;
    virtual std::string indexes(const std::string& table, std::vector<IndexDef>& out) = 0;

    // A transaction around several statements, schema changes (CREATE, ALTER, DROP) included.
    // An engine without one, or whose transactions cannot undo schema changes, answers with an
    // error text, and the caller goes on without.
    virtual std::string beginTransaction() { return kNoTransactions; }
    // A transaction around changes of rows only (no schema change runs inside it): also offered
    // by engines whose transactions cannot undo schema changes. Ended by commit or rollback.
    virtual std::string beginWrite() { return beginTransaction(); }
    virtual std::string commit() { return kNoTransactions; }
    // Undoes what ran since beginTransaction or beginWrite; nothing to undo is no error.
    virtual std::string rollback() { return kNoTransactions; }

    // A change over tables of which some have no transactions: the tables are locked for this
    // session (those written for writing, the others for reading), so that no other session
    // writes them, nor reads those written, until unlock(); the row changes of the tables that
    // have transactions form one transaction, ended by commit or rollback before unlock(). The
    // statements inside may name each locked table once only (no table twice in one statement).
    // An engine whose tables all have transactions has no use for it and answers an error.
    struct TableLock {
        std::string table;
        bool write = false;
    };
    virtual std::string beginLocked(const std::vector<TableLock>& tables) {
        (void)tables;
        return kNoTableLocks;
    }
    // Ends the locks of beginLocked (what the transaction left open is committed first).
    virtual std::string unlock() { return {}; }

    // Whether a rollback undoes the row changes of the table (yes). Engines whose tables all
    // have transactions answer yes at once; a server whose tables may be of an engine without
    // them (MariaDB's MyISAM) asks its catalogue. The engine's error for a table it cannot find.
    virtual std::string transactional(const std::string& table, bool& yes) {
        (void)table;
        yes = true;
        return {};
    }

    // The longest statement the engine takes in one call, in bytes; 0 where it sets no limit of
    // its own that a statement of this system can reach. A server asks once per session.
    virtual std::string statementLimit(std::size_t& bytes) {
        bytes = 0;
        return {};
    }

    // The rows the last statement run by execute inserted, deleted or matched (an UPDATE counts
    // the rows its condition found, changed or not); -1 when the engine cannot tell.
    virtual long long rowsAffected() const { return -1; }

    // A server can drop a connection (an idle time-out, a KILL, a restart, a broken network).
    // After a call that failed for that reason, lastLoss() says whether the statement cannot
    // have run (NotRun: it never reached the server) or may have run before the connection went
    // (MayHaveRun); the connection is closed then, an open transaction is gone, and open()
    // connects anew. None after a call that succeeded or failed for any other reason. After a
    // MayHaveRun, open() makes sure before it returns that nothing of the lost session still
    // runs on the server (a statement that a network delivers late, one waiting for a lock), so
    // that what is read afterwards stays as read.
    enum class Loss { None, NotRun, MayHaveRun };
    virtual Loss lastLoss() const { return Loss::None; }
    // The last call was given up for want of an answer in the connection's time (a network gone
    // silent, a server that stopped): asking again would wait as long.
    virtual bool lastTimedOut() const { return false; }
    // Asks the server whether the connection still stands, so that a write can be sent on a
    // connection known to be alive; a dropped one gives its error with lastLoss() NotRun.
    // Engines without a server answer at once.
    virtual std::string ping() { return {}; }

    // The kind of failure the last call met (open() included), from the engine's error number or
    // result code and the adapter's own checks; None after a call that succeeded. A failure the
    // adapter does not know is Refused. The kind alone tells whether the server ended the call
    // for a lock it could not get (a deadlock: the server rolled the transaction back and asks
    // for it to be run again; a lock wait that lasted too long) or because the account lacks a
    // right for it (Denied: to a table, the database, LOCK TABLES, KILL; a login the server
    // refused is LoginRefused).
    using Failure = vq::TDbFailure;
    virtual Failure lastFailure() const { return Failure::None; }

    static constexpr const char* kNoTransactions = "This engine has no transactions.";
    static constexpr const char* kNoTableLocks = "This engine has no table locks.";
};

}  // namespace sqldrv
