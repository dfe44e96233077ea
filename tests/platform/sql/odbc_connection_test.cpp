/*
 * Tests the ODBC connection layer in two parts. The first part checks how connection-string
 * attributes are braced and escaped, how scripts are split into statements in plain and PL/SQL
 * mode, and which errors come back when the driver is missing or the connection is closed.
 * OdbcEngineTest then runs the same checks against two engines: SQLite3 through its ODBC driver on
 * a file in a temporary folder, and MariaDB on a scratch database of a test server. It skips an
 * engine whose driver or server is absent. Each test body starts with a freshly opened connection
 * on an empty database and creates its own tables.
 */
#include "odbc_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "DateTime.h"
#include "Utf8.h"
#include "mariadb_server.h"
#include "temp_dir.h"

namespace sqldrv {
namespace {

using FT = vq::TFieldType;
using Kind = vq::Variant::Kind;
using Texts = std::vector<std::string>;

// Encodes calendar parts with zero milliseconds. If the encoding fails, this records a test
// failure and returns 0, so a bad date also shows up as a mismatching value.
vq::TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    vq::TDateTime out = 0;
    EXPECT_TRUE(vq::TryEncodeDateTime({y, m, d, h, n, s, 0}, out));
    return out;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The name odbcinst.ini gives a driver: the first whose name holds the text, preferring one
// named exactly so; empty when none is registered.
std::string registeredDriver(const std::string& wanted) {
    const auto names = OdbcConnection::driverNames();
    // An exact name wins even when an earlier entry merely contains the text.
    if (std::find(names.begin(), names.end(), wanted) != names.end()) return wanted;
    // Entries are scanned in the order driverNames returns them, and the first case-insensitive
    // substring match is taken.
    for (const auto& n : names)
        if (vq::utf8::toLower(n).find(vq::utf8::toLower(wanted)) != std::string::npos) return n;
    return {};
}

TEST(OdbcConnectionString, ValuesStayInsideTheirBraces) {
    struct Case {
        const char *key, *value, *expected;
    } cases[] = {
        {"UID", "planer", "UID={planer};"},
        {"PWD", "a;UID=admin", "PWD={a;UID=admin};"},
        {"PWD", "x}y", "PWD={x}}y};"},
        {"PWD", "}", "PWD={}}};"},
        {"Server", "db01\\SQLEXPRESS", "Server={db01\\SQLEXPRESS};"},
        {"Database", "", "Database={};"},
    };
    // Every value is wrapped in braces and each "}" inside it is doubled. So "x}y" becomes
    // "{x}}y}", and a ";" or "UID=" inside a password stays part of that one value.
    for (const auto& c : cases) EXPECT_EQ(odbcAttribute(c.key, c.value), c.expected) << c.value;
    // Only these two values are pinned: ";", "=" and "{" pass, while a "}" followed by ";" does
    // not.
    EXPECT_TRUE(odbcValuePassesSafely("a;b=c{"));
    EXPECT_FALSE(odbcValuePassesSafely("a};UID=sa"));
}

TEST(OdbcScripts, StatementsSplitOutsideLiteralsAndPlSqlBlocksStayWhole) {
    const auto plain = OdbcScript::Plain;
    const auto plsql = OdbcScript::PlSql;
    struct Case {
        OdbcScript kind;
        std::string script;
        Texts expected;
    } cases[] = {
        {plain, "update T set a=1;Commit;", {"update T set a=1", "Commit"}},
        {plain, "  ; INSERT INTO T VALUES ('a;b') ;; ", {"INSERT INTO T VALUES ('a;b')"}},
        {plain,
         "SELECT 'it''s;' AS [a;b], \"c;d\" FROM T; -- note; here\nDELETE FROM T",
         {"SELECT 'it''s;' AS [a;b], \"c;d\" FROM T", "DELETE FROM T"}},
        {plain, "/* a; b */ DROP /* c; */ TABLE T;", {"DROP /* c; */ TABLE T"}},
        // Without PL/SQL blocks a DECLARE is split like any text.
        {plain, "DECLARE x INT; BEGIN x:=1; END;", {"DECLARE x INT", "BEGIN x:=1", "END"}},
        {plsql,
         "DECLARE memo CLOB:='a;b'; BEGIN UPDATE T SET M=memo WHERE ID=1; END;",
         {"DECLARE memo CLOB:='a;b'; BEGIN UPDATE T SET M=memo WHERE ID=1; END;"}},
        {plsql, "COMMIT;", {"COMMIT"}},
        {plsql, "TRUNCATE TABLE T;", {"TRUNCATE TABLE T"}},
        {plsql,
         "begin null; end;\n/\nUPDATE T SET a=1;\nCommit;",
         {"begin null; end;", "UPDATE T SET a=1", "Commit"}},
        {plsql,
         "CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;\n  /  \nSELECT 1 FROM dual",
         {"CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;", "SELECT 1 FROM dual"}},
        {plsql,
         "CREATE TABLE T (A INTEGER);DROP TABLE T;",
         {"CREATE TABLE T (A INTEGER)", "DROP TABLE T"}},
        // A "/" inside a literal of a block does not end it.
        {plsql, "BEGIN x := '\n/\n'; END;", {"BEGIN x := '\n/\n'; END;"}},
    };
    // The case index is streamed so a failing case can be found. Statements lose their closing ";"
    // and surrounding blanks, and empty or comment-only pieces disappear. In PlSql mode a block
    // keeps its final ";" and ends at a line holding only "/".
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(OdbcConnection::splitStatements(cases[i].script, cases[i].kind),
                  cases[i].expected)
            << "case " << i;
}

TEST(OdbcConnection, ConnectErrorsAreTheDriverManagersTexts) {
    OdbcSettings settings;
    // No driver of this name is registered, so open fails inside the driver manager and its
    // unixODBC text is returned unchanged.
    settings.connectionString = "Driver={W260 no such driver};Database={x};";
    OdbcConnection db(settings);
    std::string error = db.open();
    EXPECT_TRUE(contains(error, "[unixODBC][Driver Manager]")) << error;
    EXPECT_FALSE(db.connected());
    ResultSet rs;
    // After a failed open, query, execute and tableNames all return the same fixed message.
    EXPECT_EQ(db.query("SELECT 1", rs), "The ODBC connection is not open.");
    EXPECT_EQ(db.execute("DELETE FROM T"), "The ODBC connection is not open.");
    std::vector<std::string> tables;
    EXPECT_EQ(db.tableNames(tables), "The ODBC connection is not open.");
    // A default-constructed connection has no connection string, and open reports exactly that.
    EXPECT_EQ(OdbcConnection().open(), "No ODBC connection string.");
}

// An engine that runs here, reached through its ODBC driver: the SQLite3 driver on a file in a
// temporary folder, the MariaDB driver on a new database of the test server.
class OdbcEngineTest : public ::testing::TestWithParam<std::string> {
protected:
    // The parameter picks the engine. A GTEST_SKIP or a failed ASSERT here means the test body
    // never runs.
    void SetUp() override {
        OdbcSettings settings;
        if (GetParam() == "SQLite3") {
            const std::string driver = registeredDriver("SQLite3");
            if (driver.empty())
                GTEST_SKIP() << "ODBC driver SQLite3 not registered (scripts/setup.sh)";
            // The SQLite driver reads no braces; the folder name holds none of ";{}".
            settings.connectionString = "Driver=" + driver + ";Database=" + tmp.path() + "t.db;";
        } else {
            std::string why;
            // fromEnvironment returns an empty optional and fills why when no test server can be
            // used.
            server = testsupport::MariaDbServer::fromEnvironment(why);
            if (!server) GTEST_SKIP() << why;
            const std::string driver = registeredDriver("MariaDB");
            if (driver.empty())
                GTEST_SKIP() << "no MariaDB ODBC driver registered (scripts/setup.sh)";
            // The scratch database is created on the server for this one test, and its error must
            // be empty before connecting.
            scratch = std::make_unique<testsupport::ScratchDatabase>(*server);
            ASSERT_EQ(scratch->error(), "");
            // Every attribute goes through odbcAttribute, so a host, user or password containing
            // ";" or "}" cannot spill into the next attribute.
            settings.connectionString =
                odbcAttribute("Driver", driver) + odbcAttribute("Server", server->host) +
                odbcAttribute("Port", std::to_string(server->port)) +
                odbcAttribute("Database", scratch->name()) + odbcAttribute("UID", server->user) +
                odbcAttribute("PWD", server->password) + odbcAttribute("CHARSET", "utf8mb4") +
                // An UPDATE counts the rows it found, as SQL Server and Oracle do.
                odbcAttribute("OPTION", "2");
        }
        db.setSettings(settings);
        // Both open and connected are asserted, so the body always starts with a live connection.
        ASSERT_EQ(db.open(), "");
        ASSERT_TRUE(db.connected());
    }
    // An ASSERT inside this helper only leaves the helper. A failed statement is recorded, but the
    // calling test goes on.
    void exec(const std::string& sql) { ASSERT_EQ(db.execute(sql), "") << sql; }
    // On failure the returned ResultSet is whatever db.query left in it; the EXPECT records the
    // error text.
    ResultSet query(const std::string& sql) {
        ResultSet rs;
        EXPECT_EQ(db.query(sql, rs), "") << sql;
        return rs;
    }
    Texts texts(const std::string& sql) {
        ResultSet rs = query(sql);
        Texts out;
        // Collects column 0 of every row as text, starting from first.
        for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.value(0).asText());
        return out;
    }

