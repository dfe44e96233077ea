#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "DateTime.h"

// Small helpers the tests of several folders share.
namespace testsupport {

// A local date-time from its parts.
inline vq::TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    vq::TDateTime out = 0;
    vq::TryEncodeDateTime(vq::DateParts{y, m, d, h, n, s, 0}, out);
    return out;
}

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// Waits until the condition holds, asking it again every few milliseconds, for at most the
// limit; true when it held. The Qt-free tests' QTest::qWaitFor: a test waits on what it expects,
// never a fixed time, so that a loaded machine only makes it slower.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Sets an environment variable for the life of the object (nullptr: removes it), then restores
// it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace testsupport
