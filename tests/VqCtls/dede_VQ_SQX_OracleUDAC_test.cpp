/*
 * Tests for the Oracle provider TSQY_OracleUDAC: how it writes literals, type names and SQL
 * fragments, splits IN lists, cuts long memos into PL/SQL blocks, maps dictionary column types and
 * builds ODBC connection strings, and how it opens sessions, runs statements and queries, and
 * reads the catalogue. The dialect tests call a provider that has no session. The fixture tests
 * connect through FakeConnection, whose FakeEngine logs each open, close, script, query and
 * execute, so the expected traffic is compared as text. Every operation returns an error string
 * that ends in "module;method;message;" pieces, and an empty string means success.
 */
#include "dede_VQ_SQX_OracleUDAC.h"

#include <gtest/gtest.h>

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

// The date cases show three bands. Zero and negative values give NULL. A small positive value and
// kNoDateBound give an empty quoted string. A real date is written in the same hyphen-date,
// dot-time layout that DatabaseInit sets as the session's NLS_DATE_FORMAT, so Oracle can read the
// literal back. vX counts characters, not bytes: six characters keep the quote, which is still
// doubled. fConCat skips empty arguments, and fTextGleich turns an empty value into IS NULL.
TEST(OracleDialect, LiteralsTypeNamesAndFragments) {
    TSQY_OracleUDAC p;
    struct Case {
        std::string got, expected;
    } cases[] = {
        {p.vS("O'Neil"), "'O''Neil'"},
        {p.vS("C:\\A"), "'C:\\A'"},
        {p.vS(""), "''"},
        {p.vX("Größe'x", 6), "'Größe'''"},
        {p.vI(-42), "-42"},
        {p.vR(2.5), "2.5"},
        {p.vB(true), "1"},
        {p.vB(false), "0"},
        {p.vD(0), "NULL"},
        {p.vD(-3), "NULL"},
        {p.vD(5.0), "''"},
        {p.vD(kNoDateBound), "''"},
        {p.vD(dt(2015, 3, 7, 14, 5, 9)), "'2015-03-07 14.05.09'"},
        {p.vZ("20150307140509"), "20150307140509"},
        {p.tS_Length(20), "VARCHAR2(20)"},
        {p.tS(), "VARCHAR2"},
        {p.tI(), "INTEGER"},
        {p.tR(), "REAL"},
        {p.tD(), "DATE"},
        {p.tB(), "CHAR(1)"},
        {p.tM(), "Clob"},
        {p.fUpper(), "UPPER"},
        {p.fUpperWithParam(" MST_Text "), "NLS_Upper(MST_Text,'NLS_SORT=GERMAN')"},
        {p.fIsNullWithParam(" X "), "(NVL(X,0)=0)"},
        {p.fTextGleich(" T ", "a'b"), "(T='a''b')"},
        {p.fTextGleich("T", ""), "(T IS NULL)"},
        {p.fBooleanQuery(" FLT_Aktiv "), "(FLT_Aktiv<>0)"},
        {p.fConCat("A", "B", "", "D"), "(A || B || D)"},
        {p.fConCat("A", "B", "C", "D", "E", "F"), "(A || B || C || D || E || F)"},
        {p.fCreateTableEnd(), ")"},
        // a table of rows (the first SELECT, which types the columns, holds no NULL; no AS
        // before the alias) and an update through a join, which Oracle writes as a MERGE
        {p.fZeilen("n", {"k", "v"}, {{"1", "NULL"}, {"2", "3"}, {"4", "NULL"}}),
         "(SELECT 2 k,3 v FROM dual UNION ALL SELECT 1,NULL FROM dual UNION ALL SELECT 4,NULL "
         "FROM dual) n"},
        {p.fUpdateMit("T", "(SELECT 1 k,2 v FROM dual) n", "T.ID=n.k", "W=n.v", "A=1"),
         "MERGE INTO T USING (SELECT 1 k,2 v FROM dual) n ON (T.ID=n.k) WHEN MATCHED THEN UPDATE "
         "SET W=n.v WHERE A=1"},
        {p.fCreateTableStatement("T=SYL_Logging;IN=SYL_ID;S20=SYL_Aktion;B=SYL_Ja;D=SYL_Standkorr;"
                                 "M=SYL_Memo;R=SYL_Wert;P=SYL_ID"),
         "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL,SYL_Aktion VARCHAR2(20),"
         "SYL_Ja CHAR(1),SYL_Standkorr DATE,SYL_Memo Clob,SYL_Wert REAL,PRIMARY KEY (SYL_ID))"},
        {p.Provider(), ""},
        {p.DbType(), "ORACLE"},
        {p.Version(), "1"},
        {p.ConnectionString(), ""},
    };
    // An indexed loop, so a failure report names the case by its position in the table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// fWhereIn returns only the inside of the list: the caller wraps it in "X IN (" and ")". With max
// 2, "1,2,3,4,5" splits into 1,2 / 3,4 / 5, joined by ") OR X IN (", so after wrapping there are
// three IN lists. A max of 0 disables splitting.
TEST(OracleDialect, WhereInSplitsLongValueLists) {
    TSQY_OracleUDAC p;
    struct Case {
        const char* filter;
        int max;
        const char* expected;
    } cases[] = {
        {"1,2,3,4,5", 2, "1,2) OR X IN (3,4) OR X IN (5"},
        {"1,2,3,4", 2, "1,2) OR X IN (3,4"},
        {"1,2,3", 3, "1,2,3"},  // exactly iMax items: no OR part
        {"1, 2", 3, "1, 2"},    // fewer: the filter unchanged
        {"1,2,3", 1, "1) OR X IN (2) OR X IN (3"},
        {"'a','b','c'", 2, "'a','b') OR X IN ('c'"},
        {"1,2,3", 0, "1,2,3"},  // no limit to split by
        {"0", 1000, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.fWhereIn(c.filter, c.max, "X"), c.expected) << c.filter;
}

// The memo block: the expected text from its parts.
std::string memoBlock(const Texts& parts) {
    // Builds the block that fMemoUpdateStatement must return. Each part becomes its own CLOB
    // variable with its quotes doubled, and the UPDATE joins the variables in order with ||.
    std::string out = "DECLARE";
    std::string joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // The first variable has no number and the second is memo2, so there is never a memo1.
        // Three parts give memo, memo2, memo3.
        const std::string name = k == 0 ? "memo" : "memo" + std::to_string(k + 1);
        std::string literal;
        for (char c : parts[k]) literal += c == '\'' ? std::string("''") : std::string(1, c);
        out += " " + name + " CLOB:='" + literal + "';";
        joined += k == 0 ? name : " || " + name;
    }
    return out + " BEGIN UPDATE MSR_Regeln SET MSR_Memo=" + joined + " WHERE MSR_ID=7; END;";
}

// Builds long test memos out of multi-byte or quote characters.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(OracleDialect, MemoBlockDeclaresTheWholeMemoInParts) {
    TSQY_OracleUDAC p;
    // With plain ASCII, a part holds 32000 characters. So a+"b" splits right after the 32000th
    // character, and a+b+c gives three parts of 32000, 32000 and 6000.
    const std::string a(32000, 'a'), b(32000, 'b'), c(6000, 'c');
    struct Case {
        std::string memo;
        Texts parts;
    } cases[] = {
        {"", {""}},
        {"it's", {"it's"}},
        {a, {a}},
        {a + "b", {a, "b"}},
        // Nothing beyond the 64000th character is lost: a third part follows.
        {a + b + c, {a, b, c}},
        // A part's literal stays within the 32767 bytes PL/SQL takes: two-byte characters
        // and doubled quotes make shorter parts.
        {repeat("ä", 20000), {repeat("ä", 16382), repeat("ä", 3618)}},
        {std::string(20000, '\''), {std::string(16382, '\''), std::string(3618, '\'')}},
    };
    // The two 20000-character cases show the byte limit. Each "ä" is two bytes in UTF-8, so 16382
    // of them are 32764 bytes, and with the two enclosing quotes that makes 32766, within 32767;
    // one more character would make 32768. Doubled quotes give the same count: 16382 quotes become
    // 32764 characters plus 2. The rest, 3618 characters, goes into the second part.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string block =
            p.fMemoUpdateStatement("MSR_Memo", cases[i].memo, "MSR_Regeln", "MSR_ID", 7);
        EXPECT_EQ(block, memoBlock(cases[i].parts)) << "case " << i;
    }
    // Checks the join and WHERE clause again with other column, table and key names, so they are
    // not taken from fixed text.
    const std::string block = p.fMemoUpdateStatement("M", a + b + c, "T", "ID", 1);
    EXPECT_TRUE(contains(block, "SET M=memo || memo2 || memo3 WHERE ID=1; END;"));
}

