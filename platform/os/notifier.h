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

// The notifier in force for the calling thread: the one of its innermost NotifierScope, else
// the process's.
Notifier& notifier();
// Installs a notifier for the process (not owned); nullptr restores the standard-error notifier.
void setNotifier(Notifier* n);

// While it lives, n (not owned) is the notifier in force for the calling thread only: a scope
// that handles the messages of one piece of work (a load) while other threads work on their own
// at the same time (planners each on a thread of their own) that neither meet it nor are left
// with it. Scopes nest; the one in force hands back what it found.
class NotifierScope {
public:
    explicit NotifierScope(Notifier* n);
    ~NotifierScope();
    NotifierScope(const NotifierScope&) = delete;
    NotifierScope& operator=(const NotifierScope&) = delete;

private:
    Notifier* mine_;
    Notifier* before_;
};

}  // namespace os
