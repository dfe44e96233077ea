#include "FileChange.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace vq {

namespace {

// Links followed at most, as the system does itself.
constexpr int kMaxLinks = 40;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The file as the caller named it, and where that is a link, where it leads.
std::string named(const std::string& file, const std::string& target) {
    if (target.empty() || target == file) return "Die Datei " + quoted(file);
    return "Die Datei " + quoted(file) + " (Ziel der Verknüpfung: " + quoted(target) + ")";
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a call failed, as a planner or an administrator reads it.
std::string reason(int error) {
    switch (error) {
        case ENOSPC: return "auf dem Datenträger ist kein Platz mehr";
        case EDQUOT: return "das Kontingent des Benutzers auf dem Datenträger ist erschöpft";
        case EFBIG: return "die Grenze für die Größe einer Datei ist erreicht";
        case EACCES:
        case EPERM: return "dazu fehlt die Berechtigung";
        case EROFS: return "der Datenträger ist schreibgeschützt";
        case EIO: return "der Datenträger meldet einen Ein-/Ausgabefehler";
        case ENOENT: return "ihr Ordner fehlt";
        case ENOTDIR: return "ein Teil des Pfades ist kein Ordner";
        case ENAMETOOLONG: return "der Name ist zu lang";
        case ELOOP: return "eine Verknüpfung führt im Kreis";
        default: return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

std::string notWritten(const std::string& file, const std::string& target, bool exists,
                       int error) {
    return named(file, target) + " konnte nicht geschrieben werden: " + reason(error) +
           (exists ? "; sie bleibt, wie sie war." : "; sie wurde nicht angelegt.");
}

// A write past the process's file-size limit raises SIGXFSZ, which would end the program
// without a word and leave the temporary file behind. While a file is written here the signal
// is held back, so that the write fails with EFBIG instead, and one it raised is taken away.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&m_xfsz);
        sigaddset(&m_xfsz, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &m_xfsz, &m_before);
    }
    ~FileSizeSignalHeld() {
        sigset_t pending;
        sigemptyset(&pending);
        if (!sigismember(&m_before, SIGXFSZ) && sigpending(&pending) == 0 &&
            sigismember(&pending, SIGXFSZ)) {
            const timespec now{0, 0};
            sigtimedwait(&m_xfsz, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t m_xfsz{};
    sigset_t m_before{};
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The file a name stands for: a link is followed to its target (a relative one from the link's
// own folder), up to a target that is no link or not there yet.
std::string resolveTarget(const std::string& file, std::string& target) {
    target = file;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st{};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? std::string()
                                   : named(file, target) + " ist nicht erreichbar: " +
                                         reason(errno) + ".";
        if (!S_ISLNK(st.st_mode)) return {};
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return named(file, target) + " ist nicht erreichbar: " + reason(errno) + ".";
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link[0] != '/') {
            const std::size_t slash = target.rfind('/');
            link = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
        target = link;
    }
    return named(file, "") + " ist eine Verknüpfung, die im Kreis oder über mehr als " +
           std::to_string(kMaxLinks) + " Stufen führt; sie bleibt, wie sie war.";
}

// What stands at the target, where it is no file to write.
std::string kindProblem(const std::string& file, const std::string& target,
                        const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return named(file, target) + " ist ein Ordner, keine Datei; es wurde nichts geschrieben.";
    if (!S_ISREG(st.st_mode))
        return named(file, target) +
               " ist keine gewöhnliche Datei (ein Gerät, eine benannte Pipe oder ein Socket); "
               "sie bleibt, wie sie war.";
    return {};
}

// The files (or folders) this thread holds locked, by device and inode.
thread_local std::vector<std::pair<dev_t, ino_t>> t_held;

// The target, locked: an existing file by a lock on itself, a missing one by a lock on its
// folder. A name that came to stand for another file while the lock was awaited is locked
// anew, so that the holder always holds what the name now is.
std::string lockTarget(const std::string& file, std::string& target, Descriptor& lock,
                       bool& exists, struct stat& held) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string error = resolveTarget(file, target);
        if (!error.empty()) return error;
        struct stat before{};
        exists = ::lstat(target.c_str(), &before) == 0;
        if (!exists && errno != ENOENT)
            return named(file, target) + " ist nicht erreichbar: " + reason(errno) + ".";
        if (exists && S_ISLNK(before.st_mode)) continue;
        if (exists && !(error = kindProblem(file, target, before)).empty()) return error;
        const std::string folder = folderOf(target);
        const int fd = exists ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)
                              : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            if (exists && (e == ENOENT || e == ELOOP)) continue;
            if (exists)
                return named(file, target) + " kann nicht gelesen werden: " + reason(e) +
                       "; sie bleibt, wie sie war.";
            return named(file, target) + " kann nicht angelegt werden: der Ordner " +
                   quoted(folder) + (e == ENOENT ? " fehlt." : " ist nicht lesbar: " + reason(e) + ".");
        }
        lock.reset(fd);
        struct stat locked{};
        ::fstat(fd, &locked);
        // A change of this file inside a change of the same file would wait for itself.
        for (const auto& [dev, ino] : t_held)
            if (dev == locked.st_dev && ino == locked.st_ino)
                return named(file, target) +
                       " wird in diesem Programm schon geändert; sie bleibt, wie sie war.";
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat now{};
        ::fstat(fd, &held);
        const bool existsNow = ::lstat(target.c_str(), &now) == 0;
        if (exists ? existsNow && now.st_dev == held.st_dev && now.st_ino == held.st_ino
                   : !existsNow && errno == ENOENT)
            return {};
        lock.reset();
    }
    return named(file, target) + " wird fortwährend ersetzt; sie wurde nicht geschrieben.";
}

bool writeAll(int fd, const std::string& bytes, off_t offset, int& error) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& bytes) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside the target, created exclusively; -1 with errno set when none can be.
int createTemporary(const std::string& target, mode_t mode, std::string& name) {
    thread_local std::mt19937 rng(std::random_device{}());
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".";
        for (int i = 0; i < 6; ++i) name += kChars[rng() % (sizeof kChars - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const std::string& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// Writes the file where it is, keeping its inode (its hard links, owner and group). The space
// it needs beyond its present size is reserved first, so that a full disk stops the write
// before the file is touched; a write that fails all the same puts the old content back.
std::string writeInPlace(const std::string& file, const std::string& target, int lockFd,
                         const std::string& bytes, TFileMode mode) {
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (out.get() < 0) return notWritten(file, target, true, errno);
    if (!mode.bKeep && ::fchmod(out.get(), static_cast<mode_t>(mode.iNew & 07777)) != 0)
        return notWritten(file, target, true, errno);
    std::string old;
    if (!readAll(lockFd, old))
        return named(file, target) + " kann nicht gelesen werden; sie bleibt, wie sie war.";
    if (bytes.size() > old.size() &&
        ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return notWritten(file, target, true, errno);
    int error = 0;
    bool ok = writeAll(out.get(), bytes, 0, error);
    if (ok && ::ftruncate(out.get(), static_cast<off_t>(bytes.size())) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && ::fsync(out.get()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) return {};
    int ignored = 0;
    const bool restored = writeAll(out.get(), old, 0, ignored) &&
                          ::ftruncate(out.get(), static_cast<off_t>(old.size())) == 0 &&
                          ::fsync(out.get()) == 0;
    if (restored) return notWritten(file, target, true, error);
    return named(file, target) + " konnte nicht geschrieben werden: " + reason(error) +
           "; ihr alter Inhalt ließ sich nicht ganz zurückschreiben, sie ist beschädigt.";
}

// Writes the new content over the locked target (see ChangeFileWhole).
std::string writeTarget(const std::string& file, const std::string& target, bool exists,
                        const struct stat& st, int lockFd, const std::string& bytes,
                        TFileMode mode) {
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return named(file, target) + " ist schreibgeschützt; sie bleibt, wie sie war.";
    if (exists && st.st_nlink > 1) return writeInPlace(file, target, lockFd, bytes, mode);
    std::string temporary;
    const int fd = createTemporary(target, exists ? 0600 : static_cast<mode_t>(mode.iNew & 07777),
                                   temporary);
    if (fd < 0) {
        const int e = errno;
        // A folder the runner may not write, holding a file the runner may write.
        if (exists && (e == EACCES || e == EPERM)) return writeInPlace(file, target, lockFd, bytes, mode);
        return notWritten(file, target, exists, e);
    }
    Descriptor out(fd);
    int error = 0;
    bool ok = writeAll(fd, bytes, 0, error);
    if (ok && exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            struct stat mine{};
            if (::fstat(fd, &mine) != 0 || mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) {
                // Another user's file: renamed over it, the copy would change hands.
                out.reset();
                ::unlink(temporary.c_str());
                return writeInPlace(file, target, lockFd, bytes, mode);
            }
        }
        if (::fchmod(fd, mode.bKeep ? st.st_mode & 07777 : mode.iNew & 07777) != 0) {
            ok = false;
            error = errno;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    out.reset();
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return notWritten(file, target, exists, error);
    }
    syncFolder(folderOf(target));
    return {};
}

}  // namespace

std::string ChangeFileWhole(const std::string& sFile, TFileMode Mode,
                            const TFileChangeStep& change) {
    if (sFile.empty()) return "Es wurde keine Datei angegeben.";
    std::string target;
    Descriptor lock;
    bool exists = false;
    struct stat st{};
    std::string error = lockTarget(sFile, target, lock, exists, st);
    if (!error.empty()) return error;
    t_held.emplace_back(st.st_dev, st.st_ino);
    struct Release {
        ~Release() { t_held.pop_back(); }
    } release;
    std::string bytes;
    bool write = true;
    error = change(target, exists, bytes, write);
    if (!error.empty() || !write) return error;
    FileSizeSignalHeld held;
    return writeTarget(sFile, target, exists, st, lock.get(), bytes, Mode);
}

std::string WriteFileWhole(const std::string& sFile, const std::string& sBytes, TFileMode Mode) {
    return ChangeFileWhole(sFile, Mode,
                           [&](const std::string&, bool, std::string& bytes, bool&) {
                               bytes = sBytes;
                               return std::string();
                           });
}

}  // namespace vq
