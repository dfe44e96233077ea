/*
 * Tests the process helpers: splitting a command line into arguments, reporting a start that
 * cannot happen, and describing how a waited-for child ended.
 */
#include "process.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(Process, SplitArgumentsLikeAWindowsCommandLine) {
    using V = std::vector<std::string>;
    // A backslash matters only before a quote, which it escapes; elsewhere backslashes stay as
    // given. Quotes can join text into one argument, and a bare pair of quotes gives an empty
    // argument.
    struct Case {
        std::string text;
        V expected;
    } cases[] = {
        {"", V{}},
        {"  a  b ", V{"a", "b"}},
        {"\"/my files/x.REP\"", V{"/my files/x.REP"}},
        {"a\"b c\"d", V{"ab cd"}},
        {"\\\"quoted\\\"", V{"\"quoted\""}},
        {"back\\\\slash", V{"back\\\\slash"}},
        {"\"\"", V{""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitArguments(c.text), c.expected) << c.text;
}

TEST(Process, StartFailureIsReported) {
    // A missing program and a missing working folder each give a non-empty message, while a good
    // start returns an empty text.
    EXPECT_NE(startProcess("/nonexistent/program", {}, {}, true), "");
    EXPECT_EQ(startProcess("/bin/true", {"x"}, "/", true), "");
    EXPECT_NE(startProcess("/bin/true", {}, "/nonexistent-folder", true), "");
}

// How a child ended comes back from the wait: its exit code, or the signal that ended it.
TEST(Process, HowAChildEndedIsKnown) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"-c", "exit 3"}, "Exit-Code 3"},
        {{"-c", "exit 0"}, "Exit-Code 0"},
        {{"-c", "kill -KILL $$"}, "Signal 9 (SIGKILL)"},
        {{"-c", "kill -SEGV $$"}, "Signal 11 (SIGSEGV)"},
    };
    for (const Case& c : cases) {
        int pid = 0;
        ASSERT_EQ(startDetached("/bin/sh", c.args, {}, pid), "");
        ProcessExit how;
        waitForProcess(pid, how);
        EXPECT_EQ(describeExit(how), c.expected) << c.args.back();
        // Once reaped, nothing more is known of it.
        ProcessExit again;
        // processEnded still answers true for a pid whose end it can no longer describe.
        EXPECT_TRUE(processEnded(pid, again));
        EXPECT_EQ(describeExit(again), "wie, ist nicht bekannt");
    }
}

}  // namespace
}  // namespace os