// NUMBER is an integer when its scale is 0 or empty and real when the scale is positive; a
// negative scale gives no letter. CHAR(1) is the boolean and a longer CHAR is a string. A size is
// reported only for the string letter. The match is case-sensitive ("varchar2" maps to nothing),
// and TIMESTAMP has no letter.
TEST(OracleDialect, ColumnLettersAndSizesOfTheDictionary) {
    struct Case {
        const char *type, *length, *scale, *letter, *size;
    } cases[] = {
        {"DATE", "7", "", "D", ""},          {"NUMBER", "22", "0", "I", ""},
        {"NUMBER", "22", "", "I", ""},       {"NUMBER", "22", "2", "R", ""},
        {"NUMBER", "22", "-2", "", ""},      {"FLOAT", "126", "", "R", ""},
        {"VARCHAR2", "80", "", "S", "80"},   {"NVARCHAR2", "160", "", "S", "160"},
        {"VARCHAR", "20", "", "S", "20"},    {"CHAR", "1", "", "B", ""},
        {"CHAR", "3", "", "S", "3"},         {"CLOB", "4000", "", "M", ""},
        {"TIMESTAMP(6)", "11", "6", "", ""}, {"varchar2", "80", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OraColumnLetter(c.type, c.length, c.scale), c.letter) << c.type << c.scale;
        EXPECT_EQ(OraColumnSize(c.type, c.length), c.size) << c.type << c.length;
    }
}

