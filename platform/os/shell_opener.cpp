#include "shell_opener.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "message_pump.h"
#include "open_watch.h"
#include "process.h"
#include "shell_folders.h"

namespace os {

namespace {

ShellOpener*& installed() {
    static ShellOpener* o = nullptr;
    return o;
}

const char* const kOpener = "xdg-open";

// How often a watched opener is looked at: first, and at the longest.
constexpr std::chrono::milliseconds kSchritt(20);
constexpr std::chrono::milliseconds kLaengsterSchritt(1000);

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

// What handing the target over gives before an opener is started: an outcome already (the
// target written to the log, the opener switched off, none there), or none yet.
struct Vorab {
    bool bFertig = true;
    std::string sGrund;
};

Vorab Vorpruefen(const std::string& target) {
    Vorab v;
    const char* log = std::getenv("W260_SHELL_OPEN_LOG");
    if (log && *log) {
        std::ofstream out(log, std::ios::binary | std::ios::app);
        out << target << "\n";
        if (!out) v.sGrund = "Das Protokoll " + std::string(log) + " ist nicht beschreibbar.";
        return v;
    }
    const char* off = std::getenv("W260_NO_SHELL_OPEN");
    if (off && std::strcmp(off, "1") == 0) return v;
    if (!OnPath(kOpener)) {
        v.sGrund = "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"" +
                   std::string(kOpener) + "\" wurde nicht gefunden).";
        return v;
    }
    v.bFertig = false;
    return v;
}

// The outcome of an opener that has ended; an opener still running has taken the target.
std::string Ausgang(const ProcessExit& how) {
    return how.exitCode == 0 ? std::string() : Grund(how);
}

// The next pause between two looks at an opener that runs on: short at first, when most
// openers end, then longer for one that runs the viewer itself.
std::chrono::milliseconds NaechsterSchritt(std::chrono::milliseconds schritt) {
    return std::min(schritt * 2, kLaengsterSchritt);
}

// Waits (sleeping) until the child ends or the moment is over; whether it ended. A child still
// running is reaped once it ends.
bool Abwarten(int pid, std::chrono::steady_clock::time_point ende, ProcessExit& how) {
    while (!processEnded(pid, how)) {
        if (std::chrono::steady_clock::now() >= ende) {
            reapLater(pid);
            return false;
        }
        std::this_thread::sleep_for(kSchritt);
    }
    return true;
}

// The outcome of an opener waited for until the moment is over.
std::string Warten(int pid, std::chrono::steady_clock::time_point ende) {
    ProcessExit how;
    return Abwarten(pid, ende, how) ? Ausgang(how) : std::string();
}

std::string& spaeteDatei() {
    static std::string file;
    return file;
}

// Hands the target to xdg-open through the watching program, which tells the late-outcome file
// how the opener ended. The outcome when the watching program ends within the moment (the file
// is removed then: the caller's answer says it); empty when the opener runs on. Nothing when
// the watching program or the file cannot be had: the caller then starts the opener itself.
std::optional<std::string> MitWache(const std::string& wache, const std::string& target,
                                    const std::string& datei, std::chrono::milliseconds moment) {
    if (::access(wache.c_str(), X_OK) != 0) return std::nullopt;
    // A file of the same name that another watching program still holds keeps its own record.
    ::unlink(datei.c_str());
    const int neu = ::open(datei.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (neu < 0) return std::nullopt;
    // Above the standard descriptors and 3, where the child gets it.
    const int fd = ::fcntl(neu, F_DUPFD_CLOEXEC, 10);
    ::close(neu);
    const std::string laeuft = openWatchRecord(nullptr);
    int pid = 0;
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
        ::pwrite(fd, laeuft.data(), laeuft.size(), 0) != static_cast<ssize_t>(laeuft.size()) ||
        !startDetached(wache, {kOpener, target}, {}, pid, fd).empty()) {
        if (fd >= 0) ::close(fd);
        ::unlink(datei.c_str());
        return std::nullopt;
    }
    // The lock is the watching program's from here: it holds the same open file.
    ProcessExit wacheEnde;
    if (!Abwarten(pid, std::chrono::steady_clock::now() + moment, wacheEnde)) {
        ::close(fd);
        return std::string();
    }
    ProcessExit how;
    const bool bekannt = readOpenWatchRecord(fd, how);
    ::unlink(datei.c_str());
    ::close(fd);
    if (bekannt) return Ausgang(how);
    return "Das Programm zum Öffnen wurde abgebrochen (" + wache + ": " + describeExit(wacheEnde) +
           ").";
}

// An opener watched from the event loop, a look every step, until it ends.
struct Beobachtung {
    int iPid;
    std::chrono::milliseconds schritt;
    ShellOpener::Done done;
};

void Nachsehen(const std::shared_ptr<Beobachtung>& b) {
    ProcessExit how;
    if (processEnded(b->iPid, how)) return b->done(Ausgang(how));
    b->schritt = NaechsterSchritt(b->schritt);
    // Without the loop's timer any more (the program ends), the opener runs on by itself.
    if (!runLater(static_cast<int>(b->schritt.count()), [b] { Nachsehen(b); })) {
        reapLater(b->iPid);
        b->done({});
    }
}

int& gefolgt() {
    static int n = 0;
    return n;
}

// A late-outcome file followed from the event loop until its watching program lets it go.
struct Folge {
    Folge(int datei, ShellOpener::Done fertig) : fd(datei), done(std::move(fertig)) { ++gefolgt(); }
    ~Folge() {
        ::close(fd);
        --gefolgt();
    }
    Folge(const Folge&) = delete;
    Folge& operator=(const Folge&) = delete;

