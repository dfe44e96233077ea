#include "dede_VQ_SQX_MYSQL.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "TWiederverbindenEinmal.h"
#include "cmod_Meldung.h"
#include "cmod_date.h"
#include "mariadb_fixture.h"
#include "sqlite_connection.h"
#include "tcp_relay.h"
#include "test_values.h"

namespace vq {
namespace {

TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    TDateTime out = 0;
    TryEncodeDateTime(DateParts{y, m, d, h, n, s, 0}, out);
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(MySqlDialect, LiteralsTypeNamesAndFragments) {
    TSQY_MYSQL p;
    struct Case {
        std::string got, expected;
    } cases[] = {
        {p.vS("C:\\A'B"), "'C:\\\\A''B'"},
        {p.vS(""), "''"},
        {p.vS("end\\"), "'end\\\\'"},
        {p.vX("Größe\\x", 6), "'Größe\\\\'"},
        {p.vI(-42), "-42"},
        {p.vR(2.5), "2.5"},
        {p.vB(true), "1"},
        {p.vB(false), "0"},
        {p.vD(0), "00000000000000"},
        {p.vD(-3), "00000000000000"},
        {p.vD(5.0), "NULL"},
        {p.vD(kNoDateBound), "NULL"},
        {p.vD(dt(2015, 3, 7, 14, 5, 9)), "20150307140509"},
        {p.vZ("20150307140509"), "20150307140509"},
        {p.tS_Length(20), "VARCHAR(20)"},
        {p.tS(), "VARCHAR"},
        {p.tI(), "INTEGER"},
        {p.tR(), "DOUBLE"},
        {p.tD(), "DATETIME"},
        {p.tB(), "TinyInt"},
        {p.tM(), "LONGTEXT"},
        {p.fUpper(), "UPPER"},
        {p.fUpperWithParam(" MST_Text "), "UPPER(MST_Text)"},
        {p.fIsNullWithParam(" x "), "ISNULL(x)"},
        {p.fTextGleich(" T ", "a'b"), "(BINARY CONVERT(T USING utf8mb4)='a''b')"},
        {p.fTextGleich("T", ""), "(T IS NULL OR (BINARY CONVERT(T USING utf8mb4)=''))"},
        {p.fBooleanQuery(" FLT_Aktiv "), "FLT_Aktiv"},
        {p.fConCat("A", "B", "", "D"), "CONCAT(A,B,D)"},
        {p.fConCat("A", "B", "C", "D", "E", "F"), "CONCAT(A,B,C,D,E,F)"},
        {p.fCreateTableEnd(), ")"},
        {p.fLockingRead(), " FOR UPDATE"},
        {p.fWhereIn("1,2,3", 0, "X_ID"), "1,2,3"},
        {p.fMemoUpdateStatement("T_Memo", "a\\'b", "T", "T_ID", 7),
         "UPDATE T SET T_Memo='a\\\\''b' WHERE T_ID=7;"},
        {p.fCreateTableStatement("T=SYL_Logging;IN=SYL_ID;S20=SYL_Aktion;B=SYL_Ja;P=SYL_ID"),
         "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL,SYL_Aktion VARCHAR(20),"
         "SYL_Ja TinyInt,PRIMARY KEY (SYL_ID))"},
        {p.Provider(), ""},
        {p.DbType(), "MYSQL"},
        {p.Version(), "1"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    p.SetDbDatabaseFile("/srv/qel.mdb");
    EXPECT_NE(p.ConnectionString().find(";Data Source=/srv/qel.mdb;Mode=Share Deny None;"),
              std::string::npos);
}

TEST(MySqlDialect, ColumnLettersAndSizesOfTheCatalogue) {
    struct Case {
        const char* type;
        const char* letter;
        const char* size;
    } cases[] = {
        {"datetime", "D", ""},  {" TIMESTAMP ", "D", ""}, {"int", "I", ""},
        {"mediumint", "I", ""}, {"smallint", "I", ""},    {"bigint", "", ""},
        {"double", "R", ""},    {"float", "", ""},        {"decimal", "", ""},
        {"varchar", "S", "80"}, {"char", "S", "80"},      {"tinyint", "B", ""},
        {"longtext", "M", ""},  {"mediumtext", "M", ""},  {"blob", "M", ""},
        {"text", "", ""},       {"date", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MySqlColumnLetter(c.type, "80"), c.letter) << c.type;
        EXPECT_EQ(MySqlColumnSize(c.type, "80"), c.size) << c.type;
    }
}

TEST(MySqlProvider, WithoutConnectionOrQuery) {
    TSQY_MYSQL p;
    std::string error = p.Next();
    EXPECT_NE(error.find(";dede_VQ_SQX_MYSQL;TSQY_MYSQL.Next;Pointer nicht gesetzt.;"),
              std::string::npos)
        << error;
    EXPECT_TRUE(p.Eof());
    error = p.Execute("DELETE FROM T");
    EXPECT_NE(error.find(";TSQY_MYSQL.Execute;Connection-Pointer nicht gesetzt.;"),
              std::string::npos)
        << error;
    error = p.QueryOpen("SELECT 1");
    EXPECT_TRUE(
        endsWith(error, ";TSQY_MYSQL.QueryOpen;Pointer nicht gesetzt.\r\nbei SQL:SELECT 1;"))
        << error;
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_EQ(p.SQL(), "");
    EXPECT_EQ(p.gS("X", "vorgabe"), "vorgabe");
    p.TableInit();
    EXPECT_EQ(p.TableCount(), 0);
    EXPECT_NE(p.ErrorText().find(";TSQY_MYSQL.TableInit;Connection-Pointer nicht gesetzt.;"),
              std::string::npos);
    EXPECT_EQ(p.IndexCreate("~U~T~IX1~A~"), "");  // no IndexInit before
    EXPECT_FALSE(p.LocateX("A;B;C;D", ",a,b,c,d"));

    sqldrv::SqliteConnection other("/nonexistent.db");
    error = p.ConnectionLink(&other);
    EXPECT_NE(error.find(";TSQY_MYSQL.ConnectionLink;Invalid class typecast;"), std::string::npos)
        << error;
}

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(MySqlProvider, UnreachableServerIsAnErrorOfDatabaseInit) {
    TSQY_MYSQL p;
    p.SetDbServer("127.0.0.1");
    p.SetDbPort(closedPort());
    p.SetDbDatabase("w260");
    std::string error = p.DatabaseInit();
    EXPECT_NE(error.find(";dede_VQ_SQX_MYSQL;TSQY_MYSQL.DatabaseInit;"), std::string::npos)
        << error;
    EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
    EXPECT_FALSE(p.Connected());
    EXPECT_EQ(p.DatabaseInit(), "");  // not tried again
    EXPECT_EQ(p.Query(), nullptr);
}

// A fresh database on the MariaDB test server behind a login and a database component.
class MySqlDatabaseTest : public ::testing::Test, public testsupport::MariaDbFixture {
protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_EQ(error, "");
        ASSERT_EQ(sqx->Init(), "");
    }
    TSQY_MYSQL& provider() { return static_cast<TSQY_MYSQL&>(*sqx->SQY()); }
};

TEST_F(MySqlDatabaseTest, ComponentConnectsThroughTheLoginData) {
    EXPECT_TRUE(sqx->Connected());
    EXPECT_EQ(sqx->DbType(), "MYSQL");
    EXPECT_NE(dynamic_cast<TSQY_MYSQL*>(sqx->SQY()), nullptr);
    EXPECT_EQ(scalar("SELECT DATABASE()"), database->name());

    // The table end of the schema upgrade, and names in either letter case.
    ASSERT_EQ(sqx->Execute(sqx->fCreateTableStatement(
                  "T=SYL_Logging;IN=SYL_ID;S20=SYL_Aktion;D=SYL_Standkorr;P=SYL_ID")),
              "");
    exec(
        "INSERT INTO syl_logging (SYL_ID, SYL_Aktion) VALUES (1, 'NEW');"
        "INSERT INTO SYL_LOGGING (SYL_ID, SYL_Aktion) VALUES (2, 'EDIT')");
    EXPECT_EQ(sqx->GetMaxValue("SYL_Logging", "SYL_ID"), 2);
    // The server's default engine: InnoDB as the system's own server is set up.
    EXPECT_EQ(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"),
              scalar("SELECT @@default_storage_engine"));

    // The settings table through its cache, with a quote and a backslash in the value.
    exec(
        "CREATE TABLE syi_systemini (SYI_ID INTEGER NOT NULL PRIMARY KEY, SYI_ID_Perm "
        "VARCHAR(38), SYI_MA_ID INTEGER, SYI_Group VARCHAR(50), SYI_Code VARCHAR(50), "
        "SYI_Value VARCHAR(255), SYI_Memo LONGTEXT, SYI_Standkorr DATETIME, "
        "SYI_KrzKorr VARCHAR(20))");
    sqx->SyiSetS("DB", "PFAD", "C:\\Daten\\O'Neil", 0);
    sqx->SyiClearCache();
    EXPECT_EQ(sqx->SyiGetS("db", "pfad", "", 0), "C:\\Daten\\O'Neil");
    sqx->SyiSetD("DB", "STAND", dt(2015, 3, 7, 14, 5, 9), 0);
    sqx->SyiClearCache();
    EXPECT_EQ(sqx->SyiGetD("DB", "STAND", 0, 0), dt(2015, 3, 7, 14, 5, 9));
    ASSERT_EQ(sqx->QueryOpen("SELECT SYI_Standkorr FROM syi_systemini WHERE SYI_ID=1"), "");
    EXPECT_TRUE(IsDateSet(sqx->gD("SYI_Standkorr")));
    sqx->QueryClose();

    sqx->Fini();
    EXPECT_EQ(sqx->SQY(), nullptr);
    EXPECT_TRUE(sqx->TryConnection());
}

TEST_F(MySqlDatabaseTest, LiteralsRoundTripThroughATable) {
    exec(
        "CREATE TABLE T (T_ID INTEGER NOT NULL PRIMARY KEY, T_Text VARCHAR(50), "
        "T_Memo LONGTEXT, T_Zahl DOUBLE, T_Datum DATETIME, T_Ja TinyInt, T_Flag TINYINT(1))");
    const std::string longMemo(20000, 'm');
    struct Row {
        int id;
        std::string text;
        std::string memo;
        double zahl;
        TDateTime datum;
        bool ja;
    } rows[] = {
        {1, "O'Neil", "Zeile 1\r\nZeile 2", 2.5, dt(2015, 3, 7, 14, 5, 9), true},
        {2, "Größe äöü ß €", longMemo, 1E38, dt(1999, 12, 31), false},
        {3, "C:\\A'B\\", "\\'; DROP TABLE T; -- ", -0.001, 5.0, true},
        {4, "\\\\ '' \\n \"", "%_", 0, 0, false},
    };
    for (const auto& r : rows) {
        std::string sql = "INSERT INTO T (T_ID,T_Text,T_Memo,T_Zahl,T_Datum,T_Ja,T_Flag) VALUES (" +
                          sqx->vI(r.id) + "," + sqx->vS(r.text) + "," + sqx->vS(r.memo) + "," +
                          sqx->vR(r.zahl) + "," + sqx->vD(r.datum) + "," + sqx->vB(r.ja) + "," +
                          sqx->vB(r.ja) + ")";
        ASSERT_EQ(sqx->Execute(sql), "") << sql;
    }
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM T ORDER BY T_ID"), "");
    ASSERT_EQ(sqx->RecordCount(), 4);
    for (const auto& r : rows) {
        ASSERT_FALSE(sqx->Eof());
        EXPECT_EQ(sqx->gI("T_ID"), r.id);
        EXPECT_EQ(sqx->gS("T_Text"), r.text);
        EXPECT_EQ(sqx->gS("t_memo"), r.memo);
        EXPECT_DOUBLE_EQ(sqx->gR("T_Zahl"), r.zahl);
        EXPECT_EQ(DateToStamp(sqx->gD("T_Datum")), DateToStamp(r.datum)) << r.id;
        EXPECT_EQ(sqx->gB("T_Ja"), r.ja) << r.id;
        EXPECT_EQ(sqx->gB("T_Flag"), r.ja) << r.id;  // read as Boolean by the server's type
        sqx->Next();
    }
    EXPECT_TRUE(sqx->Eof());
    sqx->QueryClose();
    // A small value that is no date was written as NULL (the zero date above reads as no date).
    EXPECT_EQ(scalar("SELECT T_ID FROM T WHERE T_Datum IS NULL"), "3");

    // Texts compare through their literals: the quote and the backslashes arrive whole.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Text=" + sqx->vS("C:\\A'B\\")), "");
    EXPECT_EQ(sqx->gI("T_ID"), 3);
    ASSERT_EQ(sqx->QueryOpen("SELECT " + sqx->fConCat("T_Text", "'-'", "T_ID") +
                             " AS j FROM T "
                             "WHERE " +
                             sqx->fUpperWithParam("T_Text") + "=" + sqx->vS("GRÖSSE ÄÖÜ SS €") +
                             " OR T_ID=2"),
              "");
    EXPECT_EQ(sqx->gS("j"), "Größe äöü ß €-2");
    ASSERT_EQ(
        sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Datum > " + sqx->vD(dt(2015, 3, 7, 14, 5, 8))),
        "");
    EXPECT_EQ(sqx->RecordCount(), 1);
    EXPECT_EQ(sqx->gI("T_ID"), 1);
}

TEST_F(MySqlDatabaseTest, FailingStatementGivesTheLineWithCrLf) {
    std::string error = sqx->Execute("UPDATE X SET A=1");
    ASSERT_EQ(error.rfind("APPLOG;", 0), 0u) << error;
    EXPECT_TRUE(endsWith(error, " doesn't exist\r\nbei SQL:UPDATE X SET A=1;")) << error;
    EXPECT_NE(error.find(";dede_VQ_SQX_MYSQL;TSQY_MYSQL.Execute;Table '"), std::string::npos)
        << error;
    EXPECT_EQ(sqx->ErrorText(), error);

    error = sqx->QueryOpen("SELECT * FROM X");
    EXPECT_NE(error.find(";TSQY_MYSQL.QueryOpen;"), std::string::npos) << error;
    EXPECT_TRUE(endsWith(error, "\r\nbei SQL:SELECT * FROM X;")) << error;
    EXPECT_TRUE(sqx->Eof());

    error = sqx->ExecuteScript("CREATE TABLE S (A INT); INSERT INTO S VALUES ('x')");
    EXPECT_TRUE(endsWith(error, "\r\nbei SQL:CREATE TABLE S (A INT); INSERT INTO S VALUES ('x');"))
        << error;
    EXPECT_EQ(scalar("SELECT count(*) FROM S"), "0");  // the first statement ran

    error = sqx->Truncate("X");
    EXPECT_NE(error.find(";TSQY_MYSQL.Execute;"), std::string::npos) << error;
    EXPECT_TRUE(endsWith(error, "\r\nbei SQL:TRUNCATE TABLE X;")) << error;
}

TEST_F(MySqlDatabaseTest, FieldReadsAndTheirDefaults) {
    exec("CREATE TABLE T (T_ID INTEGER, T_Text VARCHAR(20), T_Zahl DOUBLE)");
    exec("INSERT INTO T VALUES (1, 'abc', NULL)");
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM T"), "");
    TSQY& p = provider();
    EXPECT_EQ(p.gI("T_Text", 7), 7);  // no number: the default
    EXPECT_EQ(p.gR("T_Zahl", 1.5), 1.5);
    EXPECT_EQ(p.gS("T_Zahl", "leer"), "leer");
    EXPECT_EQ(p.ErrorText(), "");
    EXPECT_EQ(p.gS("T_Fehlt", "x"), "x");
    EXPECT_TRUE(endsWith(p.ErrorText(),
                         ";TSQY_MYSQL.gS;Feld \"T_Fehlt\" nicht gefunden. bei "
                         "Feld:T_Fehlt;"))
        << p.ErrorText();
    EXPECT_EQ(p.gI("T_ID", 9), 9);  // an error left behind keeps the default
    EXPECT_EQ(p.First(), "");       // starts with a clean error
    EXPECT_EQ(p.gI("T_ID", 9), 1);
    EXPECT_EQ(p.sR("T_Zahl", 1E38), "");
    EXPECT_TRUE(p.Query()->value(2).isNull());  // a no-value mark is written as Null
    EXPECT_TRUE(endsWith(p.sZ("T_Fehlt", "x"), ";TSQY_MYSQL.sZ;Feld nicht gefunden.;"));
    EXPECT_TRUE(endsWith(p.sS("T_Fehlt", "x"), ";Feld nicht gefunden. bei Feld:T_Fehlt;"));
}

TEST_F(MySqlDatabaseTest, CachedChangesAreWrittenByApplyUpdates) {
    exec(
        "CREATE TABLE T (T_ID INTEGER NOT NULL PRIMARY KEY, T_Text VARCHAR(20), "
        "T_Datum DATETIME)");
    exec(
        "INSERT INTO T VALUES (1, 'eins', NULL); INSERT INTO T VALUES (2, 'zwei', NULL);"
        "INSERT INTO T VALUES (3, 'drei', NULL)");
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID, T_Text, T_Datum FROM T ORDER BY T_ID"), "");
    ASSERT_TRUE(sqx->LocateI("T_ID", 2));
    EXPECT_EQ(sqx->Edit(), "");
    EXPECT_EQ(sqx->sS("T_Text", "zwo 'x' \\"), "");
    EXPECT_EQ(sqx->sD("T_Datum", dt(2015, 3, 7, 14, 5, 9)), "");
    EXPECT_EQ(sqx->Post(), "");
    ASSERT_TRUE(sqx->LocateI("T_ID", 3));
    EXPECT_EQ(sqx->Delete(), "");
    EXPECT_EQ(sqx->Append(), "");
    EXPECT_EQ(sqx->sI("T_ID", 4), "");
    EXPECT_EQ(sqx->sS("T_Text", "vier"), "");
    EXPECT_EQ(sqx->Post(), "");
    // Nothing reaches the table before ApplyUpdates.
    std::unique_ptr<sqldrv::MariaDbConnection> other =
        std::make_unique<sqldrv::MariaDbConnection>(database->settings());
    ASSERT_EQ(other->open(), "");
    auto rows = [&] {
        sqldrv::ResultSet rs;
        EXPECT_EQ(other->query("SELECT T_ID, T_Text, T_Datum FROM T ORDER BY T_ID", rs), "");
        std::string out;
        for (rs.first(); !rs.eof(); rs.next())
            out += rs.value(0).asText() + "|" + rs.value(1).asText() + "|" + rs.value(2).asText() +
                   ";";
        return out;
    };
    EXPECT_EQ(rows(), "1|eins|;2|zwei|;3|drei|;");

    EXPECT_EQ(sqx->ApplyUpdates(), "");
    EXPECT_EQ(rows(), "1|eins|;2|zwo 'x' \\|07.03.2015 14:05:09;4|vier|;");
    EXPECT_EQ(sqx->gI("T_ID"), 4);       // the cursor stays where it was
    EXPECT_EQ(sqx->ApplyUpdates(), "");  // nothing left to write
    EXPECT_EQ(rows(), "1|eins|;2|zwo 'x' \\|07.03.2015 14:05:09;4|vier|;");

    // A failing write stops and keeps the change.
    ASSERT_TRUE(sqx->LocateI("T_ID", 1));
    EXPECT_EQ(sqx->sI("T_ID", 2), "");
    std::string error = sqx->ApplyUpdates();
    EXPECT_NE(error.find(";TSQY_MYSQL.ApplyUpdates;Duplicate entry"), std::string::npos) << error;
    EXPECT_NE(error.find("\r\nbei SQL:UPDATE T SET T_ID=2 WHERE T_ID=1;"), std::string::npos)
        << error;
    EXPECT_EQ(sqx->sI("T_ID", 5), "");
    EXPECT_EQ(sqx->ApplyUpdates(), "");
    EXPECT_EQ(rows(), "2|zwo 'x' \\|07.03.2015 14:05:09;4|vier|;5|eins|;");
}

TEST_F(MySqlDatabaseTest, StatementsDoNotEndTheRowsBeingRead) {
    exec("CREATE TABLE T (T_ID INTEGER, T_Wert INTEGER)");
    exec("INSERT INTO T VALUES (1, 0); INSERT INTO T VALUES (2, 0); INSERT INTO T VALUES (3, 0)");
    ASSERT_TRUE(sqx->QueryBegin("SELECT T_ID FROM T ORDER BY T_ID", false));
    std::vector<int> seen;
    while (sqx->QueryGetRecord()) {
        seen.push_back(sqx->gI("T_ID"));
        ASSERT_EQ(sqx->Execute("UPDATE T SET T_Wert=1 WHERE T_ID=" + sqx->vI(seen.back())), "");
        provider().FieldInit("T");
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scalar("SELECT sum(T_Wert) FROM T"), "3");
}

TEST_F(MySqlDatabaseTest, CatalogueFromInformationSchema) {
    exec(
        "CREATE TABLE MSR_Regeln (A INTEGER NOT NULL, B INTEGER NOT NULL, C_Text VARCHAR(80), "
        "D_Ja TinyInt, E_Memo LONGTEXT, F_Datum DATETIME, G_Zahl DOUBLE, H_Dec DECIMAL(10,2), "
        "PRIMARY KEY (A, B))");
    exec("CREATE TABLE zweite (X INTEGER)");
    TSQY_MYSQL& p = provider();

    p.TableInit();
    ASSERT_EQ(p.TableCount(), 2);
    EXPECT_EQ(p.TableName(1), "msr_regeln");
    EXPECT_EQ(p.TableName(2), "zweite");
    EXPECT_EQ(p.TableName(3), "");

    p.FieldInit("MSR_Regeln");
    ASSERT_EQ(p.FieldCount(), 8);
    const char* defs[] = {"~A~I~~",      "~B~I~~",       "~C_Text~S~80~", "~D_Ja~B~~",
                          "~E_Memo~M~~", "~F_Datum~D~~", "~G_Zahl~R~~",   "~H_Dec~~~"};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(p.FieldDef(i), defs[i - 1]) << i;
    EXPECT_EQ(p.FieldName(3), "C_Text");
    EXPECT_EQ(p.FieldDef(9), "");
    EXPECT_EQ(p.Field("A"), nullptr);
    p.FieldInit("x' OR '1'='1");  // the name stays inside its literal
    EXPECT_EQ(p.FieldCount(), 0);
    EXPECT_EQ(p.ErrorText(), "");

    p.IndexInit("msr_regeln");
    ASSERT_EQ(p.IndexCount(), 2);
    EXPECT_EQ(p.IndexInfo(1), "~P~msr_regeln~PRIMARY~A~");
    EXPECT_EQ(p.IndexInfo(2), "~P~msr_regeln~PRIMARY~B~");
    EXPECT_EQ(p.IndexText(1), "");
    EXPECT_EQ(p.IndexCreate("~P~msr_regeln~PK~C_Text~"), "");  // has one already

    EXPECT_EQ(p.IndexCreate("~U~msr_regeln~IX1~C_Text~"), "");
    EXPECT_EQ(scalar("SELECT NON_UNIQUE FROM information_schema.STATISTICS WHERE "
                     "TABLE_SCHEMA=DATABASE() AND INDEX_NAME='IX1'"),
              "0");
    ASSERT_EQ(p.IndexCount(), 3);  // read again: the key column appears under its own name
    EXPECT_EQ(p.IndexInfo(3), "~U~msr_regeln~C_Text~C_Text~");
    // The list names key columns, not indexes: the drop finds no index "C_Text" and the
    // create adds a plain index of that name beside IX1.
    EXPECT_EQ(p.IndexCreate("~I~msr_regeln~C_Text~C_Text~"), "");
    EXPECT_EQ(scalar("SELECT count(*) FROM information_schema.STATISTICS WHERE "
                     "TABLE_SCHEMA=DATABASE() AND COLUMN_NAME='C_Text'"),
              "2");
    EXPECT_NE(p.IndexCreate("~I~msr_regeln~IX2~Fehlt~"), "");

    ASSERT_EQ(sqx->Execute("INSERT INTO zweite VALUES (1)"), "");
    EXPECT_EQ(sqx->Truncate("zweite"), "");
    EXPECT_EQ(scalar("SELECT count(*) FROM zweite"), "0");
}

TEST_F(MySqlDatabaseTest, DestroyClosesTheConnection) {
    const std::string id = scalar("SELECT CONNECTION_ID()");
    ASSERT_NE(id, "");
    sqx->Fini();  // frees the provider
    sqldrv::MariaDbConnection other(database->settings());
    ASSERT_EQ(other.open(), "");
    // The server drops the connection a moment later; it is asked until it has, for a while.
    std::string count, error;
    EXPECT_TRUE(testsupport::waitFor([&] {
        sqldrv::ResultSet rs;
        error =
            other.query("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID=" + id, rs);
        count = rs.value(0).asText();
        return !error.empty() || count == "0";
    }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(count, "0");
}

// What the planner reads of a database error.
std::string Gelesen(const std::string& sError) {
    return MeldungFuerBenutzer(sError).sText;
}

// The ways a server drops a connection while the client stands idle: a KILL from another program
// and the idle time-out (wait_timeout, here a second).
std::vector<std::pair<const char*, std::function<std::string(MySqlDatabaseTest&)>>> Abbrueche() {
    return {
        {"KILL",
         [](MySqlDatabaseTest& t) { return t.server->kill(t.scalar("SELECT CONNECTION_ID()")); }},
        {"wait_timeout",
         [](MySqlDatabaseTest& t) {
             const std::string id = t.scalar("SELECT CONNECTION_ID()");
             const std::string error = t.tryExec("SET SESSION wait_timeout=1");
             return error.empty() ? t.server->waitGone(id) : error;
         }},
    };
}

// Outside a transaction the component connects anew and runs the statement that met the drop
// again: reads, writes (sent only on a connection the server still holds) and the start of a
// transaction; nothing is run twice.
TEST_F(MySqlDatabaseTest, ADroppedConnectionIsMadeAnewAndTheStatementRunsAgain) {
    exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20)) ENGINE=InnoDB");
    int k = 0;
    for (const auto& [name, abbruch] : Abbrueche()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(abbruch(*this), "");
        EXPECT_EQ(scalar("SELECT count(*) FROM T"), std::to_string(k));

        ASSERT_EQ(abbruch(*this), "");
        EXPECT_EQ(tryExec("INSERT INTO T VALUES (" + std::to_string(++k) + ", 'ohne')"), "");
        EXPECT_EQ(sqx->RowsAffected(), 1);

        ASSERT_EQ(abbruch(*this), "");
        ASSERT_EQ(sqx->TransactionStart(), "");
        EXPECT_TRUE(sqx->InTransaction());
        EXPECT_EQ(tryExec("INSERT INTO T VALUES (" + std::to_string(++k) + ", 'mit')"), "");
        EXPECT_EQ(sqx->TransactionCommit(), "");
        EXPECT_EQ(scalar("SELECT count(*) FROM T"), std::to_string(k));
        EXPECT_TRUE(sqx->Connected());
    }
}

// Inside a transaction the drop fails the change: the server has discarded what it wrote (what
// a table without transactions got may stand, which the planner is told once the change had
// written), the rest does not run on a new connection, the commit fails, a rollback has nothing
// left to do; the next call connects anew.
TEST_F(MySqlDatabaseTest, ADropInsideATransactionFailsTheChangeAndTheNextCallConnects) {
    exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    const std::string kNichts =
        "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Es wurde "
        "nichts gespeichert; bitte versuchen Sie es noch einmal.";
    const std::string kTeilweise =
        "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Die Änderung "
        "ist nicht oder nur zum Teil gespeichert; bitte laden Sie die Anzeige neu und prüfen Sie "
        "sie.";
    for (const auto& [name, abbruch] : Abbrueche()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sqx->TransactionStart(), "");
        ASSERT_EQ(tryExec("UPDATE T SET K=5 WHERE K=99"), "");  // finds no row
        ASSERT_EQ(abbruch(*this), "");
        const std::string error = tryExec("INSERT INTO T VALUES (1)");
        EXPECT_EQ(Gelesen(error), kNichts) << error;
        EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT count(*) FROM T")), kNichts);
        EXPECT_EQ(Gelesen(sqx->TransactionCommit()), kNichts);
        EXPECT_FALSE(sqx->InTransaction());
        EXPECT_EQ(scalar("SELECT count(*) FROM T"), "0");

        ASSERT_EQ(sqx->TransactionStart(), "");
        ASSERT_EQ(tryExec("INSERT INTO T VALUES (1)"), "");
        ASSERT_EQ(abbruch(*this), "");
        EXPECT_EQ(Gelesen(tryExec("INSERT INTO T VALUES (2)")), kTeilweise);
        EXPECT_EQ(Gelesen(sqx->TransactionCommit()), kTeilweise);
        EXPECT_EQ(scalar("SELECT count(*) FROM T"), "0");

        ASSERT_EQ(sqx->TransactionStart(), "");
        ASSERT_EQ(tryExec("INSERT INTO T VALUES (3)"), "");
        ASSERT_EQ(abbruch(*this), "");
        EXPECT_EQ(sqx->TransactionRollback(), "");
        EXPECT_EQ(scalar("SELECT count(*) FROM T"), "0");
    }
}

// A write that the server was running when the connection went may have been carried out: it
// is not run again, and the planner is told that it is not known whether it was stored.
TEST_F(MySqlDatabaseTest, AWriteTheServerMayHaveRunIsNotRunAgain) {
    exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    const std::string id = scalar("SELECT CONNECTION_ID()");
    std::atomic<bool> ended{false};
    std::string killed;
    // Another program ends the connection while the statement runs (it sleeps on the server).
    std::thread other([&] {
        sqldrv::MariaDbConnection admin(server->settings(""));
        killed = admin.open();
        if (!killed.empty()) return;
        testsupport::waitFor([&] {
            sqldrv::ResultSet rs;
            admin.query("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID=" + id +
                            " AND INFO LIKE 'INSERT%'",
                        rs);
            return ended || rs.value(0).asText() == "1";
        });
        if (!ended) killed = admin.execute("KILL CONNECTION " + id);
    });
    // The server's sleep ends early when the connection is killed; a second run would sleep
    // and insert.
    const std::string error = tryExec("INSERT INTO T SELECT 7 FROM DUAL WHERE SLEEP(600)=0");
    ended = true;
    other.join();
    ASSERT_EQ(killed, "");
    EXPECT_EQ(Gelesen(error),
              "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob "
              "sie gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen "
              "Sie die Änderung.")
        << error;
    EXPECT_EQ(scalar("SELECT count(*) FROM T"), "0");
    EXPECT_NE(scalar("SELECT CONNECTION_ID()"), id);
}

// The component on the test server behind a relay of the test's own, which can go silent (a
// VPN or cable break: nothing answers, nothing is closed); its connection waits a second for an
// answer and for a connect.
class MySqlSilentNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        const auto server = testsupport::MariaDbServer::fromEnvironment(why);
        if (!server) GTEST_SKIP() << why;
        relay = std::make_unique<testsupport::TcpRelay>(server->host, server->port);
        ASSERT_EQ(relay->error(), "");
        db = std::make_unique<testsupport::MariaDbFixture>(server->via("127.0.0.1", relay->port()));
        ASSERT_EQ(db->error, "");
        ASSERT_EQ(db->sqx->Init(), "");
        ASSERT_TRUE(testsupport::ShortenTimeouts(*db->sqx, std::chrono::seconds(1)));
        db->exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    }
    // The scratch database is dropped through the relay.
    void TearDown() override {
        if (relay) relay->resume();
    }
    std::unique_ptr<testsupport::TcpRelay> relay;
    std::unique_ptr<testsupport::MariaDbFixture> db;
};

