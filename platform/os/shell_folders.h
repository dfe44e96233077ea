#pragma once

#include <string>

namespace os {

// The folders that stand in for the shell folders of the original platform. Each is returned
// without a trailing "/".
enum class ShellFolder {
    ProgramFiles,     // the install prefix
    CommonAppData,    // /var/lib
    CommonDocuments,  // /srv
    AppData,          // XDG config home ($XDG_CONFIG_HOME, else ~/.config)
    Personal,         // XDG documents folder, else the home folder
    ProgramDir,       // folder of the running program
    StateHome,        // XDG state home ($XDG_STATE_HOME, else ~/.local/state): per-user logs
};

std::string shellFolderPath(ShellFolder folder);

}  // namespace os
