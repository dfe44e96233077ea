// The desktop opener as the programs use it: xdg-open found along PATH, watched until it says
// whether a program took the file. The openers here are small scripts standing in for xdg-open.
#include "shell_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace os
