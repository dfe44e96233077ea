#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sql_driver.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqldrv {

// The engine behind database type "ADOMDB": a SQLite database file standing in for the Access
// file. Statements arrive in the Jet dialect and pass through translateJetSql (jet_sql.h) before
// SQLite sees them. Text columns compare and sort without regard to letter case (collation
// JETTEXT), UPPER/UCASE, LOWER/LCASE and LIKE know umlauts, and result columns are typed by their
// declared type (DATETIME as date-time, BIT as Boolean, TEXT(n) as string of n characters).
//
// Long query results may stream (where a StreamingScope allows it): a query reads its first 256
// rows when it opens, the rest from the file as the cursor reaches them. Such a result holds the
// file's read lock (writers of other programs wait for it) until it has read its last row or is
// closed; before this connection writes, ends a transaction or closes, every such result reads its
// remaining rows into memory, so results never see later changes.
//
// The file must exist: open() never creates a database; a folder, a file that is no database
// file and one that is shorter than its header says (cut off) are refused by open(). Several
// programs may use the file at once; a locked file is waited for up to 5 seconds, during which
// the program hears of the wait (WaitNotice: Begin, Step every 20 ms, End). A statement on a
// connection that is waiting is refused ("database is locked"). Errors are SQLite's message
// texts (empty = success); nothing throws.
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Makes a new, empty database file; an error when the file exists already or cannot be made.
    static std::string createDatabaseFile(const std::string& path);

    const std::string& file() const { return file_; }

    std::string open() override;
    void close() override;
    bool connected() const override { return db_ != nullptr; }
    // One statement (a closing ";" allowed); text after it is refused, as the file database does.
    std::string execute(const std::string& sql) override;
    // Every statement of the text in turn; stops at the first that fails.
    std::string executeScript(const std::string& sql) override;
    std::string query(const std::string& sql, ResultSet& out) override;
    std::string tableNames(std::vector<std::string>& out) override;
    std::string columns(const std::string& table, std::vector<Column>& out) override;
    // The primary key comes first, named "PrimaryKey"; then the other indexes, oldest first.
    std::string indexes(const std::string& table, std::vector<IndexDef>& out) override;
    // SQLite undoes schema changes too. The write lock is taken at once, so that a transaction
    // never fails half-way because another program began writing first.
    std::string beginTransaction() override;
    std::string commit() override;
    std::string rollback() override;
    long long rowsAffected() const override { return rowsAffected_; }
    // By the engine's result code, and the connection's own checks of the file (moved away,
    // made unwritable while open, an unfinished change whose folder or journal cannot be
    // written, a folder, a missing or damaged file).
    Failure lastFailure() const override { return failure_; }

    struct Streams;

private:
    std::string run(const std::string& sql, bool script, ResultSet* out);
    std::string openRows(sqlite3_stmt*& st, ResultSet& out);
    // Runs a public call and keeps the kind of its failure.
    std::string told(const std::function<std::string()>& fCall);
    // The same for a call on the open file: refused while the connection is closed, or while it
    // waits for another program's lock; marked as a call into the engine meanwhile.
    std::string onOpenEngine(const std::function<std::string()>& fCall);

    std::string file_;
    long long rowsAffected_ = -1;
    sqlite3* db_ = nullptr;
    std::shared_ptr<Streams> streams_;
    Failure failure_ = Failure::None;
};

}  // namespace sqldrv