    // Members are destroyed in reverse order: db first, then scratch, server and tmp. The
    // connection therefore closes before its database or folder goes away.
    testsupport::TempDir tmp;
    std::optional<testsupport::MariaDbServer> server;
    std::unique_ptr<testsupport::ScratchDatabase> scratch;
    OdbcConnection db;
};

TEST_P(OdbcEngineTest, ValuesAreTypedBySqlTypeAndNullStaysNull) {
    exec(
        "CREATE TABLE T (i INTEGER, d DOUBLE PRECISION, v VARCHAR(20), t TEXT, dt DATETIME, "
        "b BIT, n NUMERIC(10,2), k BIGINT);");
    exec(
        "INSERT INTO T VALUES (-7, 2.5, 'Größe', 'Memo', '2015-03-07 14:05:09', 1, 12.34, "
        "900000000001)");
    exec("INSERT INTO T (i) VALUES (NULL)");

    // Both engines sort NULL as the smallest value, so ORDER BY i DESC puts the filled row first
    // and the NULL row second.
    ResultSet rs = query("SELECT i, d, v, t, dt, b, n, k FROM T ORDER BY i DESC");
    // The expected rows show that NUMERIC is read as ftFloat and BIGINT as ftInteger holding an
    // int64. Only VARCHAR reports a size (20).
    struct Expect {
        const char* name;
        FT type;
        int size;
        vq::Variant value;
    } cases[] = {
        {"i", FT::ftInteger, 0, vq::Variant(-7)},
        {"d", FT::ftFloat, 0, vq::Variant(2.5)},
        {"v", FT::ftString, 20, vq::Variant("Größe")},
        {"t", FT::ftMemo, 0, vq::Variant("Memo")},
        {"dt", FT::ftDateTime, 0, vq::Variant::fromDateTime(at(2015, 3, 7, 14, 5, 9))},
        {"b", FT::ftBoolean, 0, vq::Variant(true)},
        {"n", FT::ftFloat, 0, vq::Variant(12.34)},
        {"k", FT::ftInteger, 0, vq::Variant(std::int64_t{900000000001})},
    };
    ASSERT_EQ(rs.columns().size(), std::size(cases));
    ASSERT_EQ(rs.recordCount(), 2);
    rs.first();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Names are compared without case because engines may report them in another case.
        EXPECT_TRUE(vq::utf8::equalsNoCase(rs.columns()[i].name, c.name));
        EXPECT_EQ(rs.columns()[i].type, c.type) << c.name;
        EXPECT_EQ(rs.columns()[i].size, c.size) << c.name;
        EXPECT_EQ(rs.value(static_cast<int>(i)), c.value) << c.name;
    }
    rs.next();
    // Each column of the second row must be Kind::Null, not an empty Variant.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rs.value(static_cast<int>(i)).kind(), Kind::Null) << cases[i].name;

