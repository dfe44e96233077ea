#include "shell_opener.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "process.h"

namespace os {

namespace {
ShellOpener*& installed() {
    static ShellOpener* o = nullptr;
    return o;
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
    int pid = 0;
    std::string error = startDetached("/usr/bin/xdg-open", {target}, {}, pid);
    if (error.empty()) reapLater(pid);
    return error;
}

ShellOpener& shellOpener() {
    static XdgOpener fallback;
    ShellOpener* o = installed();
    return o ? *o : fallback;
}

void setShellOpener(ShellOpener* opener) { installed() = opener; }

}  // namespace os
