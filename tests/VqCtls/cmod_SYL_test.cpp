/*
 * Tests the action-log writer, which inserts one row into SYL_Logging per call and returns an
 * empty string on success or the error text otherwise, through both TSYL::Log and the free
 * function SylLogAction. The fixture creates the log table in a DbFixture database and fixes the
 * clock, computer name and user, so every column of a written row can be compared as exact text.
 * The tests cover the new id taken from the largest existing one, texts cut to their column
 * widths, and failures that must be both returned and shown as a warning through the recording
 * notifier.
 */
#include "cmod_SYL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clock.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "db_fixture.h"
#include "recorders.h"
#include "sqlite_connection.h"
#include "system_info.h"

namespace vq {
namespace {

// Serves as the SELECT list in row(), as the order of its output lines once split at the commas,
// and as the insert column list in the failed-id test; SYL_Variable and SYL_Memo are left out, so
// they are never compared.
const char* const kColumns =
    "SYL_ID,SYL_Aktion,SYL_Clientprogramm,SYL_Clientversion,SYL_Standkorr,SYL_KrzKorr,"
    "SYL_Computer,SYL_MacAdresse,SYL_Tabelle,SYL_Record_ID,SYL_Wert_Alt,SYL_Wert_Neu";

// The TEXT widths are the limits the cut test checks: 20 for Aktion and KrzKorr, 50 for Computer
// and Tabelle, 80 for both values.
const char* const kCreateLog =
    "CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL PRIMARY KEY, SYL_Aktion TEXT(20), "
    "SYL_ClientProgramm TEXT(20), SYL_ClientVersion TEXT(20), SYL_Standkorr DATETIME, "
    "SYL_KrzKorr TEXT(20), SYL_Computer TEXT(50), SYL_MacAdresse TEXT(20), SYL_Tabelle TEXT(50), "
    "SYL_Record_ID INTEGER, SYL_Variable TEXT(50), SYL_Wert_Alt TEXT(80), SYL_Wert_Neu TEXT(80), "
    "SYL_Memo LONGTEXT)";

// A database with the action-log table, a fixed clock, computer name and user.
class SylTest : public ::testing::Test, public testsupport::DbFixture {
protected:
    void SetUp() override {
        exec(kCreateLog);
        // The fixed time is what makes SYL_Standkorr read back as the stamp 20240517093015.
        os::setClock([] { return os::LocalTime{2024, 5, 17, 9, 30, 15, 0}; });
        os::setComputerNameOverride("PLAN01");
        // With the name taken from the fix value, SYL_KrzKorr becomes "MUE" instead of the
        // logged-in user.
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("MUE");
    }
    // The clock and computer-name overrides are reset here so they do not carry into later tests.
    void TearDown() override {
        os::setClock({});
        os::setComputerNameOverride(std::nullopt);
    }
    // The row's columns as "name=value" lines, in the writer's order.
    std::string row(int id) {
        // An empty return means the query opened; the id is formatted through sqx->vI before it
        // joins the statement.
        EXPECT_EQ(sqx->QueryOpen(std::string("SELECT ") + kColumns +
                                 " FROM SYL_Logging WHERE SYL_ID=" + sqx->vI(id)),
                  "");
        std::string out;
        // With no row for the id the result stays empty, so the callers' find checks fail instead
        // of reading a closed query.
        if (!sqx->Eof()) {
            for (const std::string& c : SplitToList(",", kColumns, 0)) {
                // The stamp column is read as a date and turned into a stamp so that it compares
                // with the fixed clock's digits.
                const std::string v = c == "SYL_Standkorr" ? DateToStamp(sqx->gD(c)) : sqx->gS(c);
                out += c + "=" + v + "\n";
            }
        }
        // The query is closed so that the next row() or writer call can open its own.
        sqx->QueryClose();
        return out;
    }
    std::string count() { return scalar("SELECT count(*) FROM SYL_Logging"); }