    // A count is an integer whatever the engine calls it.
    rs = query("SELECT count(*) AS n FROM T");
    // The count compares equal to Variant(2) whatever SQL type the driver reports.
    EXPECT_EQ(rs.value(0), vq::Variant(2));
    // A statement that touches no row succeeds.
    exec("UPDATE T SET i=1 WHERE 1=0");
    exec("DELETE FROM T WHERE i=12345");
}

TEST_P(OdbcEngineTest, LongTextsArriveWholeWithTheirCharacters) {
    // MariaDB's TEXT holds 64 KB; a longer memo needs LONGTEXT, which SQLite reads as TEXT.
    exec(std::string("CREATE TABLE T (id INTEGER, m ") +
         (GetParam() == "SQLite3" ? "TEXT" : "LONGTEXT") + ")");
    std::string memo;
    const std::string line = "Größe 'Planer' € äöü ß\r\n";
    // n counts UTF-8 characters, not bytes. Each line is 24 characters, so the loop adds 4167
    // lines, giving 100008 characters and more bytes than that.
    for (std::size_t n = 0; n < 100000; n += vq::utf8::length(line)) memo += line;
    std::string literal;
    // Doubles each single quote so the memo becomes a valid SQL string literal.
    for (char c : memo) literal += c == '\'' ? std::string("''") : std::string(1, c);
    exec("INSERT INTO T VALUES (1, '" + literal + "')");
    exec("INSERT INTO T VALUES (2, '')");
    ResultSet rs = query("SELECT m FROM T ORDER BY id");
    ASSERT_EQ(rs.recordCount(), 2);
    // The sizes are checked first so that a truncated read shows as a length mismatch rather than
    // a huge string difference.
    EXPECT_EQ(rs.value(0).asText().size(), memo.size());
    EXPECT_EQ(rs.value(0).asText(), memo);
    rs.next();
    // An empty string comes back as "" rather than as null.
    EXPECT_EQ(rs.value(0), vq::Variant(""));
}

