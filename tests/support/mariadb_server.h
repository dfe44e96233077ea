#pragma once

#include <optional>
#include <string>

#include "mariadb_connection.h"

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

    // The server, or nothing with the reason in why (variable not set, file unreadable). Tests
    // that need the server skip with that reason, so the SQLite tests run alone without one.
    static std::optional<MariaDbServer> fromEnvironment(std::string& why);
    // Connection settings over TCP, for the given database (empty: none selected).
    sqldrv::MariaDbSettings settings(const std::string& database) const;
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
