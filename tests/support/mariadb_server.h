#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "mariadb_connection.h"
#include "temp_dir.h"

namespace testsupport {

// The MariaDB test server that ./test.sh starts (scripts/mariadb-test-server.sh): its connection
// data, read from the file named by the environment variable W260_TEST_MARIADB.
struct MariaDbServer {
    std::string host;
    unsigned port = 0;
    std::string socket;
    std::string user;
    std::string password;
    std::string database;
    // An account with every right a planner's changes use but LOCK TABLES (empty where the
    // connection file names none).
    std::string restrictedUser;
    std::string restrictedPassword;

    // The server, or nothing with the reason in why (variable not set, file unreadable). Tests
    // that need the server skip with that reason, so the SQLite tests run alone without one.
    static std::optional<MariaDbServer> fromEnvironment(std::string& why);
    // The server of older installations that ./test.sh starts beside it (latin1, MyISAM, a lax
    // sql_mode), named by W260_TEST_MARIADB_OLD.
    static std::optional<MariaDbServer> oldFromEnvironment(std::string& why);
    // Connection settings over TCP, for the given database (empty: none selected).
    sqldrv::MariaDbSettings settings(const std::string& database) const;
    // The same server reached through another address (a relay of the test's own, say).
    MariaDbServer via(const std::string& viaHost, unsigned viaPort) const;
    // The keys of a login file for a database of this server (DBSERVER, DBPORT, DBDATABASE,
    // USER, PASSWORD), as w260_make_demo_db --mysql reads them.
    std::string loginKeys(const std::string& database) const;

    // Ends a connection of the test account as another program would (KILL from a second
    // connection) and waits until the server has let go of it; the error text.
    std::string kill(const std::string& connectionId) const;
    // Waits until the server has dropped the connection (an idle time-out, say); the error text
    // when it still holds it after a generous while or cannot be asked.
    std::string waitGone(const std::string& connectionId) const;
};

// MySQL's default sql_mode (5.7 and 8.0): strict, and no new zero dates.
inline constexpr const char* kMySqlDefaultSqlMode =
    "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
    "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

// A MariaDB server of the test's own (scripts/mariadb-test-server.sh in a temporary folder), for
// what the shared test server must not live through: a restart while the test's clients stay
// open, a setting of the whole server (serverOptions, such as "--max-allowed-packet=16384"; sqlMode,
// where given, is its sql_mode), rights given by its administrator. Without mariadbd skipReason
// says so; a server that does not start leaves the reason in error. Stopped and removed with the
// object.
class PrivateMariaDbServer {
public:
    explicit PrivateMariaDbServer(std::string serverOptions = {}, const char* sqlMode = nullptr);
    ~PrivateMariaDbServer();
    PrivateMariaDbServer(const PrivateMariaDbServer&) = delete;
    PrivateMariaDbServer& operator=(const PrivateMariaDbServer&) = delete;

    std::string skipReason;
    std::string error;
    std::optional<MariaDbServer> server;

    // Ends the server, keeping its data (its clients' connections break), and starts it again
    // on the same port; each waits until it is done. The error text.
    std::string halt();
    std::string resume();
    // Runs statements (";"-separated) as the server's administrator, through its socket: rights,
    // accounts, global settings. The error text.
    std::string admin(const std::string& script) const;

private:
    std::string run(const std::string& command);
    std::unique_ptr<TempDir> dir_;
    std::string folder_;
    std::string options_;
    const char* sqlMode_ = nullptr;
};

// The base of a suite whose tests share a MariaDB server of their own, started before its first
// test and stopped after its last. A suite that needs the server set up otherwise (its sql_mode)
// starts it in its own SetUpTestSuite. Its SetUp calls ServerDa first and returns where the test
// is skipped (no mariadbd) or has failed (the server did not start).
class PrivateServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Start(); }
    static void TearDownTestSuite() { eigener.reset(); }
    static void Start(const char* sqlMode = nullptr) {
        eigener = std::make_unique<PrivateMariaDbServer>(std::string(), sqlMode);
    }
    static void ServerDa() {
        if (!eigener->skipReason.empty()) GTEST_SKIP() << eigener->skipReason;
        ASSERT_EQ(eigener->error, "");
    }
    bool Weiter() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline std::unique_ptr<PrivateMariaDbServer> eigener;
};

// A new, empty database on the test server, dropped when the object goes. Its name is unique
// among the test processes that share the server.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const MariaDbServer& server);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& name() const { return name_; }
    // Empty when the database was made.
    const std::string& error() const { return error_; }
    sqldrv::MariaDbSettings settings() const { return server_.settings(name_); }

private:
    MariaDbServer server_;
    std::string name_;
    std::string error_;
};

}  // namespace testsupport
