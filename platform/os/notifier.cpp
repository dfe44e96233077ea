#include "notifier.h"

#include <cstdio>

namespace os {

namespace {

Notifier*& installed() {
    static Notifier* n = nullptr;
    return n;
}

void writeLine(const char* kind, const std::string& title, const std::string& text) {
    std::string line = kind;
    line += ": ";
    std::string body = title.empty() ? text : title + " " + text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r') {
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
            line += " | ";
        } else if (c == '\n') {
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
    return defaultAnswer;
}

Notifier& notifier() {
    static StderrNotifier fallback;
    Notifier* n = installed();
    return n ? *n : fallback;
}

void setNotifier(Notifier* n) { installed() = n; }

}  // namespace os
