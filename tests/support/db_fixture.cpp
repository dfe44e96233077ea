/*
 * Creates a new database file in a temporary folder, with a login component and a database
 * component on one owner, and lets tests run SQL through them. Scripts go straight to the engine's
 * connection, single statements return their error line, and scalar returns one value.
 */
#include "db_fixture.h"

#include <gtest/gtest.h>

#include "sqlite_connection.h"

namespace testsupport {

DbFixture::DbFixture() : file(tmp.path() + "planung.db") {
    std::string error = sqldrv::SqliteConnection::createDatabaseFile(file);
    EXPECT_EQ(error, "") << file;
    login = new vq::TUserLogin(&owner);
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(file);
    sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);
}

DbFixture::~DbFixture() { owner.DestroyComponents(); }

void DbFixture::exec(const std::string& script) {
    // The file-database provider runs one statement per command; scripts go to the engine.
    ASSERT_EQ(sqx->Init(), "");
    std::string error = sqx->Connection()->executeScript(script);
    EXPECT_EQ(error, "") << script;
}

std::string DbFixture::tryExec(const std::string& sql) { return sqx->Execute(sql); }

std::string DbFixture::scalar(const std::string& sql) {
    std::string error = sqx->QueryOpen(sql);
    EXPECT_EQ(error, "") << sql;
    // An error and an empty result both give an empty string, so a missing row looks like an empty
    // value.
    if (!error.empty() || sqx->Eof()) return {};
    auto* rs = sqx->Query();
    std::string value = rs ? rs->value(0).asText() : std::string();
    sqx->QueryClose();
    return value;
}

}  // namespace testsupport
