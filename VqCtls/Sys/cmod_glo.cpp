/*
 * Small shared helpers: typed one-line conditionals, the makers'-machine test against a
 * semicolon-separated environment list, one pass of the event loop, and a flag setter.
 */
#include "cmod_glo.h"

#include <cstdlib>

#include "cmod_string.h"
#include "message_pump.h"
#include "system_info.h"

namespace vq {

std::string IIfStr(bool bCond, const std::string& sTrue, const std::string& sFalse) {
    return bCond ? sTrue : sFalse;
}
int IIfInt(bool bCond, int iTrue, int iFalse) { return bCond ? iTrue : iFalse; }
bool IIfBool(bool bCond, bool bTrue, bool bFalse) { return bCond ? bTrue : bFalse; }

bool IsDeveloperMachine() {
    const char* list = std::getenv("W260_DEVELOPER_MACHINES");
    if (!list || !*list) return false;
    // Both the computer name and each entry are trimmed and upper-cased, so a match ignores case
    // and surrounding blanks.
    std::string name = UpperCase(Trim(os::computerName()));
    if (name.empty()) return false;
    for (const auto& entry : SplitToList(";", list, 0))
        if (UpperCase(Trim(entry)) == name) return true;
    return false;
}

void ProcessMessages() { os::processMessages(); }

// True means bFlag already held bValue and was left unchanged; false means it has just been
// switched.
bool SwitchFlag(bool& bFlag, bool bValue) {
    if (bFlag == bValue) return true;
    bFlag = bValue;
    return false;
}

}  // namespace vq
