#pragma once

#include <string>

namespace os {

// Opens a document or URL with the desktop's default application. The default opener starts
// xdg-open with an argument list and does not wait; environment variable W260_NO_SHELL_OPEN=1
// switches it off. Tests install a recording opener; for programs they start as children,
// environment variable W260_SHELL_OPEN_LOG=<file> makes the default opener append each target
// as a line to that file instead of opening it.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Returns an empty text when the opener was started, else why not.
    virtual std::string open(const std::string& target) = 0;
};

class XdgOpener : public ShellOpener {
public:
    std::string open(const std::string& target) override;
};

ShellOpener& shellOpener();
// Installs an opener (not owned); nullptr restores the xdg-open opener.
void setShellOpener(ShellOpener* opener);

}  // namespace os
