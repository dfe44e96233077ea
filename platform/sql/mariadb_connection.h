#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sql_driver.h"

struct st_mysql;

namespace sqldrv {

// What the connection needs to know of the server it talks to, read from the greeting: MariaDB
// or MySQL, and which version. The statements that differ between them are chosen here.
struct ServerDialect {
    bool mariaDb = true;
    // major * 10000 + minor * 100 + patch, as the client library reports it.
    unsigned long version = 0;

    static ServerDialect of(const std::string& serverInfo, unsigned long version);
    // The server ends a session that sits idle inside an open transaction after a time of the
    // session's own (MariaDB from 10.3 on). Elsewhere the session's general idle time-out is
    // lowered while a change runs.
    bool idleTransactionTimeout() const { return mariaDb && version >= 100300; }
    // One row: when the server started (seconds since 1970, by the server's clock) and the
    // session's idle time-out in seconds. MySQL from 5.7.6 on keeps its status variables in
    // performance_schema only and refuses the older table.
    std::string startQuery() const;
};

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
    // The server's kind where it is known better than its greeting tells (a test that speaks to
    // a MariaDB server in the ways of a MySQL server); empty: from the greeting.
    std::optional<ServerDialect> dialect;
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
// Of the whole seconds of readWriteTimeout, less one, each session waits for a lock two thirds
// (19 s of 30 s), so that a lock another session holds (a backup's, another planner's) ends the
// statement with the server's answer (a LockTimeout failure) while the connection stands, before
// the program would give up on it. A session that sits idle for the remaining third (10 s) in the
// middle of a transaction or with tables locked is ended by the server (its idle-transaction
// time-out, or the session's idle time-out lowered for the time): a program that vanished, or
// whose network went silent, holds nobody out, and a statement that went out into the silence,
// waited for a lock and was then refused, ends with its session before the program gives up on
// it (with a readWriteTimeout of 3 s or more; each share is at least a second). With tables locked
// the session's idle time-out is lowered whatever their engines, since after its commit a session
// that still holds its locks is in no transaction.
//
// The session takes several statements in one call (the client flag for it is set), so that a
// change's beginning and end cost one round trip each; execute() and query() still run one
// statement and refuse a text that holds more.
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
    // LOCK TABLES in one round trip with what the session needs for it: the session's idle
    // time-out lowered, and where a locked table has transactions SET autocommit=0, as the
    // server's manual has it for tables of mixed engines (where none has, no commit or rollback
    // is sent either). unlock() runs UNLOCK TABLES (which commits what is open) and sets the
    // session back, in one round trip: the idle time-out holds until the locks are gone.
    std::string beginLocked(const std::vector<TableLock>& tables) override;
    std::string unlock() override;
    // Asks the catalogue for the engines of the database's tables (InnoDB yes, MyISAM and Aria
    // no), once for all of them; the answers are kept for the connection.
    std::string transactional(const std::string& table, bool& yes) override;
    // The server's max_allowed_packet, asked once per session: a longer statement is refused,
    // and the server drops the connection with it.
    std::string statementLimit(std::size_t& bytes) override;
    long long rowsAffected() const override { return rowsAffected_; }
    Loss lastLoss() const override { return lastLoss_; }
    bool lastTimedOut() const override { return timedOut_; }
    Failure lastFailure() const override { return failure_; }
    const ServerDialect& dialect() const { return dialect_; }
    // The server's number of the session; 0 while not connected.
    unsigned long threadId() const { return threadId_; }
    std::string ping() override;

    // Splits a script into its statements, without the separating ";" and surrounding blanks;
    // empty statements are left out.
    static std::vector<std::string> splitStatements(const std::string& script);

protected:
    // Each call that goes to the server, with its text ("(ping)" for a ping), just before it is
    // sent: for a program that counts the round trips (a benchmark). Nothing by default.
    virtual void roundTrip(const std::string& text) { (void)text; }

private:
    // Runs the text (one statement, or several joined by ";"); the rows of the first result go
    // to out. Where a statement after the first fails, failedAt_ says which (0-based).
    std::string run(const std::string& sql, ResultSet* out);
    // Several statements in one round trip; the failure of the first that fails.
    std::string runAll(const std::vector<std::string>& statements);
    // A text of more than one statement is refused before it is sent.
    std::string oneStatement(const std::string& sql) const;
    // The SET that readies the session for a change (begin) or gives it back after it:
    // autocommit off, then on again, where tables with transactions are locked (autocommit); the
    // session's idle time-out lowered, then restored, where the server's idle-transaction
    // time-out does not cover the change (idle: tables locked, or no such time-out).
    std::string changeSession(bool autocommit, bool idle, bool begin) const;
    // Runs a statement that sets the session back after a call that failed, leaving what that
    // call's failure told (lastLoss, lastTimedOut, lastFailure).
    void setBack(const std::string& sql);
    // COMMIT or ROLLBACK, with the session's idle time-out restored in the same round trip
    // where the transaction lowered it.
    std::string endTransaction(const char* statement);
    std::string notOpen();
    // A text the connection refuses itself, before or without the server.
    std::string refused(std::string error);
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
    Failure failure_ = Failure::None;
    ServerDialect dialect_;
    // The session's idle time-out as the server set it, to set it back after a change.
    long long waitTimeout_ = 28800;
    // The tables locked by beginLocked all lack transactions: nothing to commit or roll back.
    bool lockedWithoutTransactions_ = false;
    // Tables are locked on the session.
    bool locked_ = false;
    // The statement of the last multi-statement call that failed.
    std::size_t failedAt_ = 0;
    // The last call was ended for want of an answer within readWriteTimeout.
    bool timedOut_ = false;
    long long rowsAffected_ = -1;
    // transactional() by lower-case table name, while the connection stands.
    std::map<std::string, bool> transactional_;
    // The session's max_allowed_packet, and the session it was asked in.
    std::size_t packet_ = 0;
    unsigned long packetThread_ = 0;
    Loss lastLoss_ = Loss::None;
};

}  // namespace sqldrv