// A load (a TWiederverbindenEinmal scope) on a silent network waits for the first statement's
// answer, and then fails at once for the rest of its calls, nested scopes included, with the
// same words: the server that did not answer is not asked again, nor is a connect tried. Outside
// a load each call tries to connect, as before. Once the network is back the next load works.
TEST_F(MySqlSilentNetworkTest, ALoadWaitsOnceAndThenFailsAtOnce) {
    TSQX* sqx = db->sqx;
    ASSERT_EQ(db->tryExec("INSERT INTO T VALUES (1)"), "");
    const std::string kAntwortetNicht =
        "Der Datenbankserver antwortet nicht. Bitte versuchen Sie es in einem Augenblick noch "
        "einmal; gelingt es weiterhin nicht, fragen Sie Ihren System-Administrator.";
    relay->silence();
    const int before = relay->connections();
    {
        TWiederverbindenEinmal laden;
        EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT count(*) FROM T")), kAntwortetNicht);
        EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT K FROM T")), kAntwortetNicht);
        EXPECT_EQ(Gelesen(db->tryExec("INSERT INTO T VALUES (2)")), kAntwortetNicht);
        {
            TWiederverbindenEinmal innen;
            EXPECT_EQ(Gelesen(sqx->TransactionStart()), kAntwortetNicht);
        }
        EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT K FROM T")), kAntwortetNicht);
        EXPECT_EQ(relay->connections(), before);
    }
    // Outside a load the call tries to connect, which the silent network does not answer.
    EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT K FROM T")), kAntwortetNicht);
    EXPECT_EQ(relay->connections(), before + 1);

    relay->resume();
    TWiederverbindenEinmal laden;
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "1");
    EXPECT_EQ(relay->connections(), before + 2);
}

