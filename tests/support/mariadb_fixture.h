#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mariadb_server.h"

namespace testsupport {

// The counterpart of DbFixture on the MariaDB test server: a new empty database with a login
// component (type "MYSQL", server, port, database, user and password of the test server) and a
// database component on one owner. The database is dropped afterwards.
//
// Without a test server skipReason says why, and nothing else is set up; a test's SetUp skips
// with it. A server that cannot make the database leaves the reason in error.
class MariaDbFixture {
public:
    MariaDbFixture();
    // The same on another server (one of the test's own, say).
    explicit MariaDbFixture(const MariaDbServer& onServer);
    ~MariaDbFixture();

    std::string skipReason;
    std::string error;
    std::optional<MariaDbServer> server;
    std::unique_ptr<ScratchDatabase> database;
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;

    // Runs each ";"-separated statement of a script, failing the test on an error.
    void exec(const std::string& script);
    // Runs one statement; the error line, empty on success.
    std::string tryExec(const std::string& sql);
    // The first column of the first row of a query, as text ("" when there is none).
    std::string scalar(const std::string& sql);

private:
    void setUp();
};

// Makes the MariaDB connection of a database component wait at most limit for a connect and for
// an answer (the tests' short form of a network that stays silent); false when the component
// has no MariaDB connection.
bool ShortenTimeouts(vq::TSQX& sqx, std::chrono::milliseconds limit);

}  // namespace testsupport
