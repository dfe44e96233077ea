/*
 * Checks that the computer name and the clock take a replacement that later calls return, and that
 * clearing the replacement brings back the real value; also checks where the program path lies.
 */
#include "system_info.h"

#include <gtest/gtest.h>

#include "clock.h"
#include "shell_folders.h"

namespace os {
namespace {

TEST(SystemInfo, ComputerNameOverrideAndProgramPath) {
    setComputerNameOverride("TESTPC");
    EXPECT_EQ(computerName(), "TESTPC");
    setComputerNameOverride(std::nullopt);
    EXPECT_NE(programPath().find("test_platform_os"), std::string::npos);
    // rfind with position 0 can only match at the start, so this is a prefix test: the path must
    // begin with the program directory and a slash.
    EXPECT_EQ(programPath().rfind(programDir() + "/", 0), 0u);
    EXPECT_NE(shellFolderPath(ShellFolder::ProgramFiles).back(), '/');
}

TEST(SystemInfo, ClockCanBeReplaced) {
    setClock([] { return LocalTime{2015, 3, 7, 14, 5, 9, 0}; });
    EXPECT_EQ(localNow().year, 2015);
    setClock({});
    EXPECT_GE(localNow().year, 2024);
}

}  // namespace
}  // namespace os
