/*
 * Tests the database component TSQX against each engine that INSTANTIATE_OVER_ENGINES supplies,
 * with onServer() telling the server engine apart from the file database. Every parameterized test
 * starts from the kSchema tables, which SetUp creates. Rows are written through the component's
 * literal helpers (vI, vS, vR, vD, vB) or the field manager's kit (StringToSQL and the like) and
 * read back through gI, gS, gR, gD and gB. Other tests check the settings cache, the action log,
 * project valuations and the error line format. The last test runs without an engine and checks
 * Init, TryConnection and Connected with a missing, wrong or usable login.
 */
#include "cprg_VQ_SQX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "cmod_date.h"
#include "cprg_UserLogin.h"
#include "dede_VQ_SQX_Utils.h"
#include "engine_fixture.h"
#include "recorders.h"
#include "sqlite_connection.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::TempDir;

using testsupport::dt;

// Column types that both engines read alike: VARCHAR(n) is a text of n characters on each.
const char* const kSchema[] = {
    "CREATE TABLE syi_systemini (SYI_ID INTEGER NOT NULL PRIMARY KEY, SYI_ID_Perm VARCHAR(38), "
    "SYI_MA_ID INTEGER, SYI_Group VARCHAR(50), SYI_Code VARCHAR(50), SYI_Value VARCHAR(255), "
    "SYI_Memo LONGTEXT, SYI_Standkorr DATETIME, SYI_KrzKorr VARCHAR(20))",
    "CREATE TABLE syl_logging (SYL_ID INTEGER NOT NULL PRIMARY KEY, SYL_Aktion VARCHAR(20), "
    "SYL_Tabelle VARCHAR(50), SYL_Record_ID INTEGER, SYL_Variable VARCHAR(50), "
    "SYL_Wert_Alt VARCHAR(80), SYL_Wert_Neu VARCHAR(80), SYL_Memo LONGTEXT, "
    "SYL_ClientProgramm VARCHAR(20), SYL_ClientVersion VARCHAR(20), SYL_Computer VARCHAR(50), "
    "SYL_MacAdresse VARCHAR(20), SYL_Standkorr DATETIME, SYL_KrzKorr VARCHAR(20))",
    "CREATE TABLE PRW_Projektbewertungen (PRW_ID INTEGER NOT NULL PRIMARY KEY, "
    "PRW_IstAktuell BIT, PRW_Datum_Stichtag DATETIME, PRW_X_Standkorr DATETIME, "
    "PRW_X_KrzKorr VARCHAR(20))",
    "CREATE TABLE T (T_ID INTEGER NOT NULL PRIMARY KEY, T_Text VARCHAR(50), T_Memo LONGTEXT, "
    "T_Zahl DOUBLE, T_Datum DATETIME, T_Ja BIT)",
};

// The shared tables and a test table in a new database of each engine.
class DatabaseTest : public testsupport::EngineTest {
protected:
    // A failing CREATE ends SetUp with the statement printed, so the test body does not run
    // against half a schema.
    void SetUp() override {
        for (const char* sql : kSchema) ASSERT_EQ(sqx->Execute(sql), "") << sql;
    }
};

