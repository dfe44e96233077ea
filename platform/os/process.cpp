/*
 * Starts child programs through posix_spawn, waits for them or checks on them with waitpid, and
 * turns their wait status into a ProcessExit. Children nobody waits for go into a process-wide
 * list through reapLater. That list is reaped without blocking at the start of each later
 * startDetached, so startProcess without wait leaves no lasting zombie. endProcess is built on
 * processEnded and waitForProcess, while splitArguments is a text helper that needs no process
 * state.
 */
#include "process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

// The calling process's environment, handed unchanged to every child.
extern char** environ;

namespace os {

namespace {
// Process ids handed to reapLater and not yet reaped, one list for the whole process.
std::vector<int>& unreaped() {
    static std::vector<int> pids;
    return pids;
}
void reapEnded() {
    // Drops each pid for which a non-blocking waitpid returns a pid (it ended and is reaped now)
    // or an error (no such child any more); a result of 0 means still running, so that pid stays.
    std::erase_if(unreaped(), [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

void reapLater(int childPid) { unreaped().push_back(childPid); }

std::string startDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& dir, int& childPid, int fd3) {
    reapEnded();
    std::vector<std::string> argvStore;
    argvStore.reserve(args.size() + 1);
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers stay valid because argvStore is not changed after this; posix_spawn needs the
    // list ended by a null pointer.
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // A copy onto its own number stays open in the child whatever the caller's flag says.
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);

    pid_t pid = 0;
    // A bare program name is looked up along PATH, a path is taken as it stands.
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno, so rc goes to
    // strerror.
    if (rc != 0) {
        return "Das Programm \"" + program + "\" konnte nicht gestartet werden: " +
               std::strerror(rc);
    }
    childPid = pid;
    return {};
}

namespace {
ProcessExit exitOf(int status) {
    ProcessExit how;
    if (WIFEXITED(status)) how.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) how.signal = WTERMSIG(status);
    return how;
}
}  // namespace

std::string describeExit(const ProcessExit& how) {
    if (how.signal > 0) {
        const char* name = sigabbrev_np(how.signal);
        return "Signal " + std::to_string(how.signal) +
               (name ? " (SIG" + std::string(name) + ")" : std::string());
    }
    if (how.exitCode >= 0) return "Exit-Code " + std::to_string(how.exitCode);
    return "wie, ist nicht bekannt";
}

void waitForProcess(int childPid) {
    ProcessExit how;
    waitForProcess(childPid, how);
}

void waitForProcess(int childPid, ProcessExit& how) {
    int status = 0;
    pid_t r = 0;
    // Retries a wait cut short by a signal; any other error, such as no such child, leaves how
    // unknown.
    while ((r = waitpid(childPid, &status, 0)) < 0 && errno == EINTR) {
    }
    how = r == childPid ? exitOf(status) : ProcessExit{};
}

bool processEnded(int childPid) {
    ProcessExit how;
    return processEnded(childPid, how);
}

bool processEnded(int childPid, ProcessExit& how) {
    int status = 0;
    pid_t r = 0;
    while ((r = waitpid(childPid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == childPid) how = exitOf(status);
    // An error means there is no such child (any more) to wait for.
    return r != 0;
}

void endProcess(int childPid) {
    if (processEnded(childPid)) return;
    ::kill(childPid, SIGTERM);
    // A second for a tidy end, then no more asking.
    for (int i = 0; i < 100; ++i) {
        // 100 looks 10 ms apart make up the one-second grace.
        if (processEnded(childPid)) return;
        ::usleep(10000);
    }
    ::kill(childPid, SIGKILL);
    // After SIGKILL the child cannot refuse, so a blocking wait reaps it.
    waitForProcess(childPid);
}

std::string startProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, bool wait) {
    int pid = 0;
    std::string error = startDetached(program, args, dir, pid);
    if (!error.empty()) return error;
    if (wait) {
        waitForProcess(pid);
    } else {
        reapLater(pid);
    }
    return {};
}

std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        // Quotes only switch grouping and are not kept, so a bare "" yields an empty argument.
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = text[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            // A run of backslashes counts only before a quote: n of them become n/2, and an odd n
            // also makes the quote literal. For example, three backslashes and a quote give one
            // backslash and a quote, while two give one backslash and the quote then opens or
            // closes a group.
            if (c == '\\') {
                std::size_t slashes = 0;
                while (i < n && text[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    // Not before a quote, so every backslash is kept as written.
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        out.push_back(std::move(arg));
    }
    return out;
}

}  // namespace os
