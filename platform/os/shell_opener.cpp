#include "shell_opener.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "process.h"

namespace os {

namespace {

ShellOpener*& installed() {
    static ShellOpener* o = nullptr;
    return o;
}

const char* const kOpener = "xdg-open";

// How long xdg-open gets to say whether it found a program. It ends within a fraction of this on
// the desktops it knows; one still running then is running the program itself.
constexpr std::chrono::seconds kBedenkzeit(3);

// Whether a program of that name can be started from a folder along PATH.
bool OnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// Why xdg-open did not open the target, by how it ended (its documented exit codes).
std::string Grund(const ProcessExit& how) {
    const std::string wie = "(" + std::string(kOpener) + ": " + describeExit(how) + ")";
    if (how.signal > 0) return "Das Programm zum Öffnen wurde abgebrochen " + wie + ".";
    switch (how.exitCode) {
        case 2:
            return "Die Datei ist nicht vorhanden " + wie + ".";
        case 3:
            return "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet " + wie + ".";
        default:
            return "Das Programm zum Öffnen meldet einen Fehler " + wie + ".";
    }
}

}  // namespace

std::string XdgOpener::open(const std::string& target) {
    const char* log = std::getenv("W260_SHELL_OPEN_LOG");
    if (log && *log) {
        std::ofstream out(log, std::ios::binary | std::ios::app);
        out << target << "\n";
        return out ? std::string() : "Das Protokoll " + std::string(log) + " ist nicht beschreibbar.";
    }
    const char* off = std::getenv("W260_NO_SHELL_OPEN");
    if (off && std::strcmp(off, "1") == 0) return {};
    if (!OnPath(kOpener))
        return "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"" + std::string(kOpener) +
               "\" wurde nicht gefunden).";
    int pid = 0;
    std::string error = startDetached(kOpener, {target}, {}, pid);
    if (!error.empty()) return error + ".";
    const auto ende = std::chrono::steady_clock::now() + kBedenkzeit;
    ProcessExit how;
    while (!processEnded(pid, how)) {
        if (std::chrono::steady_clock::now() >= ende) {
            reapLater(pid);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (how.exitCode == 0) return {};
    return Grund(how);
}

ShellOpener& shellOpener() {
    static XdgOpener fallback;
    ShellOpener* o = installed();
    return o ? *o : fallback;
}

void setShellOpener(ShellOpener* opener) { installed() = opener; }

}  // namespace os