// The rows exercise quoting on purpose: apostrophes, backslashes, a Jet-style date held as text,
// umlauts, a 20000-character memo, the doubles 1E38 and 1.23456E40, and the zero date in row 3.
TEST_P(DatabaseTest, LiteralsRoundTrip) {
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
        {2, "Größe äöü ß", longMemo, 1E38, dt(1999, 12, 31), false},
        {3, "#3-7-2015 14.05.09#", "", 1.23456E40, 0, true},
        {4, "a & b", "x", -0.001, dt(2026, 1, 1, 0, 0, 1), false},
        {5, "C:\\A'B\\", "\\'; DROP TABLE T; -- ", 0.5, dt(1990, 5, 1, 8, 0, 0), true},
        {6, "\\\\ '' \\n \"", "%_ \\r\\n", 0, dt(1990, 5, 2), false},
    };
    // Every value goes through a helper, so a helper that quotes wrongly makes Execute return
    // text, and the ASSERT stops with the statement shown.
    for (const auto& r : rows) {
        std::string sql = "INSERT INTO T (T_ID,T_Text,T_Memo,T_Zahl,T_Datum,T_Ja) VALUES (" +
                          sqx->vI(r.id) + "," + sqx->vS(r.text) + "," + sqx->vS(r.memo) + "," +
                          sqx->vR(r.zahl) + "," + sqx->vD(r.datum) + "," + sqx->vB(r.ja) + ")";
        ASSERT_EQ(sqx->Execute(sql), "") << sql;
    }
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM T ORDER BY T_ID"), "");
    ASSERT_EQ(sqx->RecordCount(), static_cast<int>(std::size(rows)));
    for (const auto& r : rows) {
        ASSERT_FALSE(sqx->Eof());
        EXPECT_EQ(sqx->gI("T_ID"), r.id);
        EXPECT_EQ(sqx->gS("T_Text"), r.text);
        EXPECT_EQ(sqx->gS("t_memo"), r.memo);  // column names ignore case
        EXPECT_DOUBLE_EQ(sqx->gR("T_Zahl"), r.zahl);
        // Dates are compared as DateToStamp text, which is exact to the second, and the row id is
        // printed on a mismatch.
        EXPECT_EQ(DateToStamp(sqx->gD("T_Datum")), DateToStamp(r.datum)) << r.id;
        EXPECT_EQ(sqx->gB("T_Ja"), r.ja);
        sqx->Next();
    }
    // After the last Next the cursor is past the end: gI gives 0 and leaves an error text, since
    // there is no current row.
    EXPECT_TRUE(sqx->Eof());
    EXPECT_EQ(sqx->gI("T_ID"), 0);
    EXPECT_NE(sqx->ErrorText(), "");  // no current row
    sqx->QueryClose();

    // Dates compare through the provider's date literal; a Jet literal inside a text stays text.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Datum > " +
                             sqx->vD(dt(2015, 3, 7, 14, 5, 8)) + " ORDER BY T_Datum"),
              "");
    // Only row 1 (14:05:09) and row 4 (2026) are later than 14:05:08; rows 2, 3, 5 and 6 are from
    // 1999, the zero date and 1990. Ordered by date, row 1 comes first.
    EXPECT_EQ(sqx->RecordCount(), 2);
    EXPECT_EQ(sqx->gI("T_ID"), 1);
    // The Jet-style literal inside quotes is matched as plain text, so it finds row 3 and not a
    // date.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Text = '#3-7-2015 14.05.09#'"), "");
    EXPECT_EQ(sqx->gI("T_ID"), 3);
    // Quotes and backslashes arrive whole in a comparison too.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Text = " + sqx->vS("C:\\A'B\\")), "");
    // One row only: the backslashes and the quote that vS writes match exactly the value stored in
    // row 5.
    EXPECT_EQ(sqx->RecordCount(), 1);
    EXPECT_EQ(sqx->gI("T_ID"), 5);
    // Texts join, and UCASE and "=" ignore letter case, also for umlauts.
    ASSERT_EQ(sqx->QueryOpen("SELECT " + sqx->fConCat("T_Text", "'-'", "T_ID") +
                             " AS j FROM T WHERE " + sqx->fUpperWithParam("T_Text") +
                             " = 'GRÖSSE ÄÖÜ SS' OR T_Text = 'GRÖßE ÄÖÜ ß'"),
              "");
    // Only row 2 matches, either by its upper-cased form or by the case-blind "=". fConCat then
    // yields its text, '-' and its id 2.
    EXPECT_EQ(sqx->gS("j"), "Größe äöü ß-2");
    // 'o''neil' differs from row 1's O'Neil only in case, so the match relies on "=" ignoring
    // case.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID FROM T WHERE T_Text = 'o''neil'"), "");
    EXPECT_EQ(sqx->gI("T_ID"), 1);
    sqx->QueryClose();
}

