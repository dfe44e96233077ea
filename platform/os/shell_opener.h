#pragma once

#include <string>

namespace os {

// Opens a document or URL with the desktop's default application. The default opener starts
// xdg-open (looked up along PATH) with an argument list and watches it for a moment: xdg-open
// hands the target to the desktop's program and ends, with an exit code that says whether a
// program was found and started. An opener still running after that moment has started the
// program itself and waits for it (as it does on a desktop it does not know); it is left to
// run. Environment variable W260_NO_SHELL_OPEN=1 switches the opener off. Tests install a
// recording opener; for programs they start as children, environment variable
// W260_SHELL_OPEN_LOG=<file> makes the default opener append each target as a line to that file
// instead of opening it.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Returns an empty text when the target was handed to a program, else why not, in German
    // (a sentence that ends with a full stop).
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