// A table lock that another program holds (a backup's LOCK TABLES) makes a load wait once: the
// server lets a session wait for a lock shorter than the program waits for an answer, so the
// load hears that the data are locked, on a connection that stands; the rest of the load fails
// at once instead of waiting as long at each statement. Once the lock is gone the next load
// works on the same connection.
TEST_F(MySqlSilentNetworkTest, ATableLockHeldByAnotherProgramCostsALoadOneWait) {
    TSQX* sqx = db->sqx;
    // A second for the lock wait, two for the answer.
    ASSERT_TRUE(testsupport::ShortenTimeouts(*sqx, std::chrono::seconds(2)));
    ASSERT_EQ(db->tryExec("INSERT INTO T VALUES (1)"), "");
    sqldrv::MariaDbConnection backup(db->database->settings());
    ASSERT_EQ(backup.open(), "");
    ASSERT_EQ(backup.execute("LOCK TABLES T WRITE"), "");
    const int before = relay->connections();
    {
        TWiederverbindenEinmal laden;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT count(*) FROM T")),
                      "Die Daten sind gerade von einem anderen Benutzer gesperrt. Bitte versuchen "
                      "Sie es in einem Augenblick noch einmal.");
        EXPECT_TRUE(sqx->Fehlschlag().Gesperrt());
    }
    ASSERT_EQ(backup.execute("UNLOCK TABLES"), "");
    TWiederverbindenEinmal laden;
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "1");
    EXPECT_EQ(relay->connections(), before);
}