// The literal kit of the field manager, by the database type name, written into each engine.
// "No date" is NULL: an empty literal is no date a strict server takes.
TEST_P(DatabaseTest, LiteralKitWritesWhatTheEngineReadsBack) {
    // The text mixes an apostrophe, a backslash, CR LF and double quotes. Each kit function takes
    // the engine and must write a literal that this engine reads back unchanged.
    const std::string text = "O'Neil C:\\Daten\r\nZeile \"2\"";
    const TDateTime when = dt(2015, 3, 7, 14, 5, 9);
    ASSERT_EQ(sqx->Execute("INSERT INTO T (T_ID,T_Text,T_Memo,T_Zahl,T_Datum,T_Ja) VALUES (1," +
                           StringToSQL(text, engine) + "," + StringToSQL("", engine) + "," +
                           DoubleToSQL(-2.5, engine) + "," + DateToSQL(when, engine) + "," +
                           BooleanToSQL(true, engine) + ")"),
              "");
    // DateToSQL(0) stands for "no date" and is written as NULL.
    ASSERT_EQ(sqx->Execute("INSERT INTO T (T_ID,T_Datum,T_Ja) VALUES (2," + DateToSQL(0, engine) +
                           "," + BooleanToSQL(false, engine) + ")"),
              "");
    // 5.0 is a day number close to zero. The count at the end says how each engine stores it: 2
    // NULL dates on the server (rows 2 and 3), 1 on the file database (row 2 only).
    ASSERT_EQ(
        sqx->Execute("INSERT INTO T (T_ID,T_Datum) VALUES (3," + DateToSQL(5.0, engine) + ")"), "");
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM T ORDER BY T_ID"), "");
    EXPECT_EQ(sqx->gS("T_Text"), text);
    EXPECT_EQ(sqx->gS("T_Memo"), "");
    EXPECT_DOUBLE_EQ(sqx->gR("T_Zahl"), -2.5);
    EXPECT_EQ(DateToStamp(sqx->gD("T_Datum")), "20150307140509");
    EXPECT_TRUE(sqx->gB("T_Ja"));
    sqx->Next();
    EXPECT_FALSE(sqx->gB("T_Ja"));
    sqx->QueryClose();
    EXPECT_EQ(scalar("SELECT count(*) FROM T WHERE T_Datum IS NULL"), onServer() ? "2" : "1");
}

