#include "shell_opener.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "message_pump.h"
#include "process.h"

namespace os {

namespace {

ShellOpener*& installed() {
    static ShellOpener* o = nullptr;
    return o;
}

const char* const kOpener = "xdg-open";

// How often a watched opener is looked at.
constexpr std::chrono::milliseconds kSchritt(20);

// Whether a program of that name can be started from a folder along PATH.
bool OnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// Why xdg-open did not open the target, by how it ended (its documented exit codes).
std::string Grund(const ProcessExit& how) {
    const std::string wie = "(" + std::string(kOpener) + ": " + describeExit(how) + ")";
    if (how.signal > 0) return "Das Programm zum Öffnen wurde abgebrochen " + wie + ".";
    switch (how.exitCode) {
        case 2:
            return "Die Datei ist nicht vorhanden " + wie + ".";
        case 3:
            return "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet " + wie + ".";
        default:
            return "Das Programm zum Öffnen meldet einen Fehler " + wie + ".";
    }
}

// What handing the target over gives before any wait: an outcome already (the target written
// to the log, the opener switched off, none there, none started), or the started opener's id.
struct Start {
    bool bFertig = false;
    std::string sGrund;
    int iPid = 0;
};

Start Starten(const std::string& target) {
    Start s;
    s.bFertig = true;
    const char* log = std::getenv("W260_SHELL_OPEN_LOG");
    if (log && *log) {
        std::ofstream out(log, std::ios::binary | std::ios::app);
        out << target << "\n";
        if (!out) s.sGrund = "Das Protokoll " + std::string(log) + " ist nicht beschreibbar.";
        return s;
    }
    const char* off = std::getenv("W260_NO_SHELL_OPEN");
    if (off && std::strcmp(off, "1") == 0) return s;
    if (!OnPath(kOpener)) {
        s.sGrund = "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"" +
                   std::string(kOpener) + "\" wurde nicht gefunden).";
        return s;
    }
    const std::string error = startDetached(kOpener, {target}, {}, s.iPid);
    if (!error.empty()) {
        s.sGrund = error + ".";
        return s;
    }
    s.bFertig = false;
    return s;
}

// The outcome of an opener that has ended; an opener still running has taken the target.
std::string Ausgang(const ProcessExit& how) {
    return how.exitCode == 0 ? std::string() : Grund(how);
}

// Waits (sleeping) until the opener ends or the moment is over.
std::string Warten(int pid, std::chrono::steady_clock::time_point ende) {
    ProcessExit how;
    while (!processEnded(pid, how)) {
        if (std::chrono::steady_clock::now() >= ende) {
            reapLater(pid);
            return {};
        }
        std::this_thread::sleep_for(kSchritt);
    }
    return Ausgang(how);
}

// An opener watched from the event loop, a look every step, until it ends or its moment is over.
struct Beobachtung {
    int iPid;
    std::chrono::steady_clock::time_point ende;
    ShellOpener::Done done;
};

void Nachsehen(const std::shared_ptr<Beobachtung>& b) {
    ProcessExit how;
    if (processEnded(b->iPid, how)) return b->done(Ausgang(how));
    // Past its moment, or without the loop's timer any more (the program ends), the opener runs
    // on by itself.
    if (std::chrono::steady_clock::now() >= b->ende ||
        !runLater(static_cast<int>(kSchritt.count()), [b] { Nachsehen(b); })) {
        reapLater(b->iPid);
        b->done({});
    }
}

}  // namespace

std::string XdgOpener::open(const std::string& target) {
    const Start s = Starten(target);
    if (s.bFertig) return s.sGrund;
    return Warten(s.iPid, std::chrono::steady_clock::now() + moment_);
}

void XdgOpener::openWatched(const std::string& target, Done done) {
    const Start s = Starten(target);
    if (s.bFertig) return done(s.sGrund);
    const auto ende = std::chrono::steady_clock::now() + moment_;
    auto b = std::make_shared<Beobachtung>(Beobachtung{s.iPid, ende, std::move(done)});
    // A program without an event loop has no window to hold up: it waits for the outcome.
    if (!runLater(static_cast<int>(kSchritt.count()), [b] { Nachsehen(b); }))
        b->done(Warten(b->iPid, ende));
}

ShellOpener& shellOpener() {
    static XdgOpener fallback;
    ShellOpener* o = installed();
    return o ? *o : fallback;
}

void setShellOpener(ShellOpener* opener) { installed() = opener; }

}  // namespace os
