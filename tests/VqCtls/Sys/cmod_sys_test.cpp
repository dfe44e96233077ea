/*
 * Tests the system helpers: warning texts, opening documents and web addresses, starting programs,
 * the developer machine check, system information texts, the small conditional helpers and the
 * system log file. The SystemTest fixture holds two recorders, and the expectations read from them
 * what the code under test showed and what it asked to open. TearDown clears the computer name
 * override and the developer list, so that no test sees a name or list left over from another.
 */
#include "cmod_sys.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include <sys/stat.h>

#include "clock.h"
#include "cmod_glo.h"
#include "recorders.h"
#include "system_info.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::TempDir;

class SystemTest : public ::testing::Test {
protected:
    // Each shown warning arrives here as one text of the form "kind|title|text".
    testsupport::RecordingNotifier notes;
    testsupport::RecordingOpener opener;
    void TearDown() override {
        // Without this reset, later tests would take their computer name from the override instead
        // of the machine.
        os::setComputerNameOverride(std::nullopt);
        // With the variable unset the developer list is empty, which the default case of
        // IsDeveloperMachine relies on.
        unsetenv("W260_DEVELOPER_MACHINES");
    }
};

TEST_F(SystemTest, WarningTextTurnsDoubleDollarIntoBlankLine) {
    // An empty text shows nothing and reports false.
    EXPECT_FALSE(ShowWarningText("", "Titel"));
    EXPECT_TRUE(ShowWarningText("a$$b", "Es ist ein Fehler aufgetreten:"));
    ASSERT_EQ(notes.lines.size(), 1u);
    // Each "$$" becomes two line breaks, so "a$$b" shows as "a", a blank line and "b".
    EXPECT_EQ(notes.lines[0], "W|Es ist ein Fehler aufgetreten:|a\n\nb");
}

TEST_F(SystemTest, OpenDocumentChecksLocalFilesOnly) {
    TempDir tmp;
    std::string missing = tmp.path() + "fehlt.pdf";
    // A missing local file is not handed to the opener; the message text is returned and also
    // shown once.
    EXPECT_EQ(OpenDocument(missing), "Datei \"" + missing + "\" nicht gefunden.");
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_NE(notes.lines[0].find("nicht gefunden."), std::string::npos);
    EXPECT_TRUE(opener.opened.empty());

    std::string pdf = tmp.write("da.pdf", "%PDF");
    EXPECT_EQ(OpenDocument(pdf), "");
    // A text with a leading blank before "http" is not checked as a file and reaches the opener
    // unchanged, blank included.
    EXPECT_EQ(OpenDocument(" http://localhost/bericht"), "");
    EXPECT_EQ(OpenUrlInBrowser("https://localhost/x"), "");
    // The opener receives the three targets in the order of the calls.
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{pdf, " http://localhost/bericht", "https://localhost/x"}));
}

TEST_F(SystemTest, RunProgramPassesAQuotedTextAsOneArgument) {
    TempDir tmp;
    // Only a path containing a blank is put in quotes.
    EXPECT_EQ(RunProgramArgText("/my files/x.REP", false), "\"/my files/x.REP\"");
    EXPECT_EQ(RunProgramArgText("/tmp/x.REP", false), "/tmp/x.REP");

    // A real child started in the given working folder, waited for.
    ASSERT_EQ(RunProgram(PRINT_ARGS_PATH, tmp.path() + "My Files/x.REP", tmp.path(), true, false),
              "");
    // The helper child writes each argument it received on its own line into args.txt in the
    // working folder, so one line proves the path with a blank arrived as one argument.
    EXPECT_EQ(testsupport::readFile(tmp.path() + "args.txt"), tmp.path() + "My Files/x.REP\n");

    // Unquoted, the blank separates two arguments, as on the original platform.
    ASSERT_EQ(RunProgram(PRINT_ARGS_PATH, "eins \"zwei drei\"", tmp.path(), true, true), "");
    // The quoted part "zwei drei" stays one argument while "eins" is a separate one.
    EXPECT_EQ(testsupport::readFile(tmp.path() + "args.txt"), "eins\nzwei drei\n");

    // A program that does not exist yields a non-empty error text instead of a silent success.
    EXPECT_NE(RunProgram(tmp.path() + "gibtsnicht", "", tmp.path(), true, false), "");
}

TEST_F(SystemTest, DeveloperMachineNeedsAWholeListedName) {
    os::setComputerNameOverride("PLAN01");
    EXPECT_FALSE(IsDeveloperMachine());  // empty list by default
    // The list is separated by ";" and compared without regard to case: "plan01" matches the name
    // "PLAN01".
    setenv("W260_DEVELOPER_MACHINES", "BAU7;plan01", 1);
    EXPECT_TRUE(IsDeveloperMachine());
    os::setComputerNameOverride("PLAN");
    // "PLAN" is only a prefix of a listed name and does not count.
    EXPECT_FALSE(IsDeveloperMachine());
    os::setComputerNameOverride("");
    EXPECT_FALSE(IsDeveloperMachine());
    setenv("W260_DEVELOPER_MACHINES", ";;", 1);
    // A list made only of separators contains no name, so even an empty computer name matches
    // nothing.
    EXPECT_FALSE(IsDeveloperMachine());
}

