#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "sql_driver.h"

struct st_mysql;

namespace sqldrv {

// Where a MariaDB or MySQL server is reached and as whom. A unix socket, when given, is used in
// place of host and port; port 0 is the client library's default (3306).
struct MariaDbSettings {
    std::string host;
    unsigned port = 0;
    std::string unixSocket;
    std::string database;
    std::string user;
    std::string password;
    // How long a connect may take in all: long enough for a server on another machine, short
    // enough that a wrong address or a silent network shows soon.
    std::chrono::milliseconds connectTimeout{10000};
    // How long a call may wait for the server to answer (or to take what is sent) before the
    // connection counts as lost: a network that went silent, a server that stopped.
    std::chrono::milliseconds readWriteTimeout{30000};
};

// The engine behind database type "MYSQL": a MariaDB or MySQL server reached through MariaDB
// Connector/C. The text travels as utf8mb4. Statements arrive in the server's own dialect and
// are passed on unchanged; the session keeps backslash escapes in literals switched on, since
// the dialect above doubles backslashes. Results are read whole and typed by the column types
// the server reports (DATETIME as local date-time, TINYINT(1) and BIT(1) as Boolean, VARCHAR(n)
// as string of n characters, TEXT kinds as memo); a zero date reads as Null.
//
// A connection the server has dropped (an idle time-out, a KILL, a restart, a broken network) is
// closed at the call that meets it, which says so through lastLoss(); the client library's own
// reconnect stays off, so that nothing runs outside a transaction the caller believes open. A
// network that goes silent closes nothing: a call that has no answer within the settings'
// readWriteTimeout counts as having met a dropped connection (a statement that went out may
// have run), and a connect gives up after connectTimeout. The server may still hold such a
// session, its statement waiting for a lock or arriving late; the next open() ends it (KILL)
// and waits until the server has let it go, before it answers.
//
// Each session waits for a lock no longer than two thirds of readWriteTimeout, so that a lock
// another session holds (a backup's, another planner's) ends the statement with the server's
// answer (lastLockFailure) while the connection stands, before the program would give up on it.
//
// The calls wait for the server through the client library's non-blocking interface, in a loop
// of our own that polls the connection's socket: the program hears of a wait (WaitNotice) at
// once for a connect, and for a call that has not answered after 300 ms, so that it can show
// the busy cursor and repaint its windows while nothing else runs.
//
// Errors are the server's or the client library's message texts (empty = success); nothing
// throws.
class MariaDbConnection : public Connection {
public:
    explicit MariaDbConnection(MariaDbSettings settings = {});
    ~MariaDbConnection() override;
    MariaDbConnection(const MariaDbConnection&) = delete;
    MariaDbConnection& operator=(const MariaDbConnection&) = delete;

    const MariaDbSettings& settings() const { return settings_; }
    // New connection data take effect with the next open(); a new readWriteTimeout with the
    // next call (and the session's lock waits with it).
    void setSettings(const MariaDbSettings& settings);

    std::string open() override;
    void close() override;
    bool connected() const override { return db_ != nullptr; }
    // One statement (a closing ";" allowed); the server refuses a second one.
    std::string execute(const std::string& sql) override;
    // The ";"-separated statements of the text in turn (";" inside literals, quoted names and
    // comments does not separate); stops at the first that fails.
    std::string executeScript(const std::string& sql) override;
    std::string query(const std::string& sql, ResultSet& out) override;
    // Base tables of the current database.
    std::string tableNames(std::vector<std::string>& out) override;
    std::string columns(const std::string& table, std::vector<Column>& out) override;
    // The primary key first (named "PRIMARY"), then the other indexes by name.
    std::string indexes(const std::string& table, std::vector<IndexDef>& out) override;
    // Transactions around row changes; a schema change commits by itself on this engine.
    std::string beginWrite() override;
    std::string commit() override;
    std::string rollback() override;
    // SET autocommit=0 and LOCK TABLES, as the server's manual has it for tables of mixed
    // engines; unlock() runs UNLOCK TABLES (which commits what is open) and SET autocommit=1.
    std::string beginLocked(const std::vector<TableLock>& tables) override;
    std::string unlock() override;
    // Asks the catalogue for the engines of the database's tables (InnoDB yes, MyISAM and Aria
    // no), once for all of them; the answers are kept for the connection.
    std::string transactional(const std::string& table, bool& yes) override;
    long long rowsAffected() const override { return rowsAffected_; }
    Loss lastLoss() const override { return lastLoss_; }
    bool lastTimedOut() const override { return timedOut_; }
    LockFailure lastLockFailure() const override { return lockFailure_; }
    // The server's number of the session; 0 while not connected.
    unsigned long threadId() const { return threadId_; }
    std::string ping() override;

    // Splits a script into its statements, without the separating ";" and surrounding blanks;
    // empty statements are left out.
    static std::vector<std::string> splitStatements(const std::string& script);

private:
    std::string run(const std::string& sql, ResultSet* out);
    std::string notOpen() const;
    // The error of the last call on the handle; a dropped connection is closed, and lastLoss_
    // says whether the statement can have run (bSent: it reached the client library's send).
    // A call that had no answer in time counts as one that met a dropped connection.
    std::string failure(bool bSent);

    // Ends the lost session lostThread_ on the server from the new session db and waits until
    // the server has let it go; the error text where that cannot be made sure.
    std::string endLostSession(st_mysql* db);

    MariaDbSettings settings_;
    st_mysql* db_ = nullptr;
    unsigned long threadId_ = 0;
    // When the server of the session started (seconds since 1970), as it said at the connect.
    long long serverStart_ = 0;
    // The session of a call that went out without an answer, which the server may still hold,
    // and when its server started.
    unsigned long lostThread_ = 0;
    long long lostStart_ = 0;
    LockFailure lockFailure_ = LockFailure::None;
    // The last call was ended for want of an answer within readWriteTimeout.
    bool timedOut_ = false;
    long long rowsAffected_ = -1;
    // transactional() by lower-case table name, while the connection stands.
    std::map<std::string, bool> transactional_;
    Loss lastLoss_ = Loss::None;
};

}  // namespace sqldrv
