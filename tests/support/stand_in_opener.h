#pragma once

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "message_pump.h"
#include "temp_dir.h"
#include "test_values.h"

// Stand-ins for the desktop's opener and for an event loop's timer, for the tests of opening
// outputs in several folders.
namespace testsupport {

// A folder holding a stand-in for xdg-open, to be put on PATH in its place: a shell script that
// runs body with the target as $1 and /usr/bin:/bin as its own PATH. Returns the folder.
inline std::string StandInOpener(const TempDir& tmp, const std::string& dir,
                                 const std::string& body) {
    const std::string path =
        tmp.write(dir + "/xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return tmp.path() + dir;
}

// A body for an opener that stays (a viewer in front, or one slow to fail): it writes its
// process id, its parent's and its target into the file started once it runs, runs until the
// file release holds an exit code, and ends with that code. It ends as well once started is
// gone (the test's folder removed), so that none outlives its test.
inline std::string RunsUntilReleased(const std::string& started, const std::string& release) {
    return "echo \"$$ $PPID $1\" > '" + started + ".neu' && mv '" + started + ".neu' '" + started +
           "'\nwhile [ ! -s '" + release + "' ]; do\n  [ -e '" + started +
           "' ] || exit 0\n  sleep 0.05\ndone\nexit $(cat '" + release + "')";
}

// Stands in for an event loop's timer (os::runLater) in a test without Qt, for its lifetime:
// what falls due runs on the test's thread, while RunUntil waits.
class ManualLaterRunner {
public:
    ManualLaterRunner() {
        os::setLaterRunner([this](int ms, std::function<void()> f) {
            due_.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                              std::move(f));
        });
    }
    ~ManualLaterRunner() { os::setLaterRunner(nullptr); }
    ManualLaterRunner(const ManualLaterRunner&) = delete;
    ManualLaterRunner& operator=(const ManualLaterRunner&) = delete;

    // Runs what falls due until the condition holds; false when it does not within the limit.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        return waitFor(
            [&] {
                RunDue();
                return condition();
            },
            limit);
    }
    // How many timer calls have run.
    int ran() const { return ran_; }

private:
    void RunDue() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::function<void()>> jetzt;
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->first <= now) {
                jetzt.push_back(std::move(it->second));
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& f : jetzt) {
            ++ran_;
            f();
        }
    }

    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> due_;
    int ran_ = 0;
};

}  // namespace testsupport
