/*
 * Checks the SQL Server provider TSQY_ADOMDF at three levels. Pure dialect calls build literals,
 * type names, fragments and connection strings. A fixture whose FakeEngine is programmed with
 * fail, answer and table, and whose log is read back, covers session setup, error texts, linked
 * queries and the catalogue. Real FreeTDS connects to a closed loopback port, and a provider is
 * also made by TSQX from login data. Errors come back as strings ending in
 * ";unit;Class.Method;message bei SQL:statement;", and "" means success.
 */
#include "dede_VQ_SQX_ADOMDF.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "TComponent.h"
#include "cmod_date.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "fake_connection.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::FakeConnection;
using testsupport::FakeEngine;
using testsupport::ScopedEnv;
using testsupport::contains;
using testsupport::dt;
using testsupport::endsWith;
using Texts = std::vector<std::string>;
using FT = TFieldType;

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    // Binding with sin_port left at 0 lets the kernel pick a free loopback port; getsockname reads
    // it back, and closing the socket leaves that port with no listener, so a connect to it is
    // refused.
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

// Dates follow one rule: 0, 5.0 and kNoDateBound all give fourteen zeros, while a real date
// becomes a quoted day-first text such as '07.03.2015 14:05:09', which the session reads through
// SET DATEFORMAT dmy.
TEST(SqlServerDialect, LiteralsTypeNamesAndFragments) {
    TSQY_ADOMDF p;
    // Each got is computed while the array is built, so every call runs before the first check.
    struct Case {
        std::string got, expected;
    } cases[] = {
        {p.vS("O'Neil"), "'O''Neil'"},
        {p.vS("a\x01"
              "b"),
         "'a''b'"},  // the stand-in character of the doubling
        {p.vS("C:\\A"), "'C:\\A'"},
        {p.vS(""), "''"},
        {p.vX("Größe'x", 6), "'Größe'''"},
        {p.vI(-42), "-42"},
        {p.vR(2.5), "2.5"},
        {p.vB(true), "1"},
        {p.vB(false), "0"},
        {p.vD(0), "00000000000000"},
        {p.vD(5.0), "00000000000000"},
        {p.vD(kNoDateBound), "00000000000000"},
        {p.vD(dt(2015, 3, 7, 14, 5, 9)), "'07.03.2015 14:05:09'"},
        {p.vZ("20150307140509"), "20150307140509"},
        {p.tS_Length(20), "VARCHAR(20)"},
        {p.tS(), "VARCHAR"},
        {p.tI(), "INT"},
        {p.tR(), "FLOAT"},
        {p.tD(), "DATETIME"},
        {p.tB(), "BIT"},
        {p.tM(), "TEXT"},
        {p.fUpper(), "UCASE"},
        {p.fUpperWithParam(" MST_Text "), "UPPER(MST_Text)"},
        {p.fIsNullWithParam(" X "), "(ISNULL(X,0)=0)"},
        {p.fTextGleich(" T ", "a'b "),
         "(T COLLATE Latin1_General_BIN2='a''b ' AND LEN(T+'.')=LEN('a''b '+'.'))"},
        {p.fTextGleich("T", ""), "(T IS NULL OR LEN(T+'.')=1)"},
        {p.fBooleanQuery(" X "), "(X<>0)"},
        {p.fConCat("A", "B", "", "D"), "(A + B + D)"},
        {p.fConCat("A", "B", "C", "D", "E", "F"), "(A + B + C + D + E + F)"},
        {p.fCreateTableEnd(), ")"},
        {p.fWhereIn("1,2,3", 2, "X"), "1,2,3"},
        // a table of rows and an update through a join, in the server's own forms
        {p.fZeilen("n", {"k", "v"}, {{"1", "NULL"}, {"2", "'x'"}}),
         "(VALUES (1,NULL),(2,'x')) AS n (k,v)"},
        {p.fUpdateMit("T", "(VALUES (1,2)) AS n (k,v)", "T.ID=n.k", "W=n.v", "A=1"),
         "UPDATE T SET W=n.v FROM T INNER JOIN (VALUES (1,2)) AS n (k,v) ON T.ID=n.k WHERE A=1"},
        {p.fCreateTableStatement("T=SYL_Logging;IN=SYL_ID;S20=SYL_Aktion;B=SYL_Ja;D=SYL_Standkorr;"
                                 "M=SYL_Memo;R=SYL_Wert;P=SYL_ID"),
         "CREATE TABLE SYL_Logging (SYL_ID INT NOT NULL,SYL_Aktion VARCHAR(20),SYL_Ja BIT,"
         "SYL_Standkorr DATETIME,SYL_Memo TEXT,SYL_Wert FLOAT,PRIMARY KEY (SYL_ID))"},
        {p.Provider(), "SQLOLEDB.1"},
        {p.DbType(), "ADOMDF"},
        {p.Version(), "1"},
    };
    // The index in the message points to the failing row, since the strings alone may not be
    // unique.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// The memo already holds escaped text. As the cases show, a doubled quote or backslash, and even
// four of them, reduce to one character before the value is quoted again, so "a''''b" yields
// 'a''b'. CR/LF pass through unchanged and an empty memo gives ''.
TEST(SqlServerDialect, MemoUpdateUndoesEscapingTheMemoCarries) {
    TSQY_ADOMDF p;
    struct Case {
        const char *memo, *literal;
    } cases[] = {
        {"it''s", "'it''s'"},  // a doubled quote is one quote in the database
        {"it's", "'it''s'"},
        {"a''''b", "'a''b'"},                // four quotes are one
        {"C:\\\\Daten", "'C:\\Daten'"},      // two backslashes are one
        {"C:\\\\\\\\Daten", "'C:\\Daten'"},  // and so are four
        {"Zeile 1\r\nZeile 2", "'Zeile 1\r\nZeile 2'"},
        {"", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.fMemoUpdateStatement("T_Memo", c.memo, "T", "T_ID", 7),
                  std::string("UPDATE T SET T_Memo=") + c.literal + " WHERE T_ID=7;")
            << c.memo;
}

// Passing nullptr to ScopedEnv leaves the driver variable without a value for this scope, so
// OdbcConnectionString uses the default Driver={FreeTDS}.
TEST(SqlServerConnection, ConnectionDataBecomeAnOdbcConnectionString) {
    ScopedEnv driver("W260_MSSQL_ODBC_DRIVER", nullptr);
    TSQY_ADOMDF p;
    p.SetDbServer("db01");
    p.SetDbDatabase("w260");
    p.SetUser("planer");
    p.SetPassword("geheim");
    EXPECT_EQ(p.ConnectionString(),
              "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=planer;Password=geheim;"
              "Initial Catalog=w260;Data Source=db01;Use Procedure for Prepare=1;"
              "Auto Translate=True;Packet Size=4096;Use Encryption for Data=False;"
              "Tag with column collation when possible=False");

    // In " db01 , 1433 " the server text is split at the comma and trimmed into Server and Port. A
    // port from SetDbPort gives the same Port key. "db01,abc" has no numeric port and stays whole
    // in Server. A password containing ";UID=" stays inside its braces, and an empty one gives
    // PWD={}.
    struct Case {
        const char* server;
        int port;
        const char* password;
        const char* expected;
    } cases[] = {
        {"db01", 0, "geheim",
         "Driver={FreeTDS};Server={db01};Database={w260};UID={planer};PWD={geheim};"
         "ClientCharset={UTF-8};"},
        {" db01 , 1433 ", 0, "geheim",
         "Driver={FreeTDS};Server={db01};Port={1433};Database={w260};UID={planer};"
         "PWD={geheim};ClientCharset={UTF-8};"},
        {"db01", 1500, "geheim",
         "Driver={FreeTDS};Server={db01};Port={1500};Database={w260};UID={planer};"
         "PWD={geheim};ClientCharset={UTF-8};"},
        {"db01\\SQLEXPRESS", 0, "a;UID=sa;PWD=x",
         "Driver={FreeTDS};Server={db01\\SQLEXPRESS};Database={w260};UID={planer};"
         "PWD={a;UID=sa;PWD=x};ClientCharset={UTF-8};"},
        {"db01,abc", 0, "",
         "Driver={FreeTDS};Server={db01,abc};Database={w260};UID={planer};PWD={};"
         "ClientCharset={UTF-8};"},
    };
    // Each pass sets server, port and password again, so no case inherits the previous one's
    // values; database and user stay as set above.
    for (const auto& c : cases) {
        p.SetDbServer(c.server);
        p.SetDbPort(c.port);
        p.SetPassword(c.password);
        EXPECT_EQ(p.OdbcConnectionString(), c.expected) << c.server;
    }
    // rfind with position 0 only matches at the start, so this checks that the named driver is the
    // prefix.
    ScopedEnv named("W260_MSSQL_ODBC_DRIVER", "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(p.OdbcConnectionString().rfind("Driver={ODBC Driver 18 for SQL Server};", 0), 0u);
}

// A provider connected to the recording engine.
class SqlServerProvider : public testsupport::FakeProviderTest<TSQY_ADOMDF> {
protected:
    Texts executed() { return take("execute"); }
};

// DatabaseInit opens the connection and sends both SET statements; the second call returns ""
// without opening again, as the single "open" entry shows.
TEST_F(SqlServerProvider, SessionReadsDatesDayFirstAndMemosWhole) {
    TSQY_ADOMDF fresh;
    fresh.SetConnectionFactory(FakeConnection::factory(engine));
    ASSERT_EQ(fresh.DatabaseInit(), "");
    EXPECT_EQ(engine->log(),
              "open: \n"
              "execute: SET DATEFORMAT dmy\n"
              "execute: SET TEXTSIZE 2147483647\n");
    EXPECT_TRUE(fresh.Connected());
    EXPECT_EQ(fresh.DatabaseInit(), "");  // once
    EXPECT_EQ(engine->texts("open").size(), 1u);

    // Without day-first dates the literals would be misread: the session is not used.
    auto strict = std::make_shared<FakeEngine>();
    // The strict engine fails any statement matching "DATEFORMAT", so the first session setting
    // fails.
    strict->fail("DATEFORMAT", "[FreeTDS][SQL Server]Falsche Syntax");
    TSQY_ADOMDF q;
    q.SetConnectionFactory(FakeConnection::factory(strict));
    std::string error = q.DatabaseInit();
    EXPECT_TRUE(endsWith(error,
                         ";dede_VQ_SQX_ADOMDF;TSQY_ADOMDF.DatabaseInit;[FreeTDS][SQL "
                         "Server]Falsche Syntax bei SQL:SET DATEFORMAT dmy;"))
        << error;
    // After the failed setup the provider stays unconnected and does not retry, and Next reports
    // that no query pointer is set.
    EXPECT_FALSE(q.Connected());
    EXPECT_EQ(q.DatabaseInit(), "");
    EXPECT_TRUE(contains(q.Next(), ";TSQY_ADOMDF.Next;Pointer nicht gesetzt.;"));

    // A connection handed in gets the same session settings.
    auto other = std::make_shared<FakeEngine>();
    // ConnectionLink opens the handed-in connection and sends the same two settings as
    // DatabaseInit.
    FakeConnection link(other);
    TSQY_ADOMDF r;
    EXPECT_EQ(r.ConnectionLink(&link), "");
    EXPECT_EQ(other->log(),
              "open: \n"
              "execute: SET DATEFORMAT dmy\n"
              "execute: SET TEXTSIZE 2147483647\n");
}

TEST_F(SqlServerProvider, StatementsAndTheirErrors) {
    EXPECT_EQ(p.Truncate("T"), "");
    // The date literal goes into the statement text unchanged, in its quoted day-first form.
    EXPECT_EQ(p.Execute("UPDATE T SET D=" + p.vD(dt(2015, 3, 7, 14, 5, 9)) + " WHERE ID=1"), "");
    EXPECT_EQ(p.ExecuteScript("DELETE FROM T"), "");
    EXPECT_EQ(executed(),
              (Texts{"TRUNCATE TABLE T", "UPDATE T SET D='07.03.2015 14:05:09' WHERE ID=1",
                     "DELETE FROM T"}));

    // Any statement matching "X" fails from here on, including the TRUNCATE below; statements on T
    // do not match.
    engine->fail("X", "[FreeTDS][SQL Server]Invalid object name 'X'.");
    std::string error = p.Execute("UPDATE X SET A=1");
    EXPECT_TRUE(endsWith(error,
                         ";dede_VQ_SQX_ADOMDF;TSQY_ADOMDF.Execute;[FreeTDS][SQL "
                         "Server]Invalid object name 'X'. bei SQL:UPDATE X SET A=1;"))
        << error;
    error = p.QueryOpen("SELECT * FROM X");
    EXPECT_TRUE(endsWith(error,
                         ";TSQY_ADOMDF.QueryOpen;[FreeTDS][SQL Server]Invalid object name "
                         "'X'. bei SQL:SELECT * FROM X;"))
        << error;
    // A failed QueryOpen leaves no rows, so Eof is true.
    EXPECT_TRUE(p.Eof());
    EXPECT_TRUE(endsWith(p.Truncate("X"), " bei SQL:TRUNCATE TABLE X;"));

    engine->answer("FROM T", FakeEngine::rows({"T_ID", "T_Text"}, {{1, "abc"}}));
    ASSERT_EQ(p.QueryOpen("SELECT * FROM T"), "");
    // A missing field returns the given default and leaves an error text naming the field after
    // "bei Feld:".
    EXPECT_EQ(p.gS("T_Fehlt", "x"), "x");
    EXPECT_TRUE(endsWith(p.ErrorText(),
                         ";TSQY_ADOMDF.gS;Feld \"T_Fehlt\" nicht gefunden. bei Feld:T_Fehlt;"))
        << p.ErrorText();
    // While that error stands, even an existing field returns its default; the QueryOpen that
    // follows clears the error.
    EXPECT_EQ(p.gI("T_ID", 9), 9);  // an error left behind keeps the default, as on Access
    EXPECT_EQ(p.QueryOpen("SELECT * FROM T"), "");
    // Text that is not a number reads as 0, not as the default.
    EXPECT_EQ(p.gI("T_Text", 9), 0);  // no number: 0
    EXPECT_EQ(p.gI("T_ID", 9), 1);
}

// QueryLink binds an outside ResultSet, QueryActivate fills it (2 rows here) and moves through it
// with Next, and QueryUnLink empties it and leaves the provider at Eof.
TEST_F(SqlServerProvider, LinkedQueryIsTheOneQueryActivateOpens) {
    engine->answer("FROM T", FakeEngine::rows({"T_ID"}, {{1}, {2}}));
    sqldrv::ResultSet linked;
    EXPECT_EQ(p.QueryLink(&linked), "");
    EXPECT_EQ(p.QueryActivate("SELECT T_ID FROM T"), "");
    EXPECT_EQ(linked.recordCount(), 2);
    EXPECT_EQ(p.gI("T_ID", 0), 1);
    EXPECT_EQ(p.Next(), "");
    EXPECT_EQ(p.gI("T_ID", 0), 2);
    EXPECT_EQ(p.QueryUnLink(), "");
    EXPECT_EQ(linked.recordCount(), 0);
    EXPECT_TRUE(p.Eof());
}

TEST_F(SqlServerProvider, CatalogueTableOfTheConnection) {
    // Columns are given as (name, type, size), indexes as (name, columns, two flags); the first
    // index has both flags set and is listed as P, the second has neither and is listed as I.
    engine->table("MSR_Regeln",
                  {{"MSR_ID", FT::ftInteger, 0},
                   {"MSR_Text", FT::ftString, 80},
                   {"MSR_Aktiv", FT::ftBoolean, 0},
                   {"MSR_Memo", FT::ftMemo, 0},
                   {"MSR_Standkorr", FT::ftDateTime, 0},
                   {"MSR_Betrag", FT::ftFloat, 0},
                   {"MSR_Guid", FT::ftGuid, 0}},
                  {{"PK__MSR_Regeln", "MSR_ID", true, true},
                   {"IX_Text", "MSR_Text;MSR_Aktiv", false, false}});
    p.TableInit();
    ASSERT_EQ(p.TableCount(), 1);
    EXPECT_EQ(p.TableName(1), "MSR_Regeln");

    p.FieldInit("MSR_Regeln");
    // FieldDef has the form ~name~letter~size~; ftGuid has no letter, so that part is empty.
    const Texts defs = {"~MSR_ID~I~0~",   "~MSR_Text~S~80~",     "~MSR_Aktiv~B~0~",
                        "~MSR_Memo~M~0~", "~MSR_Standkorr~D~0~", "~MSR_Betrag~R~0~",
                        "~MSR_Guid~~0~"};
    ASSERT_EQ(p.FieldCount(), 7);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(p.FieldDef(i), defs[i - 1]) << i;
    // The lookup ignores letter case: "msr_text" finds MSR_Text.
    ASSERT_NE(p.Field("msr_text"), nullptr);
    EXPECT_EQ(p.Field("msr_text")->size, 80);
    ASSERT_EQ(p.IndexCount(), 2);
    EXPECT_EQ(p.IndexInfo(1), "~P~MSR_Regeln~PK__MSR_Regeln~MSR_ID~");
    EXPECT_EQ(p.IndexInfo(2), "~I~MSR_Regeln~IX_Text~MSR_Text;MSR_Aktiv~");
    EXPECT_EQ(p.IndexText(2), "CREATE INDEX [IX_Text] ON [MSR_Regeln] (MSR_Text;MSR_Aktiv)");

    engine->clearCalls();
    // For kind U the existing IX_Text is dropped and then created again as unique. As expected,
    // the column list comes from the stored index with ASC appended, not from the "MSR_Text" in
    // the spec.
    EXPECT_EQ(p.IndexCreate("~U~MSR_Regeln~IX_Text~MSR_Text~"), "");
    EXPECT_EQ(engine->texts("execute"),
              (Texts{"DROP INDEX IX_Text ON MSR_Regeln",
                     "CREATE UNIQUE INDEX IX_Text ON MSR_Regeln (MSR_Text;MSR_Aktiv ASC)"}));
    // After the create the index list is read from the engine again.
    EXPECT_EQ(engine->texts("indexes"), Texts{"MSR_Regeln"});  // read again afterwards

    // For an unknown table FieldCount is 0, the error is kept, and a later IndexCreate on it does
    // nothing and returns "".
    p.FieldInit("Fehlt");
    EXPECT_EQ(p.FieldCount(), 0);
    EXPECT_TRUE(contains(p.ErrorText(), ";TSQY_ADOMDF.FieldInit;Table 'Fehlt' not found.;"));
    EXPECT_EQ(p.IndexCreate("~U~Fehlt~IX~A~"), "");  // no catalogue table: nothing
}

// The real way down: FreeTDS through the ODBC driver manager, to a port where nothing listens.
TEST(SqlServerProviderAlone, ConnectsThroughFreeTds) {
    ScopedEnv driver("W260_MSSQL_ODBC_DRIVER", nullptr);
    // Declared before p, so the link outlives the provider it is handed to.
    sqldrv::OdbcConnection link;  // a connection handed in outlives the provider
    TSQY_ADOMDF p;
    p.SetDbServer("127.0.0.1," + std::to_string(closedPort()));
    p.SetDbDatabase("w260");
    p.SetUser("planer");
    p.SetPassword("geheim");
    std::string error = p.DatabaseInit();
    // The error carries the driver's own text but never the password.
    EXPECT_TRUE(contains(error, ";dede_VQ_SQX_ADOMDF;TSQY_ADOMDF.DatabaseInit;[FreeTDS]")) << error;
    EXPECT_FALSE(contains(error, "geheim"));
    EXPECT_FALSE(p.Connected());
    EXPECT_EQ(p.DatabaseInit(), "");  // not tried again

    // A connection handed in unconnected gets the provider's connection string.
    error = p.ConnectionLink(&link);
    // The unconnected link receives the provider's connection string and then fails its connect.
    EXPECT_TRUE(contains(error, ";TSQY_ADOMDF.ConnectionLink;[FreeTDS]")) << error;
    EXPECT_EQ(link.settings().connectionString, p.OdbcConnectionString());

    // A "}" in the connection data is refused before any connect.
    TSQY_ADOMDF q;
    auto engine = std::make_shared<FakeEngine>();
    q.SetConnectionFactory(FakeConnection::factory(engine));
    // A "}" would end the braced value early, so DatabaseInit refuses the data before the factory
    // is used; the engine records no call, and the second link's connection string stays empty.
    q.SetPassword("x};UID=sa");
    error = q.DatabaseInit();
    EXPECT_TRUE(contains(error,
                         ";TSQY_ADOMDF.DatabaseInit;Die Verbindungsdaten enthalten das "
                         "Zeichen \"}\""))
        << error;
    EXPECT_TRUE(engine->calls().empty());
    sqldrv::OdbcConnection unsafe;
    EXPECT_TRUE(contains(q.ConnectionLink(&unsafe), "Die Verbindungsdaten enthalten"));
    EXPECT_EQ(unsafe.settings().connectionString, "");
}

// The database component makes this provider for type "MSSQL" and copies the login data in.
TEST(SqlServerProviderAlone, DatabaseComponentCreatesItForMsSql) {
    ScopedEnv driver("W260_MSSQL_ODBC_DRIVER", nullptr);
    // owner holds sqx and login, which are created with new and given owner as their parent.
    TComponent owner{nullptr};
    auto* sqx = new TSQX(&owner);
    auto* login = new TUserLogin(&owner);
    sqx->SetUserLogin(login);
    // The leading blank and the mixed case still select the MSSQL provider.
    login->SetDbType(" MsSql");
    login->SetDbServer("127.0.0.1");
    login->SetDbPort(closedPort());
    login->SetDbDatabase("w260");
    login->SetUser("planer");
    // Init fails because nothing listens on the port, yet the provider remains in place, and
    // Provider and vD answer through it.
    std::string error = sqx->Init();
    EXPECT_TRUE(contains(error, ";TSQY_ADOMDF.DatabaseInit;[FreeTDS]")) << error;
    auto* p = dynamic_cast<TSQY_ADOMDF*>(sqx->SQY());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sqx->Provider(), "SQLOLEDB.1");
    EXPECT_TRUE(contains(p->OdbcConnectionString(), "Server={127.0.0.1};Port={"));
    EXPECT_TRUE(contains(sqx->vD(dt(2015, 3, 7)), "'07.03.2015 00:00:00'"));
}

}  // namespace
}  // namespace vq
