#pragma once

#include "notifier.h"

namespace vq {

// The message boxes of a program with a window: Qt message boxes over the active window.
class MessageBoxNotifier : public os::Notifier {
public:
    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    void information(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, bool defaultAnswer) override;
};

}  // namespace vq
