#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace os {

// Opens a document or URL with the desktop's default application. The default opener starts
// xdg-open (looked up along PATH) with an argument list: xdg-open hands the target to the
// desktop's program and ends, with an exit code that says whether a program was found and
// started; on a desktop it does not know it runs the program itself and waits for it, so an
// opener still running is no failure. However long it takes to end, its failure is the
// outcome: a program with an event loop watches it from there until it ends; a program that
// must answer first (the report server) waits a moment for it, and leaves an opener still
// running then to w260_open_watch, which writes how it ended into the late-outcome file for
// whoever reads the answer (followLateOutcome). Environment variable W260_NO_SHELL_OPEN=1
// switches the opener off. Tests install a recording opener; for programs they start as
// children, environment variable W260_SHELL_OPEN_LOG=<file> makes the default opener append
// each target as a line to that file instead of opening it.
class ShellOpener {
public:
    // Receives the outcome of a hand-over: empty when the target was handed to a program, else
    // why not, in German (a sentence that ends with a full stop).
    using Done = std::function<void(const std::string& reason)>;

    virtual ~ShellOpener() = default;
    // Hands the target over and answers the outcome known within the moment the opener is
    // watched: empty also for an opener still running then, whose outcome goes to the
    // late-outcome file where one is set (setLateOutcomeFile).
    virtual std::string open(const std::string& target) = 0;
    // Hands the target over without holding up the program's window: where the program has an
    // event loop's timer (os::runLater), the opener is watched from there until it ends, and
    // done learns the outcome then, on the loop's thread; elsewhere done learns it before this
    // returns. This one calls open.
    virtual void openWatched(const std::string& target, Done done) { done(open(target)); }
};

class XdgOpener : public ShellOpener {
public:
    // moment: how long open waits for xdg-open to say whether it found a program. watcher: the
    // program that waits on for it (empty: w260_open_watch in the running program's folder).
    explicit XdgOpener(std::chrono::milliseconds moment = std::chrono::seconds(3),
                       std::string watcher = {})
        : moment_(moment), watcher_(std::move(watcher)) {}
    std::string open(const std::string& target) override;
    void openWatched(const std::string& target, Done done) override;

private:
    std::chrono::milliseconds moment_;
    std::string watcher_;
};

ShellOpener& shellOpener();
// Installs an opener (not owned); nullptr restores the xdg-open opener.
void setShellOpener(ShellOpener* opener);

// The file that learns how an opener ended that open left running after its moment: set by a
// program that answers in a file and ends (the report server, which names the companion of its
// exchange file); empty, the default, for none (such an outcome is then not known).
void setLateOutcomeFile(const std::string& file);
const std::string& lateOutcomeFile();

// The reader's side: follows a late-outcome file from the event loop (os::runLater) until its
// opener has ended. done learns why the target was not opened, empty when it was or when that
// is no longer known (the watching program was ended). False, and done is never called, when
// there is no such file or no event loop's timer.
bool followLateOutcome(const std::string& file, ShellOpener::Done done);
// How many such files are being followed.
int lateOutcomesFollowed();

}  // namespace os
