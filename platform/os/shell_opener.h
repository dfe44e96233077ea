#pragma once

#include <chrono>
#include <functional>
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
    // Receives the outcome of a hand-over: empty when the target was handed to a program, else
    // why not, in German (a sentence that ends with a full stop).
    using Done = std::function<void(const std::string& reason)>;

    virtual ~ShellOpener() = default;
    // Hands the target over and answers the outcome; may wait the moment the opener is watched.
    virtual std::string open(const std::string& target) = 0;
    // Hands the target over without holding up the program's window: where the program has an
    // event loop's timer (os::runLater), the opener is watched from there and done learns the
    // outcome later, on the loop's thread; elsewhere done learns it before this returns. This
    // one calls open.
    virtual void openWatched(const std::string& target, Done done) { done(open(target)); }
};

class XdgOpener : public ShellOpener {
public:
    // moment: how long xdg-open gets to say whether it found a program.
    explicit XdgOpener(std::chrono::milliseconds moment = std::chrono::seconds(3))
        : moment_(moment) {}
    std::string open(const std::string& target) override;
    void openWatched(const std::string& target, Done done) override;

private:
    std::chrono::milliseconds moment_;
};

ShellOpener& shellOpener();
// Installs an opener (not owned); nullptr restores the xdg-open opener.
void setShellOpener(ShellOpener* opener);

}  // namespace os
