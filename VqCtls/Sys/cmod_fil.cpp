#include "cmod_fil.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "clock.h"
#include "cmod_date.h"
#include "cmod_string.h"
#include "shell_folders.h"

namespace vq {

namespace {

std::string currentFolder() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "/";
    return AddBackslash(buf);
}

struct PathParts {
    std::string dir, name, ext;
};

PathParts splitParts(const std::string& sPath) {
    std::string s = ReplaceAll(sPath, "\\", "/");
    if (s.size() > 1 && (s[0] == '"' || s[0] == '\'')) s.erase(0, 1);
    if (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.pop_back();
    PathParts p;
    std::string file;
    if (!s.empty() && s.back() == '/') {
        p.dir = s;
    } else {
        std::size_t slash = s.rfind('/');
        if (slash != std::string::npos) {
            p.dir = s.substr(0, slash + 1);
            file = s.substr(slash + 1);
        } else {
            file = s;
        }
    }
    std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        p.name = file;
    } else {
        p.name = file.substr(0, dot);
        p.ext = file.substr(dot);
    }
    if (p.dir.empty()) p.dir = currentFolder();
    p.dir = AddBackslash(p.dir);
    return p;
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SplitPath(const std::string& sPath, std::string& sDrive, std::string& sDir,
               std::string& sName, std::string& sExt, std::string& sFull) {
    PathParts p = splitParts(sPath);
    sDrive.clear();
    sDir = p.dir;
    sName = p.name;
    sExt = p.ext;
    sFull = sDir + sName + sExt;
}

std::string ChangeExt(const std::string& sPath, const std::string& sExt) {
    PathParts p = splitParts(sPath);
    return p.dir + p.name + "." + sExt;
}

std::string FileNameOnly(const std::string& sPath) { return splitParts(sPath).name; }

std::string FileNameWithExt(const std::string& sPath) {
    PathParts p = splitParts(sPath);
    return p.name + p.ext;
}

std::string FilePathOf(const std::string& sPath) { return splitParts(sPath).dir; }

std::string PathWithoutExt(const std::string& sPath) {
    PathParts p = splitParts(sPath);
    return p.dir + p.name;
}

PathMacroHit FindPathMacro(const std::string& sUpperPath) {
    static const std::pair<const char*, int> macros[] = {
        {"%PROGRAM_FILES%", kFolderProgramFiles}, {"%COMMON_APPDATA%", kFolderCommonAppData},
        {"%COMMON_DOCUMENTS%", kFolderCommonDocuments}, {"%EXE_PATH%", kFolderExePath},
        {"%APPDATA%", kFolderAppData}, {"%PERSONAL%", kFolderPersonal},
    };
    for (const auto& [macro, id] : macros) {
        std::size_t p = sUpperPath.find(macro);
        if (p == std::string::npos) continue;
        PathMacroHit hit;
        hit.iFolderId = id;
        hit.iPos = StrLength(sUpperPath.substr(0, p)) + 1;
        hit.iLen = static_cast<int>(std::char_traits<char>::length(macro));
        return hit;
    }
    return {};
}

std::string PathMacroFolder(int iFolderId) {
    switch (iFolderId) {
        case kFolderProgramFiles: return os::shellFolderPath(os::ShellFolder::ProgramFiles);
        case kFolderCommonAppData: return os::shellFolderPath(os::ShellFolder::CommonAppData);
        case kFolderCommonDocuments: return os::shellFolderPath(os::ShellFolder::CommonDocuments);
        case kFolderAppData: return os::shellFolderPath(os::ShellFolder::AppData);
        case kFolderPersonal: return os::shellFolderPath(os::ShellFolder::Personal);
        case kFolderExePath: return os::shellFolderPath(os::ShellFolder::ProgramDir);
        default: return {};
    }
}

std::string ExpandPathMacros(const std::string& sPath) {
    PathMacroHit hit = FindPathMacro(UpperCase(sPath));
    if (hit.iFolderId == kFolderNone) return sPath;
    std::string folder = PathMacroFolder(hit.iFolderId);
    if (folder.size() > 1) folder = RemoveBackslash(folder);
    return StrStuff(sPath, hit.iPos, hit.iLen, folder);
}

bool FileExists(const std::string& sFile) {
    struct stat st{};
    return !sFile.empty() && stat(sFile.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

std::string TooLarge(const std::string& quoted, long long iMaxBytes) {
    return "Die Datei " + quoted + " ist größer als " +
           (iMaxBytes >= 1024 * 1024 ? std::to_string(iMaxBytes / (1024 * 1024)) + " MB."
                                     : std::to_string(iMaxBytes) + " Bytes.");
}

// Opens the file for reading without waiting (a named pipe cannot hold the reader before its
// type is known) and checks it: a regular file of at most iMaxBytes. The open descriptor, or -1
// with the reason in error (bMissing: the file does not exist).
int OpenConfigFile(const std::string& sFile, long long iMaxBytes, std::string& error,
                   bool& bMissing) {
    const std::string quoted = "\"" + sFile + "\"";
    bMissing = false;
    int fd = sFile.empty() ? -1 : ::open(sFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        bMissing = sFile.empty() || errno == ENOENT;
        error = "Die Datei " + quoted + " kann nicht gelesen werden.";
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        error = "Die Datei " + quoted + " kann nicht gelesen werden.";
    else if (!S_ISREG(st.st_mode))
        error = "Die Datei " + quoted + " ist keine gewöhnliche Datei.";
    else if (st.st_size > iMaxBytes)
        error = TooLarge(quoted, iMaxBytes);
    if (error.empty()) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::string ConfigFileProblem(const std::string& sFile, long long iMaxBytes) {
    std::string error;
    bool missing = false;
    const int fd = OpenConfigFile(sFile, iMaxBytes, error, missing);
    if (fd >= 0) ::close(fd);
    return missing ? std::string() : error;
}

std::string ReadConfigFile(const std::string& sFile, std::string& bytes, long long iMaxBytes) {
    bytes.clear();
    std::string error;
    bool missing = false;
    const int fd = OpenConfigFile(sFile, iMaxBytes, error, missing);
    if (fd < 0) return error;
    const std::string quoted = "\"" + sFile + "\"";
    const auto limit = static_cast<std::size_t>(iMaxBytes);
    struct stat st{};
    bytes.resize(::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    while (error.empty()) {
        if (done == bytes.size()) {
            // The file may have grown since it was measured; read on up to the limit.
            if (bytes.size() >= limit + 1) break;
            bytes.resize(std::min<std::size_t>(bytes.size() + 65536, limit + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = "Die Datei " + quoted + " kann nicht gelesen werden.";
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    if (error.empty() && done > limit) error = TooLarge(quoted, iMaxBytes);
    ::close(fd);
    if (!error.empty()) bytes.clear();
    return error;
}

bool PrepareNewFile(const std::string& sFile) {
    if (sFile.empty()) return false;
    if (FileExists(sFile)) return FileDelete(sFile);
    int fd = open(sFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return unlink(sFile.c_str()) == 0;
}

bool FileDelete(const std::string& sFile) {
    return !sFile.empty() && !isDirectory(sFile) && unlink(sFile.c_str()) == 0;
}

TDateTime FileDateTime(const std::string& sFile) {
    struct stat st{};
    if (sFile.empty() || stat(sFile.c_str(), &st) != 0) return 0;
    os::LocalTime t = os::toLocalTime(st.st_mtim.tv_sec);
    TDateTime d = 0;
    TryEncodeDateTime(DateParts{t.year, t.month, t.day, t.hour, t.minute, t.second, 0}, d);
    return d;
}

std::string FileDateText(const std::string& sFile) {
    if (!FileExists(sFile)) return {};
    return FormatDateTime("dd.mm.yyyy hh:nn:ss", FileDateTime(sFile));
}

namespace {

// The marker is put together here so that it stands in a program file only once, inside its
// version resource.
const std::string& versionOpen() {
    static const std::string open = std::string("<W260:VERSION") + "INFO>FileVersion=";
    return open;
}
const std::string& versionClose() {
    static const std::string close = std::string("</W260:VERSION") + "INFO>";
    return close;
}
constexpr std::size_t kMaxVersionLength = 64;

// The version in a text that holds the opening marker at `at`: what stands between it and the
// closing marker, empty when that is missing or farther than the longest version.
std::string versionAt(const std::string& text, std::size_t at) {
    const std::size_t start = at + versionOpen().size();
    const std::size_t end = text.find(versionClose(), start);
    if (end == std::string::npos || end - start > kMaxVersionLength) return {};
    return text.substr(start, end - start);
}

// Reads the file in pieces until the first opening marker and what may follow it; never holds
// more than one piece and the marker's length.
std::string versionInFile(const std::string& sFile) {
    const int fd = open(sFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const std::string& marker = versionOpen();
    const std::size_t tail = marker.size() + kMaxVersionLength + versionClose().size();
    std::vector<char> piece(1 << 16);
    std::string window;
    std::size_t found = std::string::npos;
    for (;;) {
        const ssize_t n = read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        window.append(piece.data(), static_cast<std::size_t>(n));
        if (found == std::string::npos) {
            found = window.find(marker);
            if (found == std::string::npos) {
                // Keeps what could be the start of a marker cut by the piece's end.
                if (window.size() >= marker.size()) window.erase(0, window.size() - marker.size() + 1);
                continue;
            }
            window.erase(0, found);
            found = 0;
        }
        if (window.size() >= tail) break;
    }
    close(fd);
    return found == std::string::npos ? std::string() : versionAt(window, found);
}

const char* g_programResource = nullptr;

}  // namespace

void RegisterProgramVersionResource(const char* sResource) {
    g_programResource = sResource;
}

std::string FileVersionText(const std::string& sFile) {
    struct stat st{};
    if (stat(sFile.c_str(), &st) != 0) return {};
    // The running program's own file: its resource is in memory already.
    struct stat self{};
    if (g_programResource && stat("/proc/self/exe", &self) == 0 && self.st_dev == st.st_dev &&
        self.st_ino == st.st_ino) {
        const std::string resource = g_programResource;
        const std::size_t at = resource.find(versionOpen());
        return at == std::string::npos ? std::string() : versionAt(resource, at);
    }
    // Other files are read once per change. Planners on threads of their own (log rows, log
    // lines) ask at the same time: the cache is theirs in turn.
    struct Cached {
        std::string path;
        long long mtime, size;
        std::string version;
    };
    static std::mutex cacheMutex;
    static std::vector<Cached> cache;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        for (const auto& c : cache)
            if (c.path == sFile && c.mtime == st.st_mtim.tv_sec && c.size == st.st_size)
                return c.version;
    }
    if (S_ISDIR(st.st_mode)) return {};
    std::string version = versionInFile(sFile);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.push_back({sFile, st.st_mtim.tv_sec, st.st_size, version});
    return version;
}

std::string IntToFixedDigits(long long iValue, int iWidth) {
    if (iWidth <= 0) return {};
    std::string s = std::string(20, '0') + std::to_string(iValue);
    if (static_cast<std::size_t>(iWidth) >= s.size()) return s;
    return s.substr(s.size() - static_cast<std::size_t>(iWidth));
}

namespace {

// A name the numbering writes itself: prefix, exactly four digits, "." and the extension
// (letter case aside). Anything else in the folder belongs to somebody else.
bool isNumberedName(const std::string& upperName, const std::string& upperPrefix,
                    const std::string& upperDotExt) {
    if (upperName.size() != upperPrefix.size() + 4 + upperDotExt.size()) return false;
    if (upperName.compare(0, upperPrefix.size(), upperPrefix) != 0) return false;
    for (std::size_t i = upperPrefix.size(); i < upperPrefix.size() + 4; ++i)
        if (upperName[i] < '0' || upperName[i] > '9') return false;
    return upperName.compare(upperPrefix.size() + 4, upperDotExt.size(), upperDotExt) == 0;
}

}  // namespace

std::string NextFreeExchangeFile(const std::string& sDir, const std::string& sPrefix,
                                 const std::string& sExt, int iLifetimeSec,
                                 const std::string& sCompanionExt, int iMode) {
    const std::string limit = DateToStamp(DateAdd("s", -std::max(iLifetimeSec, 0), Now()));
    const std::string folder = AddBackslash(sDir);
    const std::string upperPrefix = UpperCase(sPrefix);
    const std::string upperDotExt = "." + UpperCase(sExt);
    std::vector<bool> taken(10001, false);

    // Runs in the same folder take turns at sweeping and reserving, so that no run sweeps a name
    // another has just reserved (the lock goes with the descriptor; without one, the exclusive
    // creation below still keeps the names apart).
    struct FolderLock {
        int fd;
        explicit FolderLock(const std::string& dir)
            : fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
            if (fd >= 0) ::flock(fd, LOCK_EX);
        }
        ~FolderLock() {
            if (fd >= 0) ::close(fd);
        }
    } lock(folder.empty() ? "." : folder);

    if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
        std::vector<std::pair<std::string, int>> names;  // name and its number
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            std::string upper = UpperCase(name);
            if (isNumberedName(upper, upperPrefix, upperDotExt))
                names.emplace_back(name, StrToIntSafe(upper.substr(upperPrefix.size(), 4)));
        }
        closedir(d);
        for (const auto& [name, n] : names) {
            std::string path = folder + name;
            if (isDirectory(path)) continue;
            if (DateToStamp(FileDateTime(path)) < limit) {
                FileDelete(path);
                if (!sCompanionExt.empty()) FileDelete(ChangeExt(path, sCompanionExt));
            } else {
                taken[static_cast<std::size_t>(n)] = true;
            }
        }
    }

    // The name is reserved by creating the file exclusively, so that runs started at the same
    // moment never share a number; the empty file stays for the caller to overwrite.
    for (int n = 1; n <= 10000; ++n) {
        if (taken[static_cast<std::size_t>(n)]) continue;
        std::string candidate = folder + sPrefix + IntToFixedDigits(n, 4) + "." + sExt;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        static_cast<mode_t>(iMode));
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace vq