TEST_F(SystemTest, SystemInformationTexts) {
    // Braces, upper-case hex, a "4" as the first digit of the third group and 8, 9, A or B as the
    // first digit of the fourth group.
    EXPECT_TRUE(std::regex_match(NewGuidText(),
                                 std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")));
    EXPECT_NE(NewGuidText(), NewGuidText());
    std::string mac = GetMacAddress();
    // Either the fallback text or six upper-case hex pairs joined by "-".
    EXPECT_TRUE(mac == "mac not found" ||
                std::regex_match(mac, std::regex(R"(([0-9A-F]{2}-){5}[0-9A-F]{2})")))
        << mac;
    // An adapter index with no adapter behind it, such as 99, gives the fallback text.
    EXPECT_EQ(GetMacAddressOfAdapter(99), "mac not found");
    EXPECT_NE(GetWindowsVersion(), "5.0");
    std::string name = GetComputerNameText();
    // The name is the short form without domain parts and holds no lower-case letter.
    EXPECT_EQ(name.find('.'), std::string::npos);
    for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    EXPECT_FALSE(GetWinUserName().empty());
}

TEST(Glo, SwitchFlagAndConditionals) {
    bool flag = false;
    // The flag takes the value of the second argument; the two calls show the result for each
    // starting case.
    EXPECT_TRUE(SwitchFlag(flag, false));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(SwitchFlag(flag, true));
    EXPECT_TRUE(flag);
    EXPECT_EQ(IIfStr(true, "a", "b"), "a");
    EXPECT_EQ(IIfInt(false, 1, 2), 2);
    // IIfBool yields its second argument when the condition is true.
    EXPECT_FALSE(IIfBool(true, false, true));
}

// The system log file: a line a call, the first line of a run without append replaces the old
// content, the stamp goes before the text unless left off, and nothing is written off the
// makers' machines unless asked for always.
TEST_F(SystemTest, SystemLogWritesLinesAsAsked) {
    TempDir tmp;
    // A fixed clock makes every stamp 20240517093015, the year, month, day, hour, minute and
    // second run together.
    os::setClock([] { return os::LocalTime{2024, 5, 17, 9, 30, 15, 0}; });
    const std::string file = tmp.write("sys.log", "alter Inhalt\r\n");
    SetSystemLogFileName(file, false);
    EXPECT_EQ(SystemLogFileName(), file);
    // The first write of the run replaces "alter Inhalt"; with the third flag true the line has no
    // stamp.
    EXPECT_EQ(WriteSystemLog("eins", false, true, true), "");
    // With the third flag false the stamp and " : " come before the text.
    EXPECT_EQ(WriteSystemLog("zwei", false, false, true), "");
    // This machine is not on the (empty) developer list, so these flags write nothing, yet the
    // call still reports no error.
    EXPECT_EQ(WriteSystemLog("ungefragt", true, false, false), "");  // not a makers' machine
    EXPECT_EQ(testsupport::readFile(file), "eins\r\n20240517093015 : zwei\r\n");

    // A name set anew starts over; "only when new" keeps a file written in this run.
    SetSystemLogFileName(file, false);
    // Setting the name again starts over: "drei" replaces both earlier lines.
    EXPECT_EQ(WriteSystemLog("drei", false, true, true), "");
    // With the second argument true, a file already written in this run is kept, so "vier" goes to
    // the first file and anders.log stays unused.
    SetSystemLogFileName(tmp.path() + "anders.log", true);
    EXPECT_EQ(SystemLog("vier"), "");
    EXPECT_EQ(testsupport::readFile(file), "drei\r\n20240517093015 : vier\r\n");

    os::setComputerNameOverride("PLAN01");
    setenv("W260_DEVELOPER_MACHINES", "PLAN01", 1);
    // Once the name is listed, the line that was skipped before is written, appended without a
    // stamp.
    EXPECT_EQ(WriteSystemLog("fuenf", true, true, false), "");
    EXPECT_EQ(testsupport::readFile(file), "drei\r\n20240517093015 : vier\r\nfuenf\r\n");

    SetSystemLogFileName(tmp.path() + "fehlt/sys.log", false);
    // A folder that does not exist gives an error text instead of creating anything.
    EXPECT_NE(SystemLog("sechs").find("kann nicht"), std::string::npos);
    // Restores the real clock and the default log name for the tests that follow.
    os::setClock({});
    SetSystemLogFileName("", false);
}

// Without a name the log goes to the user's own state folder, which only the user may enter.
TEST_F(SystemTest, SystemLogDefaultsToAPrivateFolderOfTheUser) {
    TempDir tmp;
    // ScopedEnv sets the state folder for this test only.
    testsupport::ScopedEnv state("XDG_STATE_HOME", (tmp.path() + "state").c_str());
    SetSystemLogFileName("", false);
    // The default name is "w260/vqSysLog.log" below the state folder.
    const std::string file = tmp.path() + "state/w260/vqSysLog.log";
    EXPECT_EQ(SystemLogFileName(), file);
    EXPECT_EQ(WriteSystemLog("eins", false, true, true), "");
    EXPECT_EQ(testsupport::readFile(file), "eins\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((tmp.path() + "state/w260").c_str(), &st), 0);
    // The folder is limited to its owner (0700) and the file to owner read and write (0600).
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace vq
