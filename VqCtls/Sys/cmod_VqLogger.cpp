/*
 * Error and warning texts go through the virtual LogDebug first, so an override sees every
 * message, and then to the notifier.
 */
#include "cmod_VqLogger.h"

#include "cmod_sys.h"
#include "notifier.h"

namespace vq {

void TVqLogger::LogDebug(const std::string& sText, bool bUeberall) { DebugOut(sText, bUeberall); }

void TVqLogger::LogError(const std::string& sText, bool bUeberall) {
    LogDebug(sText, bUeberall);
    os::notifier().error("", sText);
}

void TVqLogger::LogWarning(const std::string& sText, bool bUeberall) {
    LogDebug(sText, bUeberall);
    os::notifier().warning("", sText);
}

}  // namespace vq