    int fd;
    std::chrono::milliseconds schritt = kSchritt;
    ShellOpener::Done done;
};

void Nachlesen(const std::shared_ptr<Folge>& f) {
    if (::flock(f->fd, LOCK_SH | LOCK_NB) == 0) {
        ProcessExit how;
        return f->done(readOpenWatchRecord(f->fd, how) ? Ausgang(how) : std::string());
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return f->done({});
    f->schritt = NaechsterSchritt(f->schritt);
    runLater(static_cast<int>(f->schritt.count()), [f] { Nachlesen(f); });
}

}  // namespace

std::string XdgOpener::open(const std::string& target) {
    const Vorab v = Vorpruefen(target);
    if (v.bFertig) return v.sGrund;
    if (!lateOutcomeFile().empty()) {
        const std::string wache =
            watcher_.empty() ? shellFolderPath(ShellFolder::ProgramDir) + "/" + kOpenWatchProgram
                             : watcher_;
        if (auto outcome = MitWache(wache, target, lateOutcomeFile(), moment_)) return *outcome;
    }
    int pid = 0;
    const std::string error = startDetached(kOpener, {target}, {}, pid);
    if (!error.empty()) return error + ".";
    return Warten(pid, std::chrono::steady_clock::now() + moment_);
}

void XdgOpener::openWatched(const std::string& target, Done done) {
    const Vorab v = Vorpruefen(target);
    if (v.bFertig) return done(v.sGrund);
    int pid = 0;
    const std::string error = startDetached(kOpener, {target}, {}, pid);
    if (!error.empty()) return done(error + ".");
    auto b = std::make_shared<Beobachtung>(Beobachtung{pid, kSchritt, std::move(done)});
    // A program without an event loop has no window to hold up: it waits for the outcome.
    if (!runLater(static_cast<int>(kSchritt.count()), [b] { Nachsehen(b); }))
        b->done(Warten(b->iPid, std::chrono::steady_clock::now() + moment_));
}

ShellOpener& shellOpener() {
    static XdgOpener fallback;
    ShellOpener* o = installed();
    return o ? *o : fallback;
}

void setShellOpener(ShellOpener* opener) { installed() = opener; }

void setLateOutcomeFile(const std::string& file) {
    spaeteDatei() = file;
}

const std::string& lateOutcomeFile() {
    return spaeteDatei();
}

bool followLateOutcome(const std::string& file, ShellOpener::Done done) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto f = std::make_shared<Folge>(fd, std::move(done));
    return runLater(0, [f] { Nachlesen(f); });
}

int lateOutcomesFollowed() {
    return gefolgt();
}

}  // namespace os
