// The test environment: CTest's ENVIRONMENT list reaches the discovered tests only in part (the
// list is split on its way through gtest_discover_tests), so the fixed zone, locale and the
// offscreen Qt platform are made sure of here as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    // Windows of the tests never show on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
