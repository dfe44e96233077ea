#include "cmod_sys.h"

#include <cstdio>

#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_string.h"
#include "notifier.h"
#include "process.h"
#include "shell_opener.h"
#include "system_info.h"

namespace vq {

void DebugOut(const std::string& sText, bool bForce) {
    if (!bForce && !IsDeveloperMachine()) return;
    std::string line = sText + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool ShowWarningText(const std::string& sText, const std::string& sTitle) {
    if (sText.empty()) return false;
    os::notifier().warning(sTitle, ReplaceAll(sText, "$$", "\n\n"));
    return true;
}

std::string OpenUrlInBrowser(const std::string& sUrl) {
    os::shellOpener().open(sUrl);
    return {};
}

std::string OpenDocument(const std::string& sFile) {
    bool isUrl = UpperCase(StrLeft(Trim(sFile) + "    ", 4)) == "HTTP";
    if (!isUrl && !FileExists(sFile)) {
        std::string text = "Datei \"" + sFile + "\" nicht gefunden.";
        os::notifier().warning("", text);
        return text;
    }
    os::shellOpener().open(sFile);
    return {};
}

std::string RunProgramArgText(const std::string& sArgs, bool bNoQuote) {
    if (!bNoQuote && sArgs.find(' ') != std::string::npos) return "\"" + sArgs + "\"";
    return sArgs;
}

std::vector<std::string> RunProgramArguments(const std::string& sArgs, bool bNoQuote) {
    return os::splitArguments(RunProgramArgText(sArgs, bNoQuote));
}

std::string RunProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                       bool bWait, bool bNoQuote) {
    std::string program = ReplaceAll(sExe, "\\", "/");
    int pid = 0;
    std::string error =
        os::startDetached(program, RunProgramArguments(sArgs, bNoQuote), sDir, pid);
    // The caller's window gets its pending events handled before the wait begins.
    for (int i = 0; i < 8; ++i) ProcessMessages();
    if (!error.empty()) return error;
    if (bWait) {
        os::waitForProcess(pid);
    } else {
        os::reapLater(pid);
    }
    return {};
}

std::string GetWindowsVersion() { return os::systemVersion(); }
std::string GetComputerNameText() { return os::computerName(); }
std::string GetWinUserName() { return os::userName(); }

std::string GetMacAddressOfAdapter(int iLana) {
    auto all = os::macAddresses();
    if (iLana < 0 || static_cast<std::size_t>(iLana) >= all.size()) return "mac not found";
    return all[static_cast<std::size_t>(iLana)];
}

std::string GetMacAddress() { return GetMacAddressOfAdapter(0); }

std::string NewGuidText() { return os::newGuid(); }

}  // namespace vq
