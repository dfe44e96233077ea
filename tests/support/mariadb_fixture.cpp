/*
 * Gives a test a scratch database on a MariaDB server, with a login component pointed at it and a
 * database component using that login, both on one owner. Both constructors end in setUp, the
 * default one only when the environment names a test server. ShortenTimeouts lowers the connect
 * and read/write waits of such a component's MariaDB connection.
 */
#include "mariadb_fixture.h"

#include <gtest/gtest.h>

#include "mariadb_connection.h"

namespace testsupport {

MariaDbFixture::MariaDbFixture() {
    server = MariaDbServer::fromEnvironment(skipReason);
    if (server) setUp();
}

MariaDbFixture::MariaDbFixture(const MariaDbServer& onServer) {
    server = onServer;
    setUp();
}

void MariaDbFixture::setUp() {
    database = std::make_unique<ScratchDatabase>(*server);
    error = database->error();
    login = new vq::TUserLogin(&owner);
    login->SetDbType("MYSQL");
    login->SetDbServer(server->host);
    login->SetDbPort(static_cast<int>(server->port));
    login->SetDbDatabase(database->name());
    login->SetUser(server->user);
    login->SetPassword(server->password);
    sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);
}

// The components go first, so that their connection is closed before the database is dropped.
MariaDbFixture::~MariaDbFixture() {
    owner.DestroyComponents();
    database.reset();
}

void MariaDbFixture::exec(const std::string& script) {
    // Unlike the other fixtures, which hand scripts straight to the connection, this one passes
    // them through the component's own ExecuteScript.
    std::string e = sqx->ExecuteScript(script);
    EXPECT_EQ(e, "") << script;
}

std::string MariaDbFixture::tryExec(const std::string& sql) {
    return sqx->Execute(sql);
}

std::string MariaDbFixture::scalar(const std::string& sql) {
    std::string e = sqx->QueryOpen(sql);
    EXPECT_EQ(e, "") << sql;
    if (!e.empty() || sqx->Eof()) return {};
    auto* rs = sqx->Query();
    std::string value = rs ? rs->value(0).asText() : std::string();
    sqx->QueryClose();
    return value;
}

bool ShortenTimeouts(vq::TSQX& sqx, std::chrono::milliseconds limit) {
    // The cast gives null, and the function false, when the component's connection is not a
    // MariaDbConnection.
    auto* connection = dynamic_cast<sqldrv::MariaDbConnection*>(sqx.Connection());
    if (!connection) return false;
    // The settings are read, changed and written back whole, so their other fields keep their
    // values.
    sqldrv::MariaDbSettings s = connection->settings();
    s.connectTimeout = limit;
    s.readWriteTimeout = limit;
    connection->setSettings(s);
    return true;
}

}  // namespace testsupport
