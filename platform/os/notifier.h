#pragma once

#include <string>

namespace os {

// Where message boxes go. Programs with a window install a notifier that shows Qt message
// boxes; windowless programs, and programs without a display, keep the default one, which
// writes one line per message to standard error and never blocks.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void warning(const std::string& title, const std::string& text) = 0;
    virtual void error(const std::string& title, const std::string& text) = 0;
    virtual void information(const std::string& title, const std::string& text) = 0;
    // A yes/no question; a notifier that cannot ask answers with defaultAnswer.
    virtual bool question(const std::string& title, const std::string& text,
                          bool defaultAnswer) = 0;
};

// Writes "<kind>: <title> <text>" lines to standard error, line breaks (and the unit separator
// between a message and its details) folded to " | "; a title that only names the kind again
// ("Warnung" on a warning) is left out.
class StderrNotifier : public Notifier {
public:
    void warning(const std::string& title, const std::string& text) override;
    void error(const std::string& title, const std::string& text) override;
    void information(const std::string& title, const std::string& text) override;
    bool question(const std::string& title, const std::string& text, bool defaultAnswer) override;
};

// The notifier in force for the process.
Notifier& notifier();
// Installs a notifier (not owned); nullptr restores the standard-error notifier.
void setNotifier(Notifier* n);

}  // namespace os
