/*
 * Routes messages to one notifier: the thread's scoped one first, then one installed for the
 * process, else a fallback that writes each message as a single line to standard error. A scope
 * object puts its notifier over the thread's current one and puts the earlier one back when it is
 * destroyed.
 */
#include "notifier.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace os {

namespace {

Notifier*& installed() {
    static Notifier* n = nullptr;
    return n;
}

Notifier*& scoped() {
    thread_local Notifier* n = nullptr;
    return n;
}

// The title as the line says it after the kind: nothing where it only names the kind again
// (a warning box titled "Warnung").
std::string titleAfter(const char* kind, const std::string& title) {
    const std::size_t n = std::strlen(kind);
    // Only a title as long as the kind can repeat it, and the compare ignores case, so "WARNUNG"
    // is dropped as well.
    if (title.size() != n) return title;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(title[i])) !=
            std::tolower(static_cast<unsigned char>(kind[i])))
            return title;
    return {};
}

void writeLine(const char* kind, const std::string& title, const std::string& text) {
    std::string line = kind;
    line += ": ";
    const std::string shownTitle = titleAfter(kind, title);
    std::string body = shownTitle.empty() ? text : shownTitle + " " + text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r') {
            // A CR followed by LF counts as one break, so "a\r\nb" gives "a | b".
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
            line += " | ";
        } else if (c == '\n' || c == '\x1f') {
            // A unit separator parts a message from its details, which a box shows below it.
            line += " | ";
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void StderrNotifier::warning(const std::string& title, const std::string& text) {
    writeLine("Warnung", title, text);
}
void StderrNotifier::error(const std::string& title, const std::string& text) {
    writeLine("Fehler", title, text);
}
void StderrNotifier::information(const std::string& title, const std::string& text) {
    writeLine("Information", title, text);
}
bool StderrNotifier::question(const std::string& title, const std::string& text,
                              bool defaultAnswer) {
    writeLine(defaultAnswer ? "Frage (Ja)" : "Frage (Nein)", title, text);
    // No one is asked: the line shows the default answer in its kind, and the question returns
    // that answer.
    return defaultAnswer;
}

Notifier& notifier() {
    static StderrNotifier fallback;
    if (Notifier* n = scoped()) return *n;
    Notifier* n = installed();
    return n ? *n : fallback;
}

void setNotifier(Notifier* n) { installed() = n; }

NotifierScope::NotifierScope(Notifier* n) : mine_(n), before_(scoped()) { scoped() = n; }

NotifierScope::~NotifierScope() {
    // Puts the earlier notifier back only while this scope's own is still current. Destroyed out
    // of order, it leaves a newer scope's notifier in place.
    if (scoped() == mine_) scoped() = before_;
}

}  // namespace os
