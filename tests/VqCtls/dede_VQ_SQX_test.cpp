/*
 * Tests the access-dialect SQL provider TSQY_ADOMDB and the free literal helpers that pick their
 * dialect from a database type name. A table of cases compares the provider's literal, type-name
 * and statement-fragment builders with their expected text. A second table runs one date, one
 * boolean and one awkward string through each type name to pin down quoting and escaping. The
 * remaining tests use a provider that never opened a query: its error-line formatting, its cursor
 * guard and LocateX's early answer.
 */
#include "dede_VQ_SQX_ADOMDB.h"
#include "dede_VQ_SQX_Utils.h"

#include <gtest/gtest.h>

#include "cmod_date.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::dt;

// Worked cases: quotes are doubled, and vX counts a letter such as ö as one character
// ("Größenänderung", 5 gives 'Größe'). vD answers NULL for both 0 and 5.0. fTextGleich with an
// empty value also accepts NULL. fConCat drops empty parts. A create-table spec with no T= entry
// and an unknown kind X yields an empty table name and an empty column slot.
TEST(AccessDialect, LiteralsTypeNamesAndFragments) {
    TSQY_ADOMDB p;
    struct Case {
        std::string got, expected;
    } cases[] = {
        {p.vS("O'Neil"), "'O''Neil'"},
        {p.vS(""), "''"},
        {p.vX(std::string(30, 'x'), 20), "'" + std::string(20, 'x') + "'"},
        {p.vX("Größenänderung", 5), "'Größe'"},
        {p.vI(-42), "-42"},
        {p.vR(2.5), "2.5"},
        {p.vR(1E38), "1E38"},
        {p.vB(true), "TRUE"},
        {p.vB(false), "FALSE"},
        {p.vD(0), "NULL"},
        {p.vD(5.0), "NULL"},
        {p.vD(dt(2015, 3, 7, 14, 5, 9)), "#3-7-2015 14.05.09#"},
        {p.vZ("20150307140509"), "20150307140509"},
        {p.tS_Length(20), "TEXT(20)"},
        {p.tS(), "TEXT"},
        {p.tI(), "INTEGER"},
        {p.tR(), "DOUBLE"},
        {p.tD(), "DATETIME"},
        {p.tB(), "BIT"},
        {p.tM(), "LONGTEXT"},
        {p.fUpper(), "UCASE"},
        {p.fUpperWithParam(" MST_Text "), "UCASE(MST_Text)"},
        {p.fIsNullWithParam(" x "), "ISNULL(x)"},
        {p.fTextGleich(" T ", "a'b"), "(StrComp(T,'a''b',0)=0)"},
        {p.fTextGleich("T", ""), "(T IS NULL OR (StrComp(T,'',0)=0))"},
        {p.fBooleanQuery(" FLT_Aktiv "), "FLT_Aktiv"},
        {p.fConCat("A", "B", "", "D"), "(A & B & D)"},
        {p.fCreateTableEnd(), ")"},
        {p.fWhereIn("1,2,3", 0, "X_ID"), "1,2,3"},
        {p.fMemoUpdateStatement("T_Memo", "it's", "T", "T_ID", 7),
         "UPDATE T SET T_Memo='it''s' WHERE T_ID=7;"},
        {p.fCreateTableStatement("T=SYL_Logging;IN=SYL_ID;S20=SYL_Aktion;D=SYL_Standkorr;P=SYL_ID"),
         "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL,SYL_Aktion TEXT(20),"
         "SYL_Standkorr DATETIME,PRIMARY KEY (SYL_ID))"},
        {p.fCreateTableStatement("NS20=A;X=B;M=C"),
         "CREATE TABLE (A TEXT(20) NOT NULL,,C LONGTEXT)"},
        {p.Provider(), "Microsoft.Jet.OLEDB.4.0"},
        {p.DbType(), "ADOMDB"},
    };
    // The index travels with each failure, so a mismatch names its case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    // Only the fragment around the empty Data Source is pinned; the rest of the connection string
    // is not checked.
    EXPECT_NE(p.ConnectionString().find(";Data Source=;Mode=Share Deny None;"), std::string::npos);
}

