/*
 * Checks which log calls reach stderr and which reach the notifier. The computer name is
 * overridden and W260_DEVELOPER_MACHINES cleared first, so the result does not depend on the host.
 * Both are restored at the end.
 */
#include "cmod_VqLogger.h"

#include <gtest/gtest.h>

#include "recorders.h"
#include "system_info.h"

namespace vq {
namespace {

TEST(Logger, DebugOutputOnlyWhenForcedOrOnMakersMachines) {
    testsupport::RecordingNotifier notes;
    os::setComputerNameOverride("PLAN01");
    unsetenv("W260_DEVELOPER_MACHINES");
    TVqLogger log;

    testing::internal::CaptureStderr();
    log.LogDebug("leise", false);
    log.LogError("Fehler eins", false);
    log.LogWarning("Warnung", true);
    std::string err = testing::internal::GetCapturedStderr();
    // Only the warning, logged with true, reaches stderr. The debug line and the error, both
    // logged with false, do not.
    EXPECT_EQ(err, "Warnung\n");
    // Errors and warnings reach the notifier whatever the flag; debug text never appears there.
    EXPECT_EQ(notes.lines, (std::vector<std::string>{"E||Fehler eins", "W||Warnung"}));

    setenv("W260_DEVELOPER_MACHINES", "PLAN01", 1);
    testing::internal::CaptureStderr();
    log.LogDebug("laut", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "laut\n");
    unsetenv("W260_DEVELOPER_MACHINES");
    os::setComputerNameOverride(std::nullopt);
}

}  // namespace
}  // namespace vq