// A write that went out before the network went silent may have been carried out: it is not
// sent again, and the planner reads that it is not known whether it was stored. A connect is
// tried at once, to end the lost session on the server before anything else is read (the
// silent network does not answer it either). The server ran the write once.
TEST_F(MySqlSilentNetworkTest, AWriteThatWentOutIsNotRunAgain) {
    relay->silenceAfter("INSERT INTO T");
    const int before = relay->connections();
    const std::string error = db->tryExec("INSERT INTO T VALUES (7)");
    EXPECT_EQ(Gelesen(error),
              "Die Verbindung zum Datenbankserver ist abgebrochen, während die Änderung lief; ob "
              "sie gespeichert wurde, ist nicht sicher. Bitte laden Sie die Anzeige neu und prüfen "
              "Sie die Änderung.")
        << error;
    EXPECT_EQ(relay->connections(), before + 1);
    relay->resume();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "1");
}

// The server of the test's own, restarted while a database component stays open: while it is
// down, each call says so (and does not run on), and once it is back the component works on, a
// transaction that was open when it went failing as a whole.
class MySqlServerRestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { eigener = new testsupport::PrivateMariaDbServer(); }
    static void TearDownTestSuite() {
        delete eigener;
        eigener = nullptr;
    }
    void SetUp() override {
        if (!eigener->skipReason.empty()) GTEST_SKIP() << eigener->skipReason;
        ASSERT_EQ(eigener->error, "");
        db = std::make_unique<testsupport::MariaDbFixture>(*eigener->server);
        ASSERT_EQ(db->error, "");
        ASSERT_EQ(db->sqx->Init(), "");
    }
    static testsupport::PrivateMariaDbServer* eigener;
    std::unique_ptr<testsupport::MariaDbFixture> db;
};

