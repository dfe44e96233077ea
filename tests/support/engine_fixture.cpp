/*
 * Builds one empty test database for the chosen engine, either a SQLite file or a scratch database
 * on a MariaDB test server, and attaches a login component and a database component to it. The
 * constructor records a skip reason or an error instead of throwing, and it creates components
 * only when neither is set. EngineTest turns those into a GoogleTest skip or failure before any
 * SetUp. The helpers run SQL through the database component, and useOwnDatabase and
 * useMissingDatabase point the login at the real database or at an absent one.
 */
#include "engine_fixture.h"

#include <unistd.h>

#include "cmod_string.h"
#include "sqlite_connection.h"

namespace testsupport {

// MYSQL_OLD runs as the MYSQL database type, so engine never holds the old name; only oldServer
// records it.
EngineDb::EngineDb(const std::string& engineParam)
    : engine(engineParam == kOldServerEngine ? kServerEngine : engineParam),
      oldServer(engineParam == kOldServerEngine) {
    if (engine == kFileEngine) {
        file = tmp.path() + "planung.db";
        error = sqldrv::SqliteConnection::createDatabaseFile(file);
    } else if (engine == kServerEngine) {
        server = oldServer ? MariaDbServer::oldFromEnvironment(skipReason)
                           : MariaDbServer::fromEnvironment(skipReason);
        // Without a server the lookup has set skipReason, error stays empty, and no components are
        // made.
        if (!server) return;
        database = std::make_unique<ScratchDatabase>(*server);
        error = database->error();
    } else {
        error = "no test database for the database type \"" + engine + "\"";
    }
    if (!error.empty()) return;
    login = new vq::TUserLogin(&owner);
    login->SetDbType(engine);
    // This call follows the creation of login, because useOwnDatabase does nothing while login is
    // null.
    useOwnDatabase();
    sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);
}

// The components go first, so that their connection is closed before the database is dropped.
EngineDb::~EngineDb() {
    owner.DestroyComponents();
    database.reset();
}

void EngineDb::useOwnDatabase() {
    if (!login) return;
    if (onServer()) {
        login->SetDbServer(server->host);
        login->SetDbPort(static_cast<int>(server->port));
        login->SetDbDatabase(database->name());
        login->SetUser(server->user);
        login->SetPassword(server->password);
    } else {
        login->SetDbDatabaseFile(file);
    }
}

void EngineDb::useMissingDatabase() {
    if (!login) return;
    // The process id in the name keeps the missing database name different for each test process
    // sharing the server.
    if (onServer())
        login->SetDbDatabase("w260t_fehlt_" + std::to_string(::getpid()));
    else
        login->SetDbDatabaseFile(tmp.path() + "fehlt.db");
}

std::string EngineDb::storedName(const std::string& table) const {
    // On the server a table created as Plan is listed as plan, while the file engine keeps Plan.
    return onServer() ? vq::LowerCase(table) : table;
}

void EngineDb::exec(const std::string& script) {
    ASSERT_EQ(sqx->Init(), "");
    std::string e = sqx->Connection()->executeScript(script);
    EXPECT_EQ(e, "") << script;
}

std::string EngineDb::tryExec(const std::string& sql) {
    return sqx->Execute(sql);
}

std::string EngineDb::scalar(const std::string& sql) {
    std::string e = sqx->QueryOpen(sql);
    EXPECT_EQ(e, "") << sql;
    if (!e.empty() || sqx->Eof()) return {};
    auto* rs = sqx->Query();
    std::string value = rs ? rs->value(0).asText() : std::string();
    sqx->QueryClose();
    return value;
}

namespace {

// GoogleTest runs neither SetUp nor the test after a skip or a fatal failure in the fixture's
// constructor. (The macros return, so they live in a function of their own.)
void skipOrFail(const EngineDb& db) {
    if (!db.skipReason.empty()) GTEST_SKIP() << db.skipReason;
    if (!db.error.empty()) GTEST_FAIL() << "no " << db.engine << " test database: " << db.error;
}

}  // namespace

EngineTest::EngineTest() : EngineDb(GetParam()) {
    skipOrFail(*this);
}

std::string EngineName(const ::testing::TestParamInfo<std::string>& info) {
    if (info.param == kFileEngine) return "SQLite";
    if (info.param == kServerEngine) return "MariaDB";
    if (info.param == kOldServerEngine) return "MariaDBLatin1MyISAM";
    return info.param;
}

}  // namespace testsupport