// With the variable cleared, the driver name is plain "Oracle". Every value sits in braces, so the
// ";UID=sys" inside the password stays part of PWD and adds no key of its own.
TEST(OracleConnection, ConnectionDataBecomeAnOdbcConnectionString) {
    ScopedEnv driver("W260_ORACLE_ODBC_DRIVER", nullptr);
    TSQY_OracleUDAC p;
    p.SetUser("w260");
    p.SetPassword("a;UID=sys");
    p.SetDbServer("W260PROD");
    EXPECT_EQ(p.OdbcConnectionString(),
              "Driver={Oracle};DBQ={W260PROD};UID={w260};PWD={a;UID=sys};");

    const std::string descriptor =
        "(DESCRIPTION=(CONNECT_TIMEOUT=30)(ADDRESS=(PROTOCOL=TCP)(HOST=db01.firma.de)(PORT=1522))"
        "(CONNECT_DATA=(SID=ORCL)))";
    // In direct mode a "host:port:SID" server text is turned into a full descriptor with TCP and a
    // 30-second connect timeout, and the descriptor is passed as DBQ.
    p.SetDbDirekt(true);
    p.SetDbServer("db01.firma.de:1522:ORCL");
    EXPECT_EQ(p.OdbcConnectionString(),
              "Driver={Oracle};DBQ={" + descriptor + "};UID={w260};PWD={a;UID=sys};");
    {
        // When the variable is set, its value replaces the driver name. rfind(..., 0) == 0 checks
        // that the string starts with that prefix.
        ScopedEnv named("W260_ORACLE_ODBC_DRIVER", "Oracle 21 ODBC driver");
        EXPECT_EQ(p.OdbcConnectionString().rfind("Driver={Oracle 21 ODBC driver};DBQ={(DESC", 0),
                  0u);
    }

    // ConnectDescriptor trims spaces around each part and turns port 0 into 1521. It returns an
    // empty string for parentheses in a part, a non-numeric port, a port above 65535, an empty
    // SID, or a text without two colons.
    struct Case {
        const char *server, *descriptor;
    } cases[] = {
        {"db01.firma.de:1522:ORCL", descriptor.c_str()},
        {" db01 : 0 : W260 ",
         "(DESCRIPTION=(CONNECT_TIMEOUT=30)(ADDRESS=(PROTOCOL=TCP)(HOST=db01)(PORT=1521))"
         "(CONNECT_DATA=(SID=W260)))"},
        {"db01:1521:OR)(CL", ""},  // nothing may close a part of the descriptor
        {"db(01:1521:ORCL", ""},
        {"db01:15x1:ORCL", ""},
        {"db01:99999:ORCL", ""},
        {"db01:1521:", ""},
        {"db01/ORCL", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSQY_OracleUDAC::ConnectDescriptor(c.server), c.descriptor) << c.server;
    // A server text that is no direct address goes to the driver as it is.
    p.SetDbServer("db01:1521:OR)(CL");
    EXPECT_TRUE(contains(p.OdbcConnectionString(), "DBQ={db01:1521:OR)(CL};"));
}

// A provider connected to the recording engine, with the login user " w260 ".
class OracleProvider : public testsupport::FakeProviderTest<TSQY_OracleUDAC> {
protected:
    void Prepare(TSQY_OracleUDAC& provider) override { provider.SetUser(" w260 "); }
    // The scripts that reached the engine since the last look.
    Texts scripts() { return take("script"); }
};

// DatabaseInit opens once and sends the date-format script with its Commit. A second call on a
// connected provider returns empty without a new open, and DatabaseFini disconnects.
TEST_F(OracleProvider, SessionGetsTheDateFormatOnceAfterConnecting) {
    TSQY_OracleUDAC fresh;
    fresh.SetConnectionFactory(FakeConnection::factory(engine));
    ASSERT_EQ(fresh.DatabaseInit(), "");
    EXPECT_EQ(engine->log(),
              "open: \n"
              "script: ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD hh24.mi.ss';Commit;\n");
    EXPECT_TRUE(fresh.Connected());
    EXPECT_EQ(fresh.DatabaseInit(), "");
    EXPECT_EQ(engine->texts("open").size(), 1u);
    fresh.DatabaseFini();
    EXPECT_FALSE(fresh.Connected());

    // A failed open is reported once. After that, DatabaseInit returns empty without retrying (the
    // open count stays 1), and the provider stays unconnected with no query, so Next reports the
    // unset pointer.
    auto failing = std::make_shared<FakeEngine>();
    failing->failOpen("[Oracle][ODBC][Ora]ORA-12541: TNS:no listener");
    TSQY_OracleUDAC unreachable;
    unreachable.SetConnectionFactory(FakeConnection::factory(failing));
    std::string error = unreachable.DatabaseInit();
    EXPECT_TRUE(endsWith(error,
                         ";dede_VQ_SQX_OracleUDAC;TSQY_OracleUDAC.DatabaseInit;"
                         "[Oracle][ODBC][Ora]ORA-12541: TNS:no listener;"))
        << error;
    EXPECT_FALSE(unreachable.Connected());
    EXPECT_EQ(unreachable.DatabaseInit(), "");  // not tried again
    EXPECT_EQ(failing->texts("open").size(), 1u);
    EXPECT_TRUE(contains(unreachable.Next(), ";TSQY_OracleUDAC.Next;Pointer nicht gesetzt.;"));

    // Without its date format the session is not used.
    auto noFormat = std::make_shared<FakeEngine>();
    // The engine fails any text containing NLS_DATE_FORMAT. DatabaseInit then returns that error
    // with the statement attached and leaves the provider unconnected.
    noFormat->fail("NLS_DATE_FORMAT", "ORA-00922: missing or invalid option");
    TSQY_OracleUDAC strict;
    strict.SetConnectionFactory(FakeConnection::factory(noFormat));
    error = strict.DatabaseInit();
    EXPECT_TRUE(contains(error,
                         ";TSQY_OracleUDAC.DatabaseInit;ORA-00922: missing or invalid "
                         "option bei SQL:ALTER SESSION SET NLS_DATE_FORMAT"))
        << error;
    EXPECT_FALSE(strict.Connected());
}

// Execute trims whitespace and a trailing semicolon, then appends ";Commit;". A bare commit is
// sent as written. A DECLARE/BEGIN block goes alone, with its inner semicolons untouched, and a
// separate "COMMIT;" script follows it. ExecuteScript passes text through without adding a commit.
TEST_F(OracleProvider, StatementsRunAsScriptsWithCommit) {
    struct Case {
        std::string sql;
        Texts scripts;
    } cases[] = {
        {"update T set a=1", {"update T set a=1;Commit;"}},
        {"update T set a=1;", {"update T set a=1;Commit;"}},
        {"  update T set a=1 \r\n", {"update T set a=1;Commit;"}},
        {"COMMIT", {"COMMIT"}},
        {" commit;", {"commit;"}},
        {"declare x number; begin x:=1; end;", {"declare x number; begin x:=1; end;", "COMMIT;"}},
        {"DECLARE memo CLOB:='a;b'; BEGIN UPDATE T SET M=memo WHERE ID=1; END;",
         {"DECLARE memo CLOB:='a;b'; BEGIN UPDATE T SET M=memo WHERE ID=1; END;", "COMMIT;"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.Execute(c.sql), "") << c.sql;
        EXPECT_EQ(scripts(), c.scripts) << c.sql;
    }
    EXPECT_EQ(p.ExecuteScript("CREATE TABLE A (X INTEGER);\nDROP TABLE B;"), "");
    EXPECT_EQ(scripts(), (Texts{"CREATE TABLE A (X INTEGER);\nDROP TABLE B;"}));
    EXPECT_EQ(p.Truncate("T"), "");
    EXPECT_EQ(scripts(), (Texts{"TRUNCATE TABLE T;"}));
    // A memo block goes the way of every statement: alone, then its commit.
    EXPECT_EQ(p.Execute(p.fMemoUpdateStatement("M", "x", "T", "ID", 3)), "");
    EXPECT_EQ(
        scripts(),
        (Texts{"DECLARE memo CLOB:='x'; BEGIN UPDATE T SET M=memo WHERE ID=3; END;", "COMMIT;"}));
}

// A failed statement's error carries the driver message, then " bei SQL:" and the statement text.
TEST_F(OracleProvider, FailingStatementsGiveTheLineWithTheStatement) {
    engine->fail("T_FEHLT", "[Oracle][ODBC][Ora]ORA-00942: table or view does not exist");
    std::string error = p.Execute("update T_FEHLT set a=1");
    EXPECT_TRUE(endsWith(error,
                         ";dede_VQ_SQX_OracleUDAC;TSQY_OracleUDAC.Execute;[Oracle][ODBC]"
                         "[Ora]ORA-00942: table or view does not exist bei SQL:update "
                         "T_FEHLT set a=1;"))
        << error;
    EXPECT_EQ(p.ErrorText(), error);
    // A failing block is not followed by its commit.
    error = p.Execute("DECLARE x CLOB:='a'; BEGIN UPDATE T_FEHLT SET M=x; END;");
    EXPECT_TRUE(contains(error, "bei SQL:DECLARE x CLOB")) << error;
    // Two scripts: the failed update (sent with its Commit) and the failed block. No COMMIT
    // follows the block.
    EXPECT_EQ(engine->texts("script").size(), 2u);

    error = p.ExecuteScript("DELETE FROM A;\nDELETE FROM T_FEHLT;");
    EXPECT_TRUE(endsWith(error,
                         ";TSQY_OracleUDAC.ExecuteScript;[Oracle][ODBC][Ora]ORA-00942: "
                         "table or view does not exist bei SQL:DELETE FROM A;\nDELETE FROM "
                         "T_FEHLT;;"))
        << error;
    EXPECT_TRUE(contains(p.Truncate("T_FEHLT"), "bei SQL:TRUNCATE TABLE T_FEHLT;;"));
}

// The trailing 1 makes the "FROM T" failure happen once only. After ORA-01000 the provider closes
// the session, reopens it, sends the date format again and repeats the query. The log shows this
// exact order, and the retried query's rows are then available.
TEST_F(OracleProvider, QueryOpenTriesOnceMoreOnANewSessionAfterTooManyCursors) {
    engine->fail("FROM T", "[Oracle][ODBC][Ora]ORA-01000: maximum open cursors exceeded", 1);
    engine->answer("FROM T", FakeEngine::rows({"A"}, {{1}, {2}}));
    EXPECT_EQ(p.QueryOpen("SELECT A FROM T"), "");
    EXPECT_EQ(engine->log(),
              "query: SELECT A FROM T\n"
              "close: \n"
              "open: \n"
              "script: ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD hh24.mi.ss';Commit;\n"
              "query: SELECT A FROM T\n");
    EXPECT_EQ(p.ErrorText(), "");
    EXPECT_EQ(p.RecordCount(), 2);
    EXPECT_EQ(p.gI("A", 0), 1);
    EXPECT_EQ(p.SQL(), "SELECT A FROM T");

    // Once only: a second failure of the kind is the result.
    engine->clearCalls();
    // Without a count, the failure repeats. So the retry also fails: two queries and one reopen,
    // and the second error is returned.
    engine->fail("FROM U", "ORA-01000: maximum open cursors exceeded");
    std::string error = p.QueryOpen("SELECT B FROM U");
    EXPECT_TRUE(endsWith(error,
                         ";TSQY_OracleUDAC.QueryOpen;ORA-01000: maximum open cursors "
                         "exceeded bei SQL:SELECT B FROM U;"))
        << error;
    EXPECT_EQ(engine->texts("query").size(), 2u);
    EXPECT_EQ(engine->texts("open").size(), 1u);

    // Any other error is the result at once, and leaves no query object.
    engine->clearCalls();
    // Errors other than ORA-01000 cause no reopen. The failed query object is dropped, so the
    // cursor reads act as if no query were open.
    engine->fail("FROM X", "ORA-00942: table or view does not exist");
    error = p.QueryOpen("SELECT * FROM X");
    EXPECT_TRUE(endsWith(error,
                         ";TSQY_OracleUDAC.QueryOpen;ORA-00942: table or view does not "
                         "exist bei SQL:SELECT * FROM X;"))
        << error;
    EXPECT_EQ(engine->texts("query").size(), 1u);
    EXPECT_TRUE(engine->texts("open").empty());
    EXPECT_TRUE(contains(p.Next(), ";TSQY_OracleUDAC.Next;Pointer nicht gesetzt.;"));
    EXPECT_TRUE(p.Eof());
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_EQ(p.SQL(), "");
}

// After QueryClose, First reports the unset pointer and the guarded readers return their defaults.
// Modified is true because its guard failed. QueryActivate and QueryLink(nullptr) return empty
// without sending a query, which the query count of 1 confirms. A new QueryOpen restores the
// reads.
TEST_F(OracleProvider, QueryCloseDropsTheQueryObject) {
    engine->answer("FROM T", FakeEngine::rows({"A"}, {{1}}));
    ASSERT_EQ(p.QueryOpen("SELECT A FROM T"), "");
    EXPECT_FALSE(p.Eof());
    EXPECT_EQ(p.QueryClose(), "");
    EXPECT_TRUE(contains(p.First(), ";TSQY_OracleUDAC.First;Pointer nicht gesetzt.;"));
    EXPECT_TRUE(p.Eof());
    EXPECT_TRUE(p.Modified());  // the guard failed
    EXPECT_EQ(p.gS("A", "vorgabe"), "vorgabe");
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_EQ(p.QueryActivate("SELECT A FROM T"), "");  // runs nothing
    EXPECT_EQ(p.QueryLink(nullptr), "");
    EXPECT_EQ(engine->texts("query").size(), 1u);
    ASSERT_EQ(p.QueryOpen("SELECT A FROM T"), "");
    EXPECT_EQ(p.gI("A", 0), 1);
    EXPECT_FALSE(p.Modified());
}

// The engine returns one row, with a NULL in T_Leer.
TEST_F(OracleProvider, FieldsAreReadAndWrittenTheDialectsWay) {
    engine->answer(
        "FROM T", FakeEngine::rows({"T_ID", "T_Text", "T_Ja", "T_Datum", "T_Leer"},
                                   {{2, "abc", "1", Variant::fromDateTime(dt(2015, 3, 7, 14, 5, 9)),
                                     Variant::null()}}));
    ASSERT_EQ(p.QueryOpen("SELECT * FROM T"), "");
    // Every guarded operation starts clean: an error left behind keeps no reader at its default.
    p.SetErrorText("alter Fehler");
    EXPECT_EQ(p.gI("T_ID", 9), 2);
    EXPECT_EQ(p.gI("T_Text", 7), 7);  // no number: the default
    EXPECT_EQ(p.gR("T_Text", 1.5), 1.5);
    EXPECT_TRUE(p.gB("T_Ja", false));
    EXPECT_TRUE(p.gB("T_Leer", true));   // Null: the default
    // A missing field in gB gives its default and leaves ErrorText empty. gS, on the other hand,
    // records the error.
    EXPECT_TRUE(p.gB("T_Fehlt", true));  // failure: the default, silently
    EXPECT_EQ(p.ErrorText(), "");
    // gZ writes a date as 14 digits, year to second, with no separators.
    EXPECT_EQ(p.gZ("T_Datum", "x"), "20150307140509");
    EXPECT_EQ(p.gZ("T_Leer", "vorgabe"), "vorgabe");
    EXPECT_EQ(p.gS("T_Fehlt", "x"), "x");
    EXPECT_TRUE(endsWith(p.ErrorText(),
                         ";TSQY_OracleUDAC.gS;Feld \"T_Fehlt\" nicht gefunden. bei "
                         "Feld:T_Fehlt;"))
        << p.ErrorText();

    // sS turns each literal backslash-n pair into CR LF. An empty string is stored as NULL.
    // Booleans are stored as the integers 0 and 1.
    EXPECT_EQ(p.sS("T_Text", "A\\nB\\n"), "");
    EXPECT_EQ(p.Query()->value(1), Variant("A\r\nB\r\n"));
    EXPECT_EQ(p.sS("T_Text", ""), "");
    EXPECT_TRUE(p.Query()->value(1).isNull());
    EXPECT_EQ(p.sB("T_Ja", false), "");
    EXPECT_EQ(p.Query()->value(2), Variant(0));
    EXPECT_EQ(p.bSetFieldValue("T_Ja", true), "");
    EXPECT_EQ(p.Query()->value(2), Variant(1));
    EXPECT_TRUE(p.bGetFieldValue("T_Ja"));
    EXPECT_TRUE(endsWith(p.sZ("T_Fehlt", "x"),
                         ";TSQY_OracleUDAC.sZ;Feld nicht gefunden. bei "
                         "Feld:T_Fehlt;"));
}

// The engine describes T with T_ID as its primary key. ApplyUpdates uses that key for the WHERE
// clause.
TEST_F(OracleProvider, ApplyUpdatesWritesTheCachedChangesWithOracleLiterals) {
    engine->table("T", {{"T_ID", TFieldType::ftInteger, 0}, {"T_Datum", TFieldType::ftDateTime, 0}},
                  {{"PK_T", "T_ID", true, true}});
    engine->answer("FROM T", FakeEngine::rows({"T_ID", "T_Datum"}, {{1, Variant::null()}}));
    ASSERT_EQ(p.QueryOpen("SELECT T_ID, T_Datum FROM T"), "");
    // sD only changes the cached row. Nothing is executed until ApplyUpdates writes the UPDATE
    // using the Oracle date literal.
    EXPECT_EQ(p.sD("T_Datum", dt(2015, 3, 7, 14, 5, 9)), "");
    EXPECT_EQ(engine->texts("execute"), Texts{});
    EXPECT_EQ(p.ApplyUpdates(), "");
    EXPECT_EQ(engine->texts("execute"),
              (Texts{"UPDATE T SET T_Datum='2015-03-07 14.05.09' WHERE T_ID=1"}));
}

TEST_F(OracleProvider, CatalogueComesFromTheDataDictionary) {
    engine->answer(
        "FROM all_tab_columns",
        FakeEngine::rows(
            {"TABLE_NAME", "COLUMN_ID", "COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_SCALE"},
            {
                {"MSR_REGELN", 1, "MSR_ID", "NUMBER", 22, 0},
                {"MSR_REGELN", 2, "MSR_Text", "VARCHAR2", 80, Variant::null()},
                {"MSR_REGELN", 3, "MSR_Aktiv", "CHAR", 1, Variant::null()},
                {"MSR_REGELN", 4, "MSR_Code", "CHAR", 3, Variant::null()},
                {"MSR_REGELN", 5, "MSR_Betrag", "NUMBER", 22, 2},
                {"MSR_REGELN", 6, "MSR_Memo", "CLOB", 4000, Variant::null()},
                {"MSR_REGELN", 7, "MSR_Standkorr", "DATE", 7, Variant::null()},
                {"MSR_REGELN", 8, "MSR_Stempel", "TIMESTAMP(6)", 11, 6},
            }));
    // The catalogue query filters on the trimmed, upper-cased owner and orders by COLUMN_ID.
    p.FieldInit("MSR_REGELN");
    EXPECT_EQ(engine->texts("query"),
              (Texts{"SELECT TABLE_NAME, COLUMN_ID, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, "
                     "DATA_SCALE FROM all_tab_columns WHERE (OWNER = 'W260') AND (TABLE_NAME = "
                     "'MSR_REGELN') ORDER BY COLUMN_ID"}));
    // Each definition reads "~name~letter~size~" and is built with OraColumnLetter and
    // OraColumnSize. The TIMESTAMP column keeps its place with both fields empty.
    const Texts defs = {"~MSR_ID~I~~",        "~MSR_Text~S~80~", "~MSR_Aktiv~B~~",
                        "~MSR_Code~S~3~",     "~MSR_Betrag~R~~", "~MSR_Memo~M~~",
                        "~MSR_Standkorr~D~~", "~MSR_Stempel~~~"};
    ASSERT_EQ(p.FieldCount(), 8);
    // FieldDef is 1-based, and index 9 (past the end) gives an empty string. Field finds nothing
    // because no query is open.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(p.FieldDef(i), defs[i - 1]) << i;
    EXPECT_EQ(p.FieldName(2), "MSR_Text");
    EXPECT_EQ(p.FieldDef(9), "");
    EXPECT_EQ(p.Field("MSR_ID"), nullptr);
    engine->clearCalls();
    // The table name's quotes are doubled, so the whole name stays one literal in the dictionary
    // query.
    p.FieldInit("x' OR '1'='1");  // the name stays inside its literal
    EXPECT_TRUE(contains(engine->texts("query").at(0), "(TABLE_NAME = 'x'' OR ''1''=''1')"));

    // TableInit lists the owner's tables in the order the dictionary returns them, with 1-based
    // access.
    engine->answer("FROM ALL_TABLES", FakeEngine::rows({"TABLE_NAME"}, {{"MSR_REGELN"}, {"T"}}));
    p.TableInit();
    ASSERT_EQ(p.TableCount(), 2);
    EXPECT_EQ(p.TableName(2), "T");
    EXPECT_TRUE(contains(engine->texts("query").back(), "FROM ALL_TABLES WHERE OWNER='W260'"));
}

// IndexInit reads the primary-key constraint, then the index columns, then each index's
// uniqueness, in that order. The columns of the primary-key index add no lines of their own.
TEST_F(OracleProvider, IndexLinesAndIndexCreate) {
    engine->answer("ALL_Constraints", FakeEngine::rows({"CONSTRAINT_NAME", "COLUMN_NAME"},
                                                       {{"PK_T", "A"}, {"PK_T", "B"}}));
    engine->answer(
        "ALL_IND_COLUMNS",
        FakeEngine::rows(
            {"INDEX_NAME", "COLUMN_NAME"},
            {{"PK_T", "A"}, {"PK_T", "B"}, {"UX_T", "C"}, {"UX_T", "D"}, {"IX_T", "E"}}));
    engine->answer(
        "ALL_INDEXES",
        FakeEngine::rows({"INDEX_NAME", "UNIQUENESS"},
                         {{"PK_T", "UNIQUE"}, {"UX_T", "UNIQUE"}, {"IX_T", "NONUNIQUE"}}));
    p.IndexInit("T");
    EXPECT_EQ(engine->texts("query"),
              (Texts{"SELECT a.CONSTRAINT_NAME,b.COLUMN_NAME FROM ALL_Constraints a, "
                     "ALL_CONS_COLUMNS b WHERE a.OWNER='W260' AND a.TABLE_NAME='T' AND "
                     "a.CONSTRAINT_TYPE='P' AND a.TABLE_NAME=b.TABLE_NAME AND a.OWNER=b.OWNER AND "
                     "a.CONSTRAINT_NAME=b.CONSTRAINT_NAME AND NOT (a.TABLE_NAME LIKE '%$%')",
                     "SELECT INDEX_NAME,COLUMN_NAME FROM SYS.ALL_IND_COLUMNS WHERE "
                     "TABLE_NAME='T' AND TABLE_OWNER='W260'",
                     "SELECT INDEX_NAME,UNIQUENESS FROM SYS.ALL_INDEXES WHERE TABLE_NAME='T' AND "
                     "TABLE_OWNER='W260'"}));
    // The key line names only the first key column, A. An index gives one line per column. Only
    // the first column carries the index kind (U for UX_T's C); later columns are I, as with D.
    const Texts lines = {"~P~T~PK_T~A~", "~U~T~UX_T~C~", "~I~T~UX_T~D~", "~I~T~IX_T~E~"};
    ASSERT_EQ(p.IndexCount(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.IndexInfo(i), lines[i - 1]) << i;
    EXPECT_EQ(p.IndexText(1), "");

    struct Case {
        const char* def;
        Texts scripts;
    } cases[] = {
        {"~P~T~PK_NEU~A~", {}},  // the table has its key
        {"~U~T~UX_T~C~", {}},    // found with its kind
        {"~U~T~IX_NEU~X~", {"CREATE UNIQUE INDEX IX_NEU ON T (X ASC);Commit;"}},
        {"~I~T~IX_NEU~X~", {"CREATE INDEX IX_NEU ON T (X ASC);Commit;"}},
        {"~U~T~IX_T~Z~",
         {"DROP INDEX IX_T;Commit;", "CREATE UNIQUE INDEX IX_T ON T (E ASC);Commit;"}},
        {"~X~T~IX_T~E~", {}},
    };
    for (const auto& c : cases) {
        engine->clearCalls();
        EXPECT_EQ(p.IndexCreate(c.def), "") << c.def;
        EXPECT_EQ(engine->texts("script"), c.scripts) << c.def;
    }

    // Without a primary key there is no key line, and IndexCreate can add one.
    auto bare = std::make_shared<FakeEngine>();
    TSQY_OracleUDAC q;
    q.SetUser("w260");
    q.SetConnectionFactory(FakeConnection::factory(bare));
    ASSERT_EQ(q.DatabaseInit(), "");
    bare->answer("ALL_IND_COLUMNS",
                 FakeEngine::rows({"INDEX_NAME", "COLUMN_NAME"}, {{"IX_U", "A"}}));
    q.IndexInit("U");
    ASSERT_EQ(q.IndexCount(), 1);
    EXPECT_EQ(q.IndexInfo(1), "~I~U~IX_U~A~");
    bare->clearCalls();
    EXPECT_EQ(q.IndexCreate("~P~U~PK_U~A~"), "");
    EXPECT_EQ(bare->texts("script"), (Texts{"ALTER TABLE U ADD Primary Key (A);Commit;"}));

    // A failing dictionary query ends IndexInit with no lines.
    bare->fail("ALL_INDEXES", "ORA-00942: table or view does not exist");
    q.IndexInit("U");
    EXPECT_EQ(q.IndexCount(), 0);
    EXPECT_TRUE(contains(q.ErrorText(), ";TSQY_OracleUDAC.IndexInit;ORA-00942"));
    // After IndexFini there is no index list, so IndexCreate returns empty and sends nothing.
    q.IndexFini();
    EXPECT_EQ(q.IndexCreate("~U~U~IX~A~"), "");  // no index list: nothing
}

// A provider with no session: Connected records the GetConnected error, and the session-bound
// operations each return their own unset-pointer error.
TEST(OracleProviderAlone, WithoutSessionOrQuery) {
    TSQY_OracleUDAC p;
    EXPECT_FALSE(p.Connected());
    EXPECT_TRUE(contains(p.ErrorText(),
                         ";dede_VQ_SQX_OracleUDAC;TSQY_OracleUDAC.GetConnected;Session-Pointer "
                         "nicht gesetzt.;"))
        << p.ErrorText();
    EXPECT_TRUE(contains(p.Execute("DELETE FROM T"),
                         ";TSQY_OracleUDAC.Execute;Session-Pointer nicht gesetzt.;"));
    EXPECT_TRUE(contains(p.ApplyUpdates(),
                         ";TSQY_OracleUDAC.ApplyUpdates;Session-Pointer nicht gesetzt.;"));
    p.TableInit();
    EXPECT_EQ(p.TableCount(), 0);
    EXPECT_TRUE(
        contains(p.ErrorText(), ";TSQY_OracleUDAC.TableInit;Session-Pointer nicht gesetzt.;"));
    EXPECT_TRUE(contains(p.Next(), ";TSQY_OracleUDAC.Next;Pointer nicht gesetzt.;"));
    EXPECT_TRUE(p.Eof());
    EXPECT_TRUE(p.Modified());

    // ConnectionLink accepts only a connection of the ODBC type. A FakeConnection fails the cast.
    testsupport::FakeConnection other(std::make_shared<FakeEngine>());
    EXPECT_TRUE(contains(p.ConnectionLink(&other),
                         ";TSQY_OracleUDAC.ConnectionLink;Invalid class typecast;"));

    // A "}" in the connection data cannot pass to every driver safely: no connect is tried.
    auto engine = std::make_shared<FakeEngine>();
    p.SetConnectionFactory(FakeConnection::factory(engine));
    // The "}" in the password is checked before the factory is used, so the engine records no
    // call.
    p.SetPassword("geheim};UID=sys");
    std::string error = p.DatabaseInit();
    EXPECT_TRUE(contains(error,
                         ";TSQY_OracleUDAC.DatabaseInit;Die Verbindungsdaten enthalten das "
                         "Zeichen \"}\""))
        << error;
    EXPECT_TRUE(engine->calls().empty());
}

// The real way down: the ODBC driver manager, which finds no Oracle driver on this machine.
TEST(OracleProviderAlone, ConnectsThroughTheNamedOdbcDriver) {
    ScopedEnv driver("W260_ORACLE_ODBC_DRIVER", "W260 Oracle not installed");
    // link is declared before p, so it is destroyed after p, as locals are destroyed in reverse
    // order.
    sqldrv::OdbcConnection link;  // a connection handed in outlives the provider
    TSQY_OracleUDAC p;
    p.SetUser("w260");
    p.SetDbServer("W260PROD");
    std::string error = p.DatabaseInit();
    EXPECT_TRUE(contains(error, ";TSQY_OracleUDAC.DatabaseInit;[unixODBC][Driver Manager]"))
        << error;
    EXPECT_FALSE(p.Connected());

    // Even though the connect fails, ConnectionLink has already set the link's connection string,
    // its PL/SQL script mode and the upper-cased catalogue schema.
    error = p.ConnectionLink(&link);
    EXPECT_TRUE(contains(error, ";TSQY_OracleUDAC.ConnectionLink;[unixODBC]")) << error;
    EXPECT_EQ(link.settings().connectionString, p.OdbcConnectionString());
    EXPECT_EQ(link.settings().script, sqldrv::OdbcScript::PlSql);
    EXPECT_EQ(link.settings().catalogueSchema, "W260");
    EXPECT_TRUE(std::getenv("NLS_LANG"));  // the client speaks UTF-8 unless set otherwise
}

// The database component makes this provider for type "ORACLE", in direct mode with the
// server, port and SID of the login data.
TEST(OracleProviderAlone, DatabaseComponentCreatesItForOracle) {
    ScopedEnv driver("W260_ORACLE_ODBC_DRIVER", "W260 Oracle not installed");
    TComponent owner{nullptr};
    auto* sqx = new TSQX(&owner);
    auto* login = new TUserLogin(&owner);
    sqx->SetUserLogin(login);
    login->SetDbType("oracle");
    login->SetDbServer("db01");
    login->SetDbPort(1521);
    login->SetDbSID("ORCL");
    login->SetDbDirekt(true);
    login->SetUser("w260");
    std::string error = sqx->Init();
    EXPECT_TRUE(contains(error, ";TSQY_OracleUDAC.DatabaseInit;")) << error;
    auto* p = dynamic_cast<TSQY_OracleUDAC*>(sqx->SQY());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->DbServer(), "db01:1521:ORCL");
    EXPECT_TRUE(
        contains(p->OdbcConnectionString(), "(HOST=db01)(PORT=1521))(CONNECT_DATA=(SID=ORCL))"));
}

}  // namespace
}  // namespace vq