testsupport::PrivateMariaDbServer* MySqlServerRestartTest::eigener = nullptr;

TEST_F(MySqlServerRestartTest, TheComponentWorksOnAfterTheServerRestarted) {
    TSQX* sqx = db->sqx;
    db->exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB");
    ASSERT_EQ(db->tryExec("INSERT INTO T VALUES (1)"), "");

    ASSERT_EQ(eigener->halt(), "");
    const std::string kNichtErreichbar =
        "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
        "aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt es weiterhin "
        "nicht, fragen Sie Ihren System-Administrator.";
    EXPECT_EQ(Gelesen(sqx->QueryOpen("SELECT count(*) FROM T")), kNichtErreichbar);
    EXPECT_EQ(Gelesen(sqx->TransactionStart()), kNichtErreichbar);
    EXPECT_FALSE(sqx->InTransaction());
    EXPECT_EQ(Gelesen(db->tryExec("INSERT INTO T VALUES (2)")), kNichtErreichbar);
    ASSERT_EQ(eigener->resume(), "");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "1");
    ASSERT_EQ(sqx->TransactionStart(), "");
    ASSERT_EQ(db->tryExec("INSERT INTO T VALUES (2)"), "");
    ASSERT_EQ(sqx->TransactionCommit(), "");

    // A restart in the middle of a change.
    ASSERT_EQ(sqx->TransactionStart(), "");
    ASSERT_EQ(db->tryExec("INSERT INTO T VALUES (3)"), "");
    ASSERT_EQ(eigener->halt(), "");
    ASSERT_EQ(eigener->resume(), "");
    EXPECT_EQ(Gelesen(db->tryExec("INSERT INTO T VALUES (4)")),
              "Die Verbindung zum Datenbankserver ist während der Änderung abgebrochen. Die "
              "Änderung ist nicht oder nur zum Teil gespeichert; bitte laden Sie die Anzeige neu "
              "und prüfen Sie sie.");
    EXPECT_NE(sqx->TransactionCommit(), "");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "2");
    EXPECT_EQ(db->tryExec("INSERT INTO T VALUES (3)"), "");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T"), "3");
}

}  // namespace
}  // namespace vq
