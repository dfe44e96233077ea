/*
 * Reaches operating-system services through the os layer: debug and warning output, handing files
 * and addresses to the desktop opener, starting and waiting for programs, system identifiers, and
 * a log file per run. Opening comes in three forms. It can be immediate with a watched callback
 * (Oeffne), it can wait for the outcome inside a server answer, or it can follow a late outcome
 * through the exchange file's companion. The log keeps its file name, and whether it was written
 * in this run, in one function-local static; that decides between truncating and appending.
 */
#include "cmod_sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cmod_date.h"
#include "shell_folders.h"

#include "cmod_fil.h"
#include "cmod_glo.h"
#include "cmod_string.h"
#include "notifier.h"
#include "process.h"
#include "shell_opener.h"
#include "system_info.h"

namespace vq {

// Lines go to stderr only with bForce or on a makers' machine, and the flush makes each line
// visible at once.
void DebugOut(const std::string& sText, bool bForce) {
    if (!bForce && !IsDeveloperMachine()) return;
    std::string line = sText + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool ShowWarningText(const std::string& sText, const std::string& sTitle) {
    if (sText.empty()) return false;
    // "$$" in the text marks a paragraph break and becomes a blank line. An empty text shows
    // nothing and returns false.
    os::notifier().warning(sTitle, ReplaceAll(sText, "$$", "\n\n"));
    return true;
}

namespace {

// An address begins with its scheme ("https:", "mailto:"); a file is a path.
bool IstAdresse(const std::string& sTarget) {
    const std::string t = Trim(sTarget);
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

// Hands the target to the desktop; a failure is shown, and returned where it is known at once.
std::string Oeffne(const std::string& sTarget) {
    // The text is shared with the callback. A failure reported while openWatched runs lands in the
    // returned text; a failure reported later is only shown, and the result stays empty.
    auto text = std::make_shared<std::string>();
    os::shellOpener().openWatched(sTarget, [sTarget, text](const std::string& sGrund) {
        if (sGrund.empty()) return;
        *text = IstAdresse(sTarget)
                    ? "Die Adresse \"" + sTarget + "\" kann nicht geöffnet werden: " + sGrund
                    : TextNichtGeoeffnet(sTarget, sGrund);
        os::notifier().warning("", *text);
    });
    return *text;
}

}  // namespace

std::string TextNichtGeoeffnet(const std::string& sFile, const std::string& sGrund) {
    std::string sOrdner = FilePathOf(sFile);
    // A file with no folder part is shown as lying in ".", so the message still names a folder.
    if (sOrdner.empty()) sOrdner = ".";
    return "Die Datei \"" + FileNameWithExt(sFile) + "\" kann nicht geöffnet werden: " + sGrund +
           " Sie liegt im Ordner \"" + AddBackslash(sOrdner) + "\".";
}

std::string OpenUrlInBrowser(const std::string& sUrl) {
    return Oeffne(sUrl);
}

std::string OpenDocument(const std::string& sFile) {
    // An address is never looked for on disk. A missing local file is warned of and its text
    // returned without calling the opener.
    if (!IstAdresse(sFile) && !FileExists(sFile)) {
        std::string text = "Datei \"" + sFile + "\" nicht gefunden.";
        os::notifier().warning("", text);
        return text;
    }
    return Oeffne(sFile);
}

std::string OpenDocumentInAntwort(const std::string& sFile) {
    // A missing local file goes through OpenDocument, which warns and returns the not-found text.
    if (!IstAdresse(sFile) && !FileExists(sFile)) return OpenDocument(sFile);
    // The answer carries the outcome, so it is waited for; it is not shown a second time.
    const std::string sGrund = os::shellOpener().open(sFile);
    return sGrund.empty() ? std::string() : TextNichtGeoeffnet(sFile, sGrund);
}

namespace {
std::string AustauschBegleiter(const std::string& sAustauschDatei) {
    // The companion has the exchange file's name with extension REX. No exchange file means no
    // companion, passed on as empty.
    return sAustauschDatei.empty() ? std::string() : ChangeExt(sAustauschDatei, "REX");
}
}  // namespace

void SetAustauschDateiFuerOeffnen(const std::string& sAustauschDatei) {
    os::setLateOutcomeFile(AustauschBegleiter(sAustauschDatei));
}

void FolgeOeffnenNachAntwort(const std::string& sAustauschDatei, const std::string& sFile) {
    if (sAustauschDatei.empty()) return;
    os::followLateOutcome(AustauschBegleiter(sAustauschDatei), [sFile](const std::string& sGrund) {
        if (!sGrund.empty())
            os::notifier().warning("", TextBerichtErstellt(TextNichtGeoeffnet(sFile, sGrund)));
    });
}

std::string TextBerichtErstellt(const std::string& sMeldung) {
    return "Der Bericht wurde erstellt. " + sMeldung;
}

std::string RunProgramArgText(const std::string& sArgs, bool bNoQuote) {
    // Example: "a b" becomes "\"a b\"", while "ab", or any text with bNoQuote, passes unchanged.
    if (!bNoQuote && sArgs.find(' ') != std::string::npos) return "\"" + sArgs + "\"";
    return sArgs;
}

std::vector<std::string> RunProgramArguments(const std::string& sArgs, bool bNoQuote) {
    return os::splitArguments(RunProgramArgText(sArgs, bNoQuote));
}

std::string StartProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                         bool bNoQuote, int& iPid) {
    // Backslashes in the program path become slashes before the start.
    return os::startDetached(ReplaceAll(sExe, "\\", "/"), RunProgramArguments(sArgs, bNoQuote),
                             sDir, iPid);
}

std::string RunProgram(const std::string& sExe, const std::string& sArgs, const std::string& sDir,
                       bool bWait, bool bNoQuote) {
    int pid = 0;
    std::string error = StartProgram(sExe, sArgs, sDir, bNoQuote, pid);
    // The caller's window gets its pending events handled before the wait begins.
    for (int i = 0; i < 8; ++i) ProcessMessages();
    if (!error.empty()) return error;
    // bWait blocks until the child ends. Otherwise the child goes to reapLater, and the call
    // returns at once.
    if (bWait) {
        os::waitForProcess(pid);
    } else {
        os::reapLater(pid);
    }
    return {};
}

std::string GetWindowsVersion() { return os::systemVersion(); }
std::string GetComputerNameText() { return os::computerName(); }
std::string GetWinUserName() { return os::userName(); }

std::string GetMacAddressOfAdapter(int iLana) {
    auto all = os::macAddresses();
    // An index outside the adapter list gives the text "mac not found", not an empty string.
    if (iLana < 0 || static_cast<std::size_t>(iLana) >= all.size()) return "mac not found";
    return all[static_cast<std::size_t>(iLana)];
}

std::string GetMacAddress() { return GetMacAddressOfAdapter(0); }

std::string NewGuidText() { return os::newGuid(); }

namespace {

// An empty sName means the default file. bWritten records whether a line has gone to the current
// file in this run, which makes later writes append.
struct SystemLogState {
    std::string sName;
    bool bWritten = false;
};

SystemLogState& systemLog() {
    static SystemLogState state;
    return state;
}

// Creates each missing folder of an absolute path with mode 0700.
bool MakePrivateFolders(const std::string& sDir) {
    std::string sPath;
    for (const std::string& part : SplitToList("/", sDir, 0)) {
        if (part.empty()) continue;
        sPath += "/" + part;
        struct stat st {};
        if (stat(sPath.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (mkdir(sPath.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string DefaultSystemLogFolder() {
    return os::shellFolderPath(os::ShellFolder::StateHome) + "/w260";
}

}  // namespace

std::string SystemLogFileName() {
    const std::string& sName = systemLog().sName;
    // A set name has its backslashes turned into slashes; without a name the default folder is
    // used.
    if (sName.empty()) return DefaultSystemLogFolder() + "/vqSysLog.log";
    return ReplaceAll(sName, "\\", "/");
}

void SetSystemLogFileName(const std::string& sName, bool bNurWennNeu) {
    SystemLogState& state = systemLog();
    // With bNurWennNeu, a file that already holds a line from this run keeps its name. Otherwise
    // the new name starts as unwritten, so its first line truncates unless bAppend is set.
    if (bNurWennNeu && state.bWritten) return;
    state.sName = sName;
    state.bWritten = false;
}

std::string WriteSystemLog(const std::string& sText, bool bAppend, bool bOhneStempel,
                           bool bImmer) {
    if (!bImmer && !IsDeveloperMachine()) return {};
    SystemLogState& state = systemLog();
    const std::string sFile = SystemLogFileName();
    // Only the default folder is created here; the folder of a set name must already exist.
    if (state.sName.empty() && !MakePrivateFolders(DefaultSystemLogFolder()))
        return "Der Ordner der Protokolldatei \"" + DefaultSystemLogFolder() +
               "\" kann nicht angelegt werden: " + std::strerror(errno);

    std::string sLine = bOhneStempel ? sText : DateToStamp(Now()) + " : " + sText;
    sLine += "\r\n";
    // O_TRUNC is used only for the first line written to a file in this run without bAppend; every
    // later line appends. Mode 0600 applies only when the open creates the file.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                      ((bAppend || state.bWritten) ? O_APPEND : O_TRUNC);
    const int fd = ::open(sFile.c_str(), flags, 0600);
    if (fd < 0)
        return "Die Protokolldatei \"" + sFile + "\" kann nicht geöffnet werden: " +
               std::strerror(errno);
    std::size_t done = 0;
    // write may store fewer bytes than asked, so the loop goes on from where it stopped. A signal
    // interruption (EINTR) retries.
    while (done < sLine.size()) {
        const ssize_t n = ::write(fd, sLine.data() + done, sLine.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return "Die Protokolldatei \"" + sFile + "\" kann nicht geschrieben werden: " + why;
        }
        done += static_cast<std::size_t>(n);
    }
    // bWritten is set before close, so later lines append even when the close fails.
    state.bWritten = true;
    if (::close(fd) != 0)
        return "Die Protokolldatei \"" + sFile + "\" kann nicht geschrieben werden: " +
               std::strerror(errno);
    return {};
}

std::string SystemLog(const std::string& sText) { return WriteSystemLog(sText, true, false, true); }

}  // namespace vq
