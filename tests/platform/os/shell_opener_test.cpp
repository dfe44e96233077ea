// The desktop opener as the programs use it: xdg-open found along PATH, watched until it says
// whether a program took the file. The openers here are small scripts standing in for xdg-open.
#include "shell_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "stand_in_opener.h"
#include "temp_dir.h"
#include "test_values.h"

namespace os {
namespace {

TEST(ShellOpener, SaysWhyTheDesktopDidNotOpenAFile) {
    testsupport::TempDir tmp;
    const std::string file = tmp.write("QEB910001.pdf", "%PDF-1.4\n");
    const std::string log = tmp.path() + "geoeffnet.txt";
    // A folder per stand-in: none at all, one that opens, and ones that end as xdg-open does
    // when it finds no program (3) or the program fails (4).
    const auto opener = [&](const std::string& dir, int exitCode) {
        const std::string path =
            tmp.write(dir + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexit " +
                                             std::to_string(exitCode) + "\n");
        ::chmod(path.c_str(), 0755);
        return tmp.path() + dir;
    };
    tmp.write("leer/.keep", "");
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {opener("offen", 0), ""},
        {tmp.path() + "leer",
         "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"xdg-open\" wurde nicht "
         "gefunden)."},
        {opener("ohne", 3),
         "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet (xdg-open: Exit-Code "
         "3)."},
        {opener("fehler", 4),
         "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4)."},
    };
    testsupport::ScopedEnv on("W260_NO_SHELL_OPEN", nullptr);
    testsupport::ScopedEnv direct("W260_SHELL_OPEN_LOG", nullptr);
    int calls = 0;
    for (const Case& c : cases) {
        testsupport::ScopedEnv path("PATH", c.path.c_str());
        EXPECT_EQ(shellOpener().open(file), c.expected) << c.path;
        // A program without an event loop's timer (the report server) learns the outcome
        // before the hand-over returns, to put it into its answer.
        std::optional<std::string> watched;
        shellOpener().openWatched(file, [&](const std::string& reason) { watched = reason; });
        ASSERT_TRUE(watched.has_value()) << c.path;
        EXPECT_EQ(*watched, c.expected) << c.path;
        if (c.path != tmp.path() + "leer") calls += 2;
    }
    // Each opener that was there got the file.
    std::string expected;
    for (int i = 0; i < calls; ++i) expected += file + "\n";
    EXPECT_EQ(testsupport::readFile(log), expected);

    // Switched off, nothing is started and nothing fails.
    testsupport::ScopedEnv off("W260_NO_SHELL_OPEN", "1");
    testsupport::ScopedEnv path("PATH", (tmp.path() + "leer").c_str());
    EXPECT_EQ(shellOpener().open(file), "");
}

// An opener that stays until the test lets it go (a viewer in front, or one slow to fail), on
// PATH in place of xdg-open, and the timers of an event loop.
class StayingOpener : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    const std::string file = tmp.write("QEB910001.pdf", "%PDF-1.4\n");
    const std::string started = tmp.path() + "gestartet", release = tmp.path() + "los";
    testsupport::ScopedEnv on{"W260_NO_SHELL_OPEN", nullptr};
    testsupport::ScopedEnv direct{"W260_SHELL_OPEN_LOG", nullptr};
    testsupport::ScopedEnv path{
        "PATH",
        testsupport::StandInOpener(tmp, "bleibt", testsupport::RunsUntilReleased(started, release))
            .c_str()};
    testsupport::ManualLaterRunner timers;
};

// A program with an event loop (the client) watches its opener from there until it ends: a
// failure long after the opener's moment is still its outcome.
TEST_F(StayingOpener, AWindowFollowsItsOpenerPastTheMoment) {
    XdgOpener xdg(std::chrono::milliseconds(0));
    std::optional<std::string> outcome;
    xdg.openWatched(file, [&](const std::string& r) { outcome = r; });
    // Looked at after the moment, while the opener runs: nothing is known yet.
    ASSERT_TRUE(timers.RunUntil([&] { return timers.ran() > 0; }));
    EXPECT_FALSE(outcome.has_value());
    tmp.write("los", "4");
    ASSERT_TRUE(timers.RunUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4).");
}

// A program that answers and ends (the report server) waits a moment for the opener. An opener
// still running then is no failure: the watching program waits on for it and tells the
// late-outcome file how it ended, however late, and the reader that follows the file learns it
// then. An opener that ends within the moment is the answer's alone and leaves no file.
TEST_F(StayingOpener, AnOpenerThatOutlivesTheAnswerIsFollowedToItsEnd) {
    const std::string rex = tmp.path() + "REPO0001.REX";
    setLateOutcomeFile(rex);
    struct Danach {
        ~Danach() { setLateOutcomeFile(""); }
    } danach;
    // The stand-in never ends by itself, so the moment is always over first.
    XdgOpener xdg(std::chrono::milliseconds(50), OPEN_WATCH_PROGRAM);

    // How the stand-in is ended: its process id, the watching program's.
    struct Case {
        const char* name;
        std::function<void(int opener, int watcher)> end;
        std::string expected;
    } cases[] = {
        {"fails", [&](int, int) { tmp.write("los", "3"); },
         "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet (xdg-open: Exit-Code "
         "3)."},
        {"the viewer closed", [&](int, int) { tmp.write("los", "0"); }, ""},
        {"killed", [](int opener, int) { ::kill(opener, SIGKILL); },
         "Das Programm zum Öffnen wurde abgebrochen (xdg-open: Signal 9 (SIGKILL))."},
        // Nobody knows how the opener ended: nothing is said, and the following ends.
        {"the watching program killed", [](int, int watcher) { ::kill(watcher, SIGKILL); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(started.c_str());
        std::remove(release.c_str());
        EXPECT_EQ(xdg.open(file), "");
        ASSERT_TRUE(testsupport::waitFor([&] { return ::access(started.c_str(), F_OK) == 0; }));
        int opener = 0, watcher = 0;
        std::string target;
        std::istringstream(testsupport::readFile(started)) >> opener >> watcher >> target;
        EXPECT_EQ(target, file);

        std::optional<std::string> outcome;
        ASSERT_TRUE(followLateOutcome(rex, [&](const std::string& r) { outcome = r; }));
        ASSERT_TRUE(timers.RunUntil([] { return true; }));
        EXPECT_FALSE(outcome.has_value()) << *outcome;
        c.end(opener, watcher);
        ASSERT_TRUE(timers.RunUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.expected);
        EXPECT_EQ(lateOutcomesFollowed(), 0);
    }

    // An opener that ends within the moment: its outcome is the answer's, and there is nothing
    // to follow; so without the watching program.
    testsupport::ScopedEnv sofort("PATH",
                                  testsupport::StandInOpener(tmp, "sofort", "exit 4").c_str());
    for (const std::string& watcher : {std::string(OPEN_WATCH_PROGRAM), tmp.path() + "fehlt"}) {
        SCOPED_TRACE(watcher);
        XdgOpener waits(std::chrono::minutes(5), watcher);
        EXPECT_EQ(waits.open(file),
                  "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4).");
        EXPECT_FALSE(followLateOutcome(rex, [](const std::string&) {}));
    }
}

}  // namespace
}  // namespace os