    testsupport::RecordingNotifier notes;
};

// The second call carries quotes and umlauts in both values; reading them back unchanged shows the
// writer quotes its texts for the statement.
TEST_F(SylTest, WritesOneRowWithEveryColumn) {
    TSYL syl(sqx);
    ASSERT_EQ(syl.Log("NEW", "MSR_MasterRegeln", 42, "", "Ventilator 'A'"), "");
    ASSERT_EQ(syl.Log("CHA", "MSR_MasterRegeln", 42, "Ventilator 'A'", "Lüfter \"B\""), "");
    // The program name and MAC address come from the running machine, so they are computed here
    // rather than fixed.
    const std::string program = FileNameWithExt(os::programPath());
    const std::string mac = GetMacAddress();
    EXPECT_EQ(row(1), "SYL_ID=1\nSYL_Aktion=NEW\nSYL_Clientprogramm=" + program +
                          "\nSYL_Clientversion=\nSYL_Standkorr=20240517093015\nSYL_KrzKorr=MUE\n"
                          "SYL_Computer=PLAN01\nSYL_MacAdresse=" +
                          mac +
                          "\nSYL_Tabelle=MSR_MasterRegeln\nSYL_Record_ID=42\nSYL_Wert_Alt=\n"
                          "SYL_Wert_Neu=Ventilator 'A'\n");
    EXPECT_NE(row(2).find("SYL_ID=2\nSYL_Aktion=CHA\n"), std::string::npos);
    EXPECT_NE(row(2).find("SYL_Wert_Alt=Ventilator 'A'\nSYL_Wert_Neu=Lüfter \"B\"\n"),
              std::string::npos);
    EXPECT_EQ(count(), "2");
    EXPECT_TRUE(notes.lines.empty());
}

TEST_F(SylTest, NewIdFollowsTheLargest) {
    // With row 17 present, the writer's next id is 17 + 1 = 18.
    exec("INSERT INTO SYL_Logging (SYL_ID,SYL_Aktion) VALUES (17,'ALT')");
    ASSERT_EQ(TSYL(sqx).Log("DEL", "T", 1, "x", ""), "");
    EXPECT_NE(row(18).find("SYL_Aktion=DEL\n"), std::string::npos);
}

// A strict database refuses texts longer than their column; the writer cuts them, counting
// characters, so that a long computer or user name does not make every write fail.
TEST_F(SylTest, LongTextsAreCutToTheirColumns) {
    os::setComputerNameOverride(std::string(60, 'C'));
    login->SetUserNameForDbFix("Müller-Lüdenscheidt-Großbaustelle");
    // 79 'a' plus "äXYZ" is 83 characters; cut at 80 characters the ä stays whole, while a cut at
    // 80 bytes would split it, since ä takes two bytes in UTF-8.
    const std::string alt = std::string(79, 'a') + "äXYZ";
    // 100 quotes must come back as 80: they are doubled only inside the statement, and the cut
    // counts the stored characters.
    const std::string neu = std::string(100, '\'');
    ASSERT_EQ(TSYL(sqx).Log("VERSCHIEBEN_SEHR_LANGE_AKTION", std::string(55, 'T'), 7, alt, neu),
              "");
    const std::string r = row(1);
    // For example, "VERSCHIEBEN_SEHR_LANGE_AKTION" cut at 20 characters ends in "LAN", and the
    // user name ends at the hyphen that is its 20th character.
    for (const std::string& expected : {std::string("SYL_Aktion=VERSCHIEBEN_SEHR_LAN\n"),
                                        std::string("SYL_KrzKorr=Müller-Lüdenscheidt-\n"),
                                        "SYL_Computer=" + std::string(50, 'C') + "\n",
                                        "SYL_Tabelle=" + std::string(50, 'T') + "\n",
                                        "SYL_Wert_Alt=" + std::string(79, 'a') + "ä\n",
                                        "SYL_Wert_Neu=" + std::string(80, '\'') + "\n"})
        EXPECT_NE(r.find(expected), std::string::npos) << expected << "\n" << r;
}

// When the largest id cannot be read, no row may be written with a guessed id: the failure is
// shown and returned. Here the id query fails at run time while an insert would still succeed
// (a view whose id column overflows, with an insert trigger into a real table).
TEST_F(SylTest, FailedIdQueryWritesNothing) {
    exec("DROP TABLE SYL_Logging");
    // -9223372036854775807-1 is the smallest 64-bit integer, whose absolute value does not fit, so
    // SQLite's abs() raises an error whenever the view computes its id column.
    std::string viewColumns = "abs(-9223372036854775807-1) AS SYL_ID";
    std::string newColumns = "new.SYL_ID";
    for (const std::string& c : SplitToList(",", kColumns, 0)) {
        if (c == "SYL_ID") continue;
        viewColumns += "," + c;
        newColumns += ",new." + c;
    }
    // The view and the trigger are created through a native connection to the same file, which is
    // closed before sqx reads it.
    sqldrv::SqliteConnection native(file);
    ASSERT_EQ(native.open(), "");
    // The single row in SYL_Rows gives the view a row whose id must be computed when the largest
    // id is asked for.
    for (const std::string& sql : std::vector<std::string>{
             std::string("CREATE TABLE SYL_Rows (") + kColumns + ")",
             "INSERT INTO SYL_Rows (SYL_ID) VALUES (5)",
             "CREATE VIEW SYL_Logging AS SELECT " + viewColumns + " FROM SYL_Rows",
             "CREATE TRIGGER SYL_Insert INSTEAD OF INSERT ON SYL_Logging BEGIN INSERT INTO "
             "SYL_Rows "
             "(" +
                 std::string(kColumns) + ") VALUES (" + newColumns + "); END"})
        ASSERT_EQ(native.execute(sql), "") << sql;
    native.close();
    // Inserting through the view's trigger succeeds, proving that only the id query fails;
    // SYL_Rows then holds 2 rows.
    ASSERT_EQ(sqx->Execute(std::string("INSERT INTO SYL_Logging (") + kColumns +
                           ") VALUES (6,'A','P','V',NULL,'U','C','M','T',1,'','')"),
              "");  // the insert path works
    ASSERT_EQ(scalar("SELECT count(*) FROM SYL_Rows"), "2");

    const std::string error = SylLogAction(sqx, "NEW", "T", 1, "", "x");
    EXPECT_NE(error, "");
    // The count stays at 2: no row was written with a guessed id.
    EXPECT_EQ(scalar("SELECT count(*) FROM SYL_Rows"), "2");
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_EQ(notes.lines[0], "W|Es ist ein Fehler aufgetreten:|" + error);
}

// The table has only two columns, so the insert naming SYL_Clientprogramm fails, and the returned
// error names that column.
TEST_F(SylTest, FailedInsertIsShownAndReturned) {
    exec("DROP TABLE SYL_Logging");
    exec("CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL PRIMARY KEY, SYL_Aktion TEXT(20))");
    const std::string error = TSYL(sqx).Log("NEW", "T", 1, "", "");
    EXPECT_NE(error.find("SYL_Clientprogramm"), std::string::npos) << error;
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_EQ(notes.lines[0], "W|Es ist ein Fehler aufgetreten:|" + error);

    // A missing database component also returns an error, and that error is shown too, as the
    // second note.
    EXPECT_NE(TSYL(nullptr).Log("NEW", "T", 1, "", ""), "");
    EXPECT_EQ(notes.lines.size(), 2u);
}

// The unit's one writer writes through the database component of each call, also after the
// component of an earlier call is gone.
TEST(SylLogAction, FollowsTheDatabaseComponentOfEachCall) {
    testsupport::RecordingNotifier notes;
    {
        // The first fixture and its database component are destroyed at the end of this block,
        // before the second call.
        testsupport::DbFixture first;
        first.exec(kCreateLog);
        EXPECT_EQ(SylLogAction(first.sqx, "NEW", "T", 1, "", "eins"), "");
        EXPECT_EQ(first.scalar("SELECT SYL_Wert_Neu FROM SYL_Logging WHERE SYL_ID=1"), "eins");
    }
    testsupport::DbFixture second;
    second.exec(kCreateLog);
    // Id 4 is present, so the second writer's row must get 5, which shows it queried the second
    // database and not the first.
    second.exec("INSERT INTO SYL_Logging (SYL_ID) VALUES (4)");
    EXPECT_EQ(SylLogAction(second.sqx, "MOV", "T", 2, "a", "b"), "");
    EXPECT_EQ(second.scalar("SELECT SYL_Aktion FROM SYL_Logging WHERE SYL_ID=5"), "MOV");
    EXPECT_TRUE(notes.lines.empty());
}

}  // namespace
}  // namespace vq
