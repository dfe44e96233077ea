#include "process.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(Process, SplitArgumentsLikeAWindowsCommandLine) {
    using V = std::vector<std::string>;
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
    EXPECT_NE(startProcess("/nonexistent/program", {}, {}, true), "");
    EXPECT_EQ(startProcess("/bin/true", {"x"}, "/", true), "");
    EXPECT_NE(startProcess("/bin/true", {}, "/nonexistent-folder", true), "");
}

}  // namespace
}  // namespace os
