#pragma once

#include <optional>
#include <string>
#include <vector>

namespace os {

// Short host name (up to the first "."), upper case, at most 80 characters. Tests may
// override it with setComputerNameOverride.
std::string computerName();
void setComputerNameOverride(std::optional<std::string> name);

// Login name of the process owner.
std::string userName();

// The platform version text the programs record. A fixed text: the system has no branch that
// depends on it here.
std::string systemVersion();

// Hardware address of the first non-loopback interface with a non-zero address as
// "AA-BB-CC-DD-EE-FF"; "mac not found" when there is none.
std::string macAddress();
// All such addresses, in the order the system lists the interfaces.
std::vector<std::string> macAddresses();

// A new random (version 4) GUID, upper case, in braces: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string newGuid();

// Absolute path of the running program file and its folder (without trailing "/").
std::string programPath();
std::string programDir();

}  // namespace os
