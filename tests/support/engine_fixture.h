#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "mariadb_server.h"
#include "temp_dir.h"

namespace testsupport {

// The database types the suites over engines run on: a database file (SQLite behind the
// file-database provider) and a MariaDB server (the test server of ./test.sh).
inline constexpr const char* kFileEngine = "ADOMDB";
inline constexpr const char* kServerEngine = "MYSQL";
// The same database type on the server of older installations: latin1 tables, MyISAM tables
// throughout (the base schema's included), a lax sql_mode on the server.
inline constexpr const char* kOldServerEngine = "MYSQL_OLD";

// A new, empty planning database of one engine, with a login component and a database component
// on one owner as a program's data module holds them: for "ADOMDB" a new database file in a
// temporary folder, for "MYSQL" a fresh scratch database on the MariaDB test server (dropped
// afterwards). The temporary folder exists for both engines.
//
// Without a test server skipReason says why and no components are made; a server that cannot
// make the database leaves the reason in error. EngineTest turns both into a skip or a failure.
class EngineDb {
public:
    explicit EngineDb(const std::string& engineParam);
    ~EngineDb();
    EngineDb(const EngineDb&) = delete;
    EngineDb& operator=(const EngineDb&) = delete;

    // "ADOMDB" or "MYSQL", as the login component's database type.
    const std::string engine;
    // On the server of older installations (kOldServerEngine).
    const bool oldServer;
    // The engine keeps no letter case in table names (the server runs with
    // lower_case_table_names=1) and has no transactions around schema changes.
    bool onServer() const { return engine == kServerEngine; }
    // Row changes are undone by a rollback (not so on MyISAM tables).
    bool transactional() const { return !oldServer; }

    std::string skipReason;
    std::string error;
    TempDir tmp;
    std::string file;  // the database file ("ADOMDB"), else empty
    std::optional<MariaDbServer> server;
    std::unique_ptr<ScratchDatabase> database;  // "MYSQL"
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;

    // Runs each ";"-separated statement of a script through the engine, failing the test on an
    // error. The statements do not pass the database component's log.
    void exec(const std::string& script);
    // Runs one statement through the database component; the error line, empty on success.
    std::string tryExec(const std::string& sql);
    // The first column of the first row of a query, as text ("" when there is none).
    std::string scalar(const std::string& sql);

    // Points the login component to a database of this engine that is not there (a missing file,
    // an unknown database on the server), or back to the test's own one. The component is not
    // closed: call Fini first when it is set up.
    void useMissingDatabase();
    void useOwnDatabase();
    // A table name as the engine's catalogue gives it back.
    std::string storedName(const std::string& table) const;
};

// Base of a suite over the engines (TEST_P with INSTANTIATE_OVER_ENGINES): the EngineDb of the
// test's engine. A missing MariaDB test server skips the MariaDB case, a scratch database that
// cannot be made fails it; both happen before the fixture's SetUp, which therefore does not
// run for them. Fixtures do their database work in SetUp, not in their constructor.
class EngineTest : public ::testing::TestWithParam<std::string>, public EngineDb {
protected:
    EngineTest();
};

// The test name part of an engine: "SQLite", "MariaDB", "MariaDBLatin1MyISAM".
std::string EngineName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace testsupport

// Instantiates a suite derived from EngineTest once per engine: the database file, the
// MariaDB server set up as the system's own, and the one with older installations' defaults.
#define INSTANTIATE_OVER_ENGINES(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                  \
                             ::testing::Values(std::string(::testsupport::kFileEngine),       \
                                               std::string(::testsupport::kServerEngine),     \
                                               std::string(::testsupport::kOldServerEngine)), \
                             ::testsupport::EngineName)