// Type names match regardless of case and a leading blank. MYSQL escapes with backslashes, ADOMDB
// and MSSQL double the quote, and ORACLE splits CR LF into chr(13) || chr(10) concatenation.
// ACCESS gives empty text for dates and booleans but still quotes strings.
TEST(LiteralKit, ByTypeName) {
    const TDateTime d = dt(2015, 3, 7, 14, 5, 9);
    struct Case {
        std::string type;
        std::string date, dateNone, boolTrue, text;
    } cases[] = {
        {"MYSQL", "'20150307140509'", "NULL", "1", "'a\\'b\\\\c\\\"d\\r\\ne'"},
        {"mysql", "'20150307140509'", "NULL", "1", "'a\\'b\\\\c\\\"d\\r\\ne'"},
        {" MySQL", "'20150307140509'", "NULL", "1", "'a\\'b\\\\c\\\"d\\r\\ne'"},
        {"ADOMDB", "#3-7-2015 14.05.09#", "NULL", "TRUE", "'a''b\\c\"d\r\ne'"},
        {"MSSQL", "'07.03.2015 14:05:09'", "NULL", "1", "'a''b\\c\"d\r\ne'"},
        {"ORACLE", "'2015-03-07 14:05:09'", "NULL", "1",
         "'a''b\\c\"d' || chr(13) || chr(10) || 'e'"},
        {"oracle", "'2015-03-07 14:05:09'", "NULL", "1",
         "'a''b\\c\"d' || chr(13) || chr(10) || 'e'"},
        {"ACCESS", "", "", "", "'a''b\\c\"d\r\ne'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToSQL(d, c.type), c.date) << c.type;
        EXPECT_EQ(DateToSQL(0, c.type), c.dateNone) << c.type;
        EXPECT_EQ(BooleanToSQL(true, c.type), c.boolTrue) << c.type;
        // Whatever blanks surround the input, the literal must begin with its quote.
        EXPECT_EQ(StringToSQL(" a'b\\c\"d\r\ne ", c.type).substr(0, 1), "'") << c.type;
        EXPECT_EQ(StringToSQL("a'b\\c\"d\r\ne", c.type), c.text) << c.type;
    }
    EXPECT_EQ(BooleanToString(false, "ADOMDB"), "FALSE");
    EXPECT_EQ(DoubleToSQL(-0.5, "ORACLE"), "-0.5");
    // The provider's vD answers NULL for 5.0, but the free DateToSQL treats only 0 as no date, so
    // 5.0 becomes an ordinary date literal.
    EXPECT_EQ(DateToSQL(5.0, "ADOMDB"), "#1-4-1900 00.00.00#");  // the kit has no no-date bound
    // The tab colour flag starts unset and the colour keeps its initial value.
    EXPECT_FALSE(ActiveTabColorUsed);
    EXPECT_EQ(ActiveTabColor, 0xFFE2C6u);
}

// An empty message gives no line and leaves ErrorText empty. Otherwise ReportError builds an
// APPLOG line with unit, method and message and keeps it as ErrorText. LogFormat returns a line
// that is already formatted unchanged, but still formats a bare APPLOG without the following
// semicolon.
TEST(ProviderLog, FormatsOnceAndKeepsTheLine) {
    TSQY_ADOMDB p;
    EXPECT_EQ(p.ReportError("", "X.Y"), "");
    EXPECT_EQ(p.ErrorText(), "");
    const std::string line = p.ReportError("kaputt", "TSQY_ADOMDB.Execute");
    EXPECT_EQ(line.rfind("APPLOG;", 0), 0u);
    EXPECT_NE(line.find(";dede_VQ_SQX_ADOMDB;TSQY_ADOMDB.Execute;kaputt;"), std::string::npos);
    EXPECT_EQ(p.ErrorText(), line);
    EXPECT_EQ(p.LogFormat(line, "u", "f"), line);
    EXPECT_NE(p.LogFormat("APPLOG", "u", "f"), "APPLOG");
}

// Next without an open query answers a "Pointer nicht gesetzt." log line. Afterwards the cursor
// reads as at its end, gI returns the supplied default 7, and RecordCount is 0.
TEST(ProviderGuard, CursorWithoutQueryReportsPointer) {
    TSQY_ADOMDB p;
    std::string error = p.Next();
    EXPECT_NE(error.find(";dede_VQ_SQX_ADOMDB;TSQY_ADOMDB.Next;Pointer nicht gesetzt.;"),
              std::string::npos)
        << error;
    EXPECT_TRUE(p.Eof());
    EXPECT_EQ(p.gI("X", 7), 7);
    EXPECT_EQ(p.RecordCount(), 0);
}

// Without an open query LocateX answers false and Located stays false.
TEST(ProviderLocate, ValueListsOfLocateX) {
    TSQY_ADOMDB p;  // no query: LocateX still decides by the value count first
    EXPECT_FALSE(p.LocateX("A;B;C;D", ",a,b,c,d"));
    EXPECT_FALSE(p.Located());
}

}  // namespace
}  // namespace vq
