// The main of every test program: a fixed time zone and locale, the offscreen Qt platform and no
// desktop opener, whatever the calling shell has. (CTest's ENVIRONMENT list does not reach the
// tests whole through gtest_discover_tests, so this is where they are made sure of.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("W260_NO_SHELL_OPEN", "1", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
