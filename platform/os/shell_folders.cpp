/*
 * Maps each ShellFolder to a path. The result is a fixed system folder, the build's install
 * prefix, the running program's folder, or a per-user folder found from HOME, the passwd entry,
 * the XDG variables and the user-dirs.dirs file.
 */
#include "shell_folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

#include "system_info.h"

namespace os {

namespace {

// Strips every trailing slash but keeps a lone "/": "/a//" gives "/a", and "/" stays as it is.
std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string configHome() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls back to ~/.config.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;
    return homeDir() + "/.config";
}

std::string stateHome() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') return x;
    return homeDir() + "/.local/state";
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/..." or an absolute path), else the home folder.
std::string documentsDir() {
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Only lines that begin with the key count, and the first one that yields an absolute path
        // wins. With HOME=/home/u, XDG_DOCUMENTS_DIR="$HOME/Docs" gives /home/u/Docs.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = homeDir() + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return homeDir();
}

}  // namespace

std::string shellFolderPath(ShellFolder folder) {
    switch (folder) {
        case ShellFolder::ProgramFiles: return withoutTrailingSlash(W260_INSTALL_PREFIX);
        case ShellFolder::CommonAppData: return "/var/lib";
        case ShellFolder::CommonDocuments: return "/srv";
        case ShellFolder::AppData: return withoutTrailingSlash(configHome());
        case ShellFolder::Personal: return withoutTrailingSlash(documentsDir());
        case ShellFolder::ProgramDir: return withoutTrailingSlash(programDir());
        case ShellFolder::StateHome: return withoutTrailingSlash(stateHome());
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace os