// Values written into the query's rows reach the table: the file database writes a posted or
// deleted row at once, the server provider keeps them cached until ApplyUpdates.
TEST_P(DatabaseTest, ChangedRowsReachTheTable) {
    // Rows 1 to 3 are named r1 to r3 for the edit and delete below.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(sqx->Execute("INSERT INTO T (T_ID,T_Text) VALUES (" + sqx->vI(i) + ",'r" +
                               std::to_string(i) + "')"),
                  "");
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID,T_Text FROM T ORDER BY T_ID"), "");
    ASSERT_EQ(sqx->Edit(), "");
    ASSERT_EQ(sqx->sS("T_Text", "geändert"), "");
    ASSERT_EQ(sqx->Post(), "");
    // Only the file database writes a posted row at once. The server keeps it cached, so this
    // check would fail there before ApplyUpdates.
    if (!onServer()) {
        EXPECT_EQ(scalar("SELECT T_Text FROM T WHERE T_ID=1"), "geändert");
    }
    // The second pass reopens, sets the text without Edit, posts, moves to row 2 and deletes it.
    // ApplyUpdates then makes both changes final on either engine.
    ASSERT_EQ(sqx->QueryOpen("SELECT T_ID,T_Text FROM T ORDER BY T_ID"), "");
    ASSERT_EQ(sqx->sS("T_Text", "geändert"), "");
    ASSERT_EQ(sqx->Post(), "");
    ASSERT_EQ(sqx->Next(), "");
    ASSERT_EQ(sqx->Delete(), "");
    ASSERT_EQ(sqx->ApplyUpdates(), "");
    sqx->QueryClose();
    // Outcome: row 1 holds the changed text, 2 rows are left, and row 2 is gone.
    EXPECT_EQ(scalar("SELECT T_Text FROM T WHERE T_ID=1"), "geändert");
    EXPECT_EQ(scalar("SELECT count(*) FROM T"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM T WHERE T_ID=2"), "0");
}

TEST_P(DatabaseTest, RowLoopAndLocate) {
    for (int i = 1; i <= 2; ++i)
        ASSERT_EQ(sqx->Execute("INSERT INTO T (T_ID,T_Text) VALUES (" + sqx->vI(i) + ",'r" +
                               std::to_string(i) + "')"),
                  "");
    // QueryGetRecord gives each row and then false. The query stays open afterwards, so the Locate
    // calls search the same rows.
    ASSERT_TRUE(sqx->QueryBegin("SELECT T_ID,T_Text FROM T ORDER BY T_ID", false));
    std::vector<int> seen;
    while (sqx->QueryGetRecord()) seen.push_back(sqx->gI("T_ID"));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(sqx->QueryGetRecord());
    EXPECT_TRUE(sqx->LocateS("T_Text", "r1"));
    EXPECT_EQ(sqx->gI("T_ID"), 1);
    EXPECT_TRUE(sqx->LocateX("T_ID;T_Text", ",2,r2"));
    EXPECT_EQ(sqx->gS("T_Text"), "r2");
    EXPECT_FALSE(sqx->LocateI("T_ID", 9));
    EXPECT_TRUE(sqx->FieldExists("T_Text"));
    EXPECT_FALSE(sqx->FieldExists("T_Nichts"));
    // QueryEnd closes the loop's query and reports success.
    EXPECT_TRUE(sqx->QueryEnd());
}

TEST_P(DatabaseTest, SettingsCacheReadsOnceAndKeysIgnoreCase) {
    // With this user name set, written settings carry "anna" as their change short name.
    login->SetUserNameForDbFix("anna");
    login->SetUserNameCalc(ucFixNameFromHere);
    // GetMaxValue gives 0 both for an empty table and for a table that does not exist, instead of
    // an error.
    EXPECT_EQ(sqx->GetMaxValue("syi_systemini", "SYI_ID"), 0);  // empty table
    EXPECT_EQ(sqx->GetMaxValue("fehlt", "X"), 0);               // missing table

    // The first write fills the bookkeeping columns: id 1 in the empty table, MA id 0, the user's
    // short name, a 38-character permanent id and a change stamp.
    sqx->SyiSetS("DB", "LOGGING", "1", 0);
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM syi_systemini"), "");
    EXPECT_EQ(sqx->gI("SYI_ID"), 1);
    EXPECT_EQ(sqx->gI("SYI_MA_ID"), 0);
    EXPECT_EQ(sqx->gS("SYI_KrzKorr"), "anna");
    EXPECT_EQ(sqx->gS("SYI_ID_Perm").size(), 38u);
    EXPECT_TRUE(IsDateSet(sqx->gD("SYI_Standkorr")));
    sqx->QueryClose();

    // The cache answers for "db " / "logging" although the table is changed behind its back.
    ASSERT_EQ(sqx->Execute("UPDATE syi_systemini SET SYI_Value='2'"), "");
    // The value comes from the cache, not the table that now holds '2'. The lookup ignores letter
    // case and the trailing blank of "db ".
    EXPECT_EQ(sqx->SyiGetS("db ", "logging", "x", 0), "1");
    sqx->SyiClearCache();
    // Clearing the cache makes the next read go to the table, which gives 2.
    EXPECT_EQ(sqx->SyiGetI("DB", "LOGGING", 0, 0), 2);
    // A missing setting is asked for every time and gives the default.
    EXPECT_EQ(sqx->SyiGetS("DB", "FEHLT", "vorgabe", 0), "vorgabe");
    ASSERT_EQ(sqx->Execute("INSERT INTO syi_systemini (SYI_ID,SYI_Group,SYI_Code,SYI_Value) "
                           "VALUES (9,'DB','FEHLT','da')"),
              "");
    // A missing setting is not cached, so the row inserted just before is found on the next call.
    EXPECT_EQ(sqx->SyiGetS("DB", "FEHLT", "vorgabe", 0), "da");

    // Each type round-trips: a date, a flag stored under MA id 3, a memo with a quote and umlauts,
    // and a path with backslashes and a quote. Clearing the cache before reading forces the value
    // to come from the table.
    sqx->SyiSetD("DB", "STAND", dt(2015, 3, 7, 14, 5, 9), 0);
    EXPECT_EQ(sqx->SyiGetD("DB", "STAND", 0, 0), dt(2015, 3, 7, 14, 5, 9));
    sqx->SyiSetB("DB", "FLAG", true, 3);
    sqx->SyiClearCache();
    EXPECT_TRUE(sqx->SyiGetB("DB", "FLAG", false, 3));
    sqx->SyiSetM("DB", "TEXT", "Grüße 'Planer'", 0);
    sqx->SyiClearCache();
    EXPECT_EQ(sqx->SyiGetM("DB", "TEXT", "", 0), "Grüße 'Planer'");
    sqx->SyiSetS("DB", "PFAD", "C:\\Daten\\O'Neil\\", 0);
    sqx->SyiClearCache();
    EXPECT_EQ(sqx->SyiGetS("db", "pfad", "", 0), "C:\\Daten\\O'Neil\\");
    // A group with a quote cannot break the statement.
    sqx->SyiSetS("D'B", "X", "v", 0);
    sqx->SyiClearCache();
    EXPECT_EQ(sqx->SyiGetS("D'B", "X", "", 0), "v");
}

TEST_P(DatabaseTest, FailedSettingWriteIsShownAndNotCached) {
    testsupport::RecordingNotifier notes;
    // Without SYI_Value the table makes every settings write fail.
    ASSERT_EQ(sqx->Execute("DROP TABLE syi_systemini"), "");
    ASSERT_EQ(sqx->Execute("CREATE TABLE syi_systemini (SYI_ID INTEGER, SYI_Group VARCHAR(50), "
                           "SYI_Code VARCHAR(50))"),
              "");
    sqx->SyiSetS("DB", "LOGGING", "1", 0);
    // The failure reaches the notifier as exactly one warning line that holds the APPLOG text.
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_EQ(notes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|APPLOG;", 0), 0u);
    // The failed value is not cached, so the read gives the default.
    EXPECT_EQ(sqx->SyiGetS("DB", "LOGGING", "nicht da", 0), "nicht da");
}

TEST_P(DatabaseTest, ActionLogRows) {
    sqx->SylLog("NEW", "", "T", 5, false);  // DB/LOGGING missing: nothing written
    EXPECT_EQ(sqx->GetMaxValue("syl_logging", "SYL_ID"), 0);
    // Although DB/LOGGING is still missing, this call's last argument is true, and the row is
    // written.
    sqx->SylLog("EDIT", "Memo", "T", 5, true);
    // Both writers cut a long action to its column, so that a strict server takes the row.
    sqx->SylLog(std::string(30, 'A'), "Memo", "T", 5, true);
    sqx->SylLogWert(std::string(30, 'B'), "T", 6, "T_Text", "alt", "neu", "");
    std::vector<std::string> actions;
    ASSERT_EQ(sqx->QueryOpen("SELECT * FROM syl_logging ORDER BY SYL_ID"), "");
    EXPECT_EQ(sqx->gS("SYL_Aktion"), "EDIT");
    EXPECT_EQ(sqx->gI("SYL_Record_ID"), 5);
    EXPECT_EQ(sqx->gS("SYL_Memo"), "Memo");
    EXPECT_EQ(sqx->gS("SYL_ClientProgramm"), "test_vq_db");
    EXPECT_NE(sqx->gS("SYL_MacAdresse"), "");
    for (; !sqx->Eof(); sqx->Next()) actions.push_back(sqx->gS("SYL_Aktion"));
    // Last jumps to the third row, id 3, which SylLogWert wrote with its new value.
    sqx->Last();
    EXPECT_EQ(sqx->gI("SYL_ID"), 3);
    EXPECT_EQ(sqx->gS("SYL_Wert_Neu"), "neu");
    sqx->QueryClose();
    EXPECT_EQ(actions,
              (std::vector<std::string>{"EDIT", std::string(20, 'A'), std::string(20, 'B')}));
}

TEST_P(DatabaseTest, ProjectValuationSwitch) {
    // The valuation's cutoff date lies 10 days back.
    ASSERT_EQ(sqx->Execute("INSERT INTO PRW_Projektbewertungen (PRW_ID,PRW_IstAktuell,"
                           "PRW_Datum_Stichtag) VALUES (1," +
                           sqx->vB(true) + "," + sqx->vD(Now() - 10) + ")"),
              "");
    // A day limit of 0 does not restrict the age. A cutoff 10 days old is within 30 days but not
    // within 5, and an unknown id is never current.
    EXPECT_TRUE(sqx->PrwIstAktuell(1, 0));
    EXPECT_TRUE(sqx->PrwIstAktuell(1, 30));
    EXPECT_FALSE(sqx->PrwIstAktuell(1, 5));
    EXPECT_FALSE(sqx->PrwIstAktuell(2, 0));
    // PrwSetInaktuell clears the flag and stamps the row with the user's short name for the
    // database.
    EXPECT_EQ(sqx->PrwSetInaktuell(1, "X"), "");
    EXPECT_FALSE(sqx->PrwIstAktuell(1, 0));
    EXPECT_EQ(scalar("SELECT PRW_X_KrzKorr FROM PRW_Projektbewertungen WHERE PRW_ID=1"),
              login->UserNameForDb());
}

// The provider's line: its unit and operation, the engine's message, and the statement after
// " bei SQL:" (the file database) or CR LF and "bei SQL:" (MySQL).
TEST_P(DatabaseTest, FailingStatementGivesTheApplogLine) {
    // The expected unit, function, message and statement tail differ per engine.
    const std::string unitAndFunction = onServer() ? ";dede_VQ_SQX_MYSQL;TSQY_MYSQL.Execute;"
                                                   : ";dede_VQ_SQX_ADOMDB;TSQY_ADOMDB.Execute;";
    const std::string message = onServer() ? "doesn't exist" : "no such table";
    const std::string tail =
        std::string(onServer() ? "\r\nbei SQL:" : " bei SQL:") + "UPDATE X SET A=1;";

    std::string error = sqx->Execute("UPDATE X SET A=1");
    // "APPLOG;" is 7 characters long, so the 14-digit stamp checked below starts at offset 7.
    ASSERT_EQ(error.rfind("APPLOG;", 0), 0u) << error;
    ASSERT_GE(error.size(), tail.size());
    // The line ends with the statement followed by ";", after the engine's own separator.
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    EXPECT_NE(error.find(unitAndFunction), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    // The unit and function come before the engine's message.
    EXPECT_LT(error.find(unitAndFunction), error.find(message));
    EXPECT_EQ(sqx->ErrorText(), error);
    // Fields: 9 ";"-separated fields, the 14-digit stamp second.
    EXPECT_EQ(error.substr(7, 14).find_first_not_of("0123456789"), std::string::npos);
}

// Each TEST_P above runs once for every engine.
INSTANTIATE_OVER_ENGINES(DatabaseTest);

TEST(DatabaseComponent, SetupErrors) {
    TempDir tmp;
    TComponent owner{nullptr};
    auto* sqx = new TSQX(&owner);
    // Without a login the error names the cprg_VQ_SQX unit with an empty function field. The
    // component then reports type code 0, Eof, and 0 for any field.
    std::string noLogin = sqx->Execute("SELECT 1");
    EXPECT_NE(noLogin.find(";cprg_VQ_SQX;;Userlogin nicht definiert.;"), std::string::npos)
        << noLogin;
    EXPECT_EQ(sqx->DbTypeCode(), 0);
    EXPECT_TRUE(sqx->Eof());
    EXPECT_EQ(sqx->gI("X"), 0);

    auto* login = new TUserLogin(&owner);
    sqx->SetUserLogin(login);
    login->SetDbType("ACCESS");
    // "ACCESS" is no known type, "postgre" is known but has no driver, and "SQLITE" also fails in
    // Init. SQY stays null in each case.
    EXPECT_NE(sqx->Init().find(";cprg_VQ_SQX;TSQX.Init;Unbekannter Datenbanktyp;"),
              std::string::npos);
    login->SetDbType("postgre");  // a type without a provider: a clear error, not set up
    EXPECT_NE(sqx->Init().find(";TSQX.Init;Für den Datenbanktyp gibt es keinen Treiber.;"),
              std::string::npos);
    EXPECT_EQ(sqx->SQY(), nullptr);
    login->SetDbType("SQLITE");
    EXPECT_NE(sqx->Init().find(";TSQX.Init;"), std::string::npos);
    EXPECT_EQ(sqx->SQY(), nullptr);

    // A missing database file is an error, never a new empty database.
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(tmp.path() + "fehlt.db");
    // A missing file fails in DatabaseInit. Nothing is created on disk, nothing stays set up, and
    // queries fail with Eof.
    EXPECT_FALSE(sqx->TryConnection());
    EXPECT_NE(sqx->ErrorText().find("TSQY_ADOMDB.DatabaseInit"), std::string::npos);
    EXPECT_EQ(sqx->SQY(), nullptr);  // not set up afterwards
    EXPECT_FALSE(std::ifstream(tmp.path() + "fehlt.db").good());
    EXPECT_NE(sqx->QueryOpen("SELECT 1"), "");
    EXPECT_TRUE(sqx->Eof());

    ASSERT_EQ(sqldrv::SqliteConnection::createDatabaseFile(tmp.path() + "da.db"), "");
    login->SetDbDatabaseFile(tmp.path() + "da.db");
    // Fini clears the earlier failed state before the new file is tried.
    sqx->Fini();
    // TryConnection succeeds but leaves no provider behind; Connected sets one up when asked.
    EXPECT_TRUE(sqx->TryConnection());
    EXPECT_EQ(sqx->SQY(), nullptr);
    EXPECT_TRUE(sqx->Connected());  // connects again on demand
}

}  // namespace
}  // namespace vq
