#include "open_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace os {

namespace {

// Long enough for every record, so that the final one takes the place of "running" without the
// file growing: a full disk cannot cut it.
constexpr std::size_t kRecordLength = 32;
constexpr int kRecordFd = 3;

}  // namespace

std::string openWatchRecord(const ProcessExit* how) {
    std::string record = !how              ? std::string("running")
                         : how->signal > 0 ? "signal " + std::to_string(how->signal)
                                           : "exit " + std::to_string(how->exitCode);
    record.resize(kRecordLength - 1, ' ');
    return record + "\n";
}

bool readOpenWatchRecord(int fd, ProcessExit& how) {
    char buffer[kRecordLength + 1] = {};
    if (::pread(fd, buffer, kRecordLength, 0) != static_cast<ssize_t>(kRecordLength)) return false;
    int value = 0;
    if (std::sscanf(buffer, "signal %d", &value) == 1 && value > 0) {
        how = ProcessExit{-1, value};
        return true;
    }
    if (std::sscanf(buffer, "exit %d", &value) == 1 && value >= 0) {
        how = ProcessExit{value, 0};
        return true;
    }
    return false;
}

int runOpenWatch(int argc, char** argv) {
    if (argc < 2 || ::fcntl(kRecordFd, F_GETFD) < 0) return 2;
    // The opener and the viewer it may start keep nothing of the caller's: not the record's file
    // (its lock would outlive this program), not what the caller left open.
    ::fcntl(kRecordFd, F_SETFD, FD_CLOEXEC);
    ::close_range(kRecordFd + 1, ~0U, 0);
    // An ignored SIGCHLD, kept across the start, would take the opener's end from waitpid.
    std::signal(SIGCHLD, SIG_DFL);
    // A program that cannot be started ends as a shell says it: 127.
    ProcessExit how{127, 0};
    int pid = 0;
    if (startDetached(argv[1], std::vector<std::string>(argv + 2, argv + argc), {}, pid).empty())
        waitForProcess(pid, how);
    const std::string record = openWatchRecord(&how);
    const bool written =
        ::pwrite(kRecordFd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size());
    return written ? 0 : 1;
}

}  // namespace os
