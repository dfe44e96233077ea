#pragma once

#include <string>
#include <vector>

// Operating-system services: debug output, the warning box, opening documents and URLs,
// starting a program, and the system information that logs and audit columns record.
namespace vq {

void DebugOut(const std::string& sText, bool bForce);
bool ShowWarningText(const std::string& sText, const std::string& sTitle);
std::string OpenUrlInBrowser(const std::string& sUrl);
std::string OpenDocument(const std::string& sFile);

// The argument text RunProgram passes: sArgs, in double quotes when it holds a blank and
// bNoQuote is false. It is split into arguments as a Windows program splits its command line,
// so a quoted text stays one argument.
std::string RunProgramArgText(const std::string& sArgs, bool bNoQuote);
std::vector<std::string> RunProgramArguments(const std::string& sArgs, bool bNoQuote);
std::string RunProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                       bool bWait, bool bNoQuote);

std::string GetWindowsVersion();
std::string GetComputerNameText();
std::string GetWinUserName();
std::string GetMacAddressOfAdapter(int iLana);
std::string GetMacAddress();
std::string NewGuidText();

}  // namespace vq
