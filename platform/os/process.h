#pragma once

#include <string>
#include <vector>

namespace os {

// Starts a program with an argument list (never through a shell) in the working folder dir
// (empty: the caller's). With wait set, blocks without time limit until the child ends.
// Returns an empty text on success, else why the program could not be started. The child's
// exit code is not looked at.
std::string startProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, bool wait);

// The same without waiting; on success childPid receives the child's process id, which the
// caller reaps (waitpid) itself. A descriptor passed as fd3 (not -1, nor 3 itself) becomes the
// child's descriptor 3.
std::string startDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& dir, int& childPid, int fd3 = -1);

// How a child ended: with an exit code, or ended by a signal. Neither is known (exitCode -1,
// signal 0) for a child that was reaped elsewhere or is no child of this process.
struct ProcessExit {
    int exitCode = -1;
    int signal = 0;
};

// Says how a child ended, in German, for a message's details: "Exit-Code 3", "Signal 9
// (SIGKILL)", or "wie, ist nicht bekannt".
std::string describeExit(const ProcessExit& how);

// Waits without time limit until the child ends; how receives how it ended.
void waitForProcess(int childPid);
void waitForProcess(int childPid, ProcessExit& how);

// Whether the child has ended (it is reaped then); does not wait. When it has, how receives
// how it ended.
bool processEnded(int childPid);
bool processEnded(int childPid, ProcessExit& how);

// Ends the child: asks it to end (SIGTERM), kills it (SIGKILL) when it is still there after a
// short grace, and reaps it.
void endProcess(int childPid);

// For a child nobody waits for: it is reaped once it has ended (checked at every later process
// start), so that a long-running program leaves no zombies behind.
void reapLater(int childPid);

// Splits an argument text the way a Windows program splits its command line: blanks and tabs
// separate, double quotes group (a quote inside a quoted part ends it), backslashes before a
// quote escape it.
std::vector<std::string> splitArguments(const std::string& text);

}  // namespace os
