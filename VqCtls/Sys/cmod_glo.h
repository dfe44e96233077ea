#pragma once

#include <string>

// One-line conditionals, the makers'-machine test and message pumping.
namespace vq {

std::string IIfStr(bool bCond, const std::string& sTrue, const std::string& sFalse);
int IIfInt(bool bCond, int iTrue, int iFalse);
bool IIfBool(bool bCond, bool bTrue, bool bFalse);

// True when this computer is one of the makers' own machines. The list of their computer
// names comes from the setting W260_DEVELOPER_MACHINES (names separated by ";", empty by
// default); a name matches only as a whole entry, and an empty computer name never does.
bool IsDeveloperMachine();

// Lets the application's event loop handle pending events once; nothing in windowless programs.
void ProcessMessages();

bool SwitchFlag(bool& bFlag, bool bValue);

}  // namespace vq