TEST_P(OdbcEngineTest, StatementErrorsAreTheEnginesTexts) {
    // The table Fehlt does not exist. The error must name it in some case and carry the engine's
    // own phrase.
    std::string error = db.execute("UPDATE Fehlt SET a=1");
    EXPECT_TRUE(contains(vq::utf8::toLower(error), "fehlt")) << error;
    EXPECT_TRUE(contains(error, GetParam() == "SQLite3" ? "no such table" : "doesn't exist"))
        << error;
    ResultSet rs;
    error = db.query("SELECT * FROM Fehlt", rs);
    EXPECT_NE(error, "");
    // A failed query leaves the result set without rows.
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_NE(db.execute("SELEKT 1"), "");

    // After close, statements get the fixed not-open message, and open reuses the stored settings.
    db.close();
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(db.execute("SELECT 1"), "The ODBC connection is not open.");
    EXPECT_EQ(db.open(), "");  // the same settings connect again
}

TEST_P(OdbcEngineTest, ScriptRunsEveryStatementAndStopsAtTheFirstError) {
    // Neither the semicolon inside a literal nor the one on the comment line splits a statement,
    // so both rows arrive.
    EXPECT_EQ(db.executeScript("CREATE TABLE S (n INTEGER, s VARCHAR(20));\n"
                               "INSERT INTO S VALUES (1, 'a;b');\n"
                               "-- a comment; with a semicolon\n"
                               "INSERT INTO S VALUES (2, 'it''s');"),
              "");
    EXPECT_EQ(texts("SELECT s FROM S ORDER BY n"), (Texts{"a;b", "it's"}));
    // The second statement fails. The first INSERT stays, and the third never runs, so n holds 1,
    // 2, 3.
    std::string error = db.executeScript(
        "INSERT INTO S VALUES (3, 'x'); INSERT INTO Fehlt VALUES (1); INSERT INTO S VALUES (4, "
        "'y')");
    EXPECT_NE(error, "");
    EXPECT_EQ(texts("SELECT n FROM S ORDER BY n"), (Texts{"1", "2", "3"}));
}

