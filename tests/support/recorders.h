#pragma once

#include <optional>
#include <string>
#include <vector>

#include "notifier.h"
#include "shell_opener.h"

namespace testsupport {

// Records message boxes as "<W|E|I|Q>|title|text" and installs itself for its lifetime.
// Questions get answer, or without one their default.
class RecordingNotifier : public os::Notifier {
public:
    RecordingNotifier() { os::setNotifier(this); }
    ~RecordingNotifier() override { os::setNotifier(nullptr); }
    void warning(const std::string& t, const std::string& x) override { add("W", t, x); }
    void error(const std::string& t, const std::string& x) override { add("E", t, x); }
    void information(const std::string& t, const std::string& x) override { add("I", t, x); }
    bool question(const std::string& t, const std::string& x, bool d) override {
        add("Q", t, x);
        return answer.value_or(d);
    }
    std::vector<std::string> lines;
    std::optional<bool> answer;

private:
    void add(const std::string& k, const std::string& t, const std::string& x) {
        lines.push_back(k + "|" + t + "|" + x);
    }
};

// Records what would have been opened with the desktop, and installs itself for its lifetime.
// Each open answers failure: empty (the default) as opened, else as the reason why not.
class RecordingOpener : public os::ShellOpener {
public:
    RecordingOpener() { os::setShellOpener(this); }
    ~RecordingOpener() override { os::setShellOpener(nullptr); }
    std::string open(const std::string& target) override {
        opened.push_back(target);
        return failure;
    }
    std::vector<std::string> opened;
    std::string failure;
};

}  // namespace testsupport