// The transactions and row counts the checked changes of the planning layer rest on.
TEST_P(OdbcEngineTest, WritesRollBackAndCountTheRowsTheyFound) {
    exec("CREATE TABLE W (n INTEGER, s VARCHAR(20))");
    // MariaDB only undoes rows on rollback in a transactional engine such as InnoDB, so the table
    // is switched to it.
    if (GetParam() == "MariaDB") exec("ALTER TABLE W ENGINE=InnoDB");
    // beginWrite opens a transaction, and rowsAffected reports the count of the last statement
    // run.
    ASSERT_EQ(db.beginWrite(), "");
    exec("INSERT INTO W VALUES (1, 'a')");
    EXPECT_EQ(db.rowsAffected(), 1);
    exec("INSERT INTO W VALUES (2, 'b')");
    ASSERT_EQ(db.rollback(), "");
    EXPECT_TRUE(texts("SELECT n FROM W").empty());

    ASSERT_EQ(db.beginWrite(), "");
    exec("INSERT INTO W VALUES (1, 'a')");
    exec("INSERT INTO W VALUES (2, 'a')");
    ASSERT_EQ(db.commit(), "");
    // After the commit each statement stands on its own again.
    exec("INSERT INTO W VALUES (3, 'c')");
    // After the commit there is nothing left to undo, so row 3 stays.
    ASSERT_EQ(db.rollback(), "");
    EXPECT_EQ(texts("SELECT n FROM W ORDER BY n"), (Texts{"1", "2", "3"}));

    struct Case {
        const char* sql;
        long long rows;
    } cases[] = {
        {"UPDATE W SET s='a' WHERE s='a'", 2},  // found, though nothing changes
        {"UPDATE W SET s='x' WHERE n=9", 0},
        {"DELETE FROM W WHERE n=3", 1},
        {"DELETE FROM W WHERE n=3", 0},
    };
    // Each statement's count is read right after it runs, before the next statement replaces it.
    for (const auto& c : cases) {
        exec(c.sql);
        EXPECT_EQ(db.rowsAffected(), c.rows) << c.sql;
    }
}

TEST_P(OdbcEngineTest, CatalogueNamesTablesColumnsAndIndexes) {
    exec(
        "CREATE TABLE MSR_Regeln (A INTEGER NOT NULL, B INTEGER NOT NULL, C_Text VARCHAR(80), "
        "D_Datum DATETIME, PRIMARY KEY (A, B))");
    exec("CREATE UNIQUE INDEX UX_C ON MSR_Regeln (C_Text)");
    exec("CREATE INDEX IX_B ON MSR_Regeln (B, D_Datum)");
    // "_" is no wildcard: the table next to it is not read as the same.
    exec("CREATE TABLE MSRXRegeln (X INTEGER)");

    std::vector<std::string> tables;
    ASSERT_EQ(db.tableNames(tables), "");
    // The database holds only what this test made, so exactly two tables are expected.
    ASSERT_EQ(tables.size(), 2u);
    // Sorted without case so the test does not depend on the order or case a driver returns.
    std::sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        return vq::utf8::compareNoCase(a, b) < 0;
    });
    EXPECT_TRUE(vq::utf8::equalsNoCase(tables[0], "MSRXRegeln")) << tables[0];
    EXPECT_TRUE(vq::utf8::equalsNoCase(tables[1], "MSR_Regeln")) << tables[1];

    std::vector<Column> columns;
    ASSERT_EQ(db.columns("MSR_Regeln", columns), "");
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].name, "A");
    EXPECT_EQ(columns[0].type, FT::ftInteger);
    EXPECT_EQ(columns[2].name, "C_Text");
    EXPECT_EQ(columns[2].type, FT::ftString);
    EXPECT_EQ(columns[2].size, 80);
    EXPECT_EQ(columns[3].type, FT::ftDateTime);
    // For a missing table the error names the table and the column list is left empty.
    EXPECT_TRUE(contains(db.columns("Fehlt", columns), "Fehlt"));
    EXPECT_TRUE(columns.empty());

    std::vector<IndexDef> indexes;
    // A lower-case name still finds the table. The test expects the primary key first, then the
    // other indexes by name, with columns joined by ";".
    ASSERT_EQ(db.indexes("msr_regeln", indexes), "");
    ASSERT_EQ(indexes.size(), 3u);
    EXPECT_TRUE(indexes[0].primary);
    EXPECT_TRUE(indexes[0].unique);
    EXPECT_EQ(indexes[0].columns, "A;B");
    EXPECT_TRUE(vq::utf8::equalsNoCase(indexes[1].name, "IX_B"));
    EXPECT_FALSE(indexes[1].unique);
    EXPECT_EQ(indexes[1].columns, "B;D_Datum");
    EXPECT_TRUE(vq::utf8::equalsNoCase(indexes[2].name, "UX_C"));
    EXPECT_TRUE(indexes[2].unique);
    EXPECT_FALSE(indexes[2].primary);
    EXPECT_EQ(indexes[2].columns, "C_Text");
    EXPECT_NE(db.indexes("Fehlt", indexes), "");
}

// The parameter itself is the test-name suffix, so each test appears once per engine, for example
// …/SQLite3.
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcEngineTest, ::testing::Values("SQLite3", "MariaDB"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace sqldrv
