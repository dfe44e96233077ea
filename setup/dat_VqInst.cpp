#include "dat_VqInst.h"

#include <cstdlib>

#include "Cp1252.h"
#include "FileChange.h"
#include "TIniFile.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "cmod_fil.h"
#include "cmod_string.h"

namespace vq {

namespace {

const char* const kLoginFiles[] = {"Qel_Desk.uli", "Qel_Team.uli", "Qel_Calc.uli", "QelGate.uli",
                                   "QelPlan.uli"};

// A path as the installer gives it, in the form this system opens it ("\" read as "/").
std::string localPath(const std::string& path) { return ReplaceAll(path, "\\", "/"); }

// The longest value read from standard input: more is no value but a stream without end
// (a device, say).
constexpr std::size_t kMaxInputLine = 65536;

// An installer writes blanks inside an argument as grave accents.
std::string cleanArg(const std::string& s) {
    return Trim(ReplaceAll(s, "`", " "));
}

// At most this many programs in vqwin.ini: a larger count is a damaged file, not a registry.
constexpr int kMaxRegisteredPrograms = 1000;

// A plain file that is there is taken over only when it is an INI text: anything else (a
// database, a program, given by a slip of the hand) would be replaced by a file holding the new
// value alone. Enciphered files are judged by their check value instead.
std::string notIniFileError(const std::string& target, const std::string& file) {
    std::string bytes;
    std::string error = ReadConfigFile(target, bytes);
    if (!error.empty()) return error;
    const std::string reason = IniTextProblem(bytes);
    if (reason.empty()) return {};
    return "Die Datei \"" + file +
           "\" ist weder eine verschlüsselte INI-Datei noch ein INI-Text (" + reason +
           "); sie bleibt unverändert.";
}

// The enciphered file holds Windows-1252: a value with another character would come back
// changed ("?" in its place), so the file is not written at all.
std::string notHeldError(const TCryIniFile& ini, const std::string& file) {
    for (const std::string& entry : ini.List()) {
        if (cp1252::canHold(entry)) continue;
        const std::size_t hash = entry.find('#');
        const std::size_t eq = entry.find('=');
        const std::string key = "[" + entry.substr(0, hash) + "] " +
                                Trim(entry.substr(hash + 1, eq - hash - 1));
        return "Die Datei \"" + file + "\" kann den Wert von " + key +
               " nicht halten: er enthält Zeichen, die Windows-1252 nicht kennt, und käme "
               "verändert zurück; sie bleibt unverändert.";
    }
    return {};
}

// One locked read–change–write of an enciphered INI file (see ChangeFileWhole); the error
// text, if any. A file this tool cannot read truly (not readable, enciphered with another
// installation's key, damaged, holding version-1 data, or no INI file at all) is left as it
// is: rewriting it would keep only the new value. A plain file is always written back
// enciphered, so that no password stays in clear text after the tool.
template <typename Change>
std::string patchCryptFile(const std::string& file, Change change) {
    std::string keyError = CipherKeyError();
    if (!keyError.empty()) return keyError;
    const std::string path = localPath(file);
    ForceFileDirectory(path);
    // A login file the installer made readable to every planner (a central one) stays so: it
    // keeps its mode; a new one is for its owner alone.
    return ChangeFileWhole(path, TFileMode{0600, true}, [&](const std::string& target, bool exists,
                                           std::string& bytes, bool& write) -> std::string {
        TCryIniFile ini(target, cymBlowfish, 1);
        ini.SetDoNotUpdateFile(true);
        if (ini.LoadFailed())
            return ini.LastError().empty()
                       ? "Die Datei \"" + file + "\" kann nicht gelesen werden."
                       : ini.LastError();
        if (!ini.CheckValueMatched())
            return "Die Datei \"" + file +
                   "\" wurde mit einem anderen Schlüssel verschlüsselt, ist beschädigt oder "
                   "stammt aus Version 1; sie bleibt unverändert.";
        const bool plain = exists && TVqCrypt().GetFileType(target) == 0;
        if (plain) {
            std::string notIni = notIniFileError(target, file);
            if (!notIni.empty()) return notIni;
        }
        change(ini);
        std::string notHeld = notHeldError(ini, file);
        if (!notHeld.empty()) return notHeld;
        write = ini.Modified() || plain;
        return ini.FileData(bytes);
    });
}

}  // namespace

TdatVqInst::TdatVqInst(std::vector<std::string> args) : m_Args(std::move(args)) {}

std::string TdatVqInst::arg(std::size_t i) const {
    return i < m_Args.size() ? m_Args[i] : std::string();
}

TInstMode TdatVqInst::GetRunMode() const {
    const std::string word = UpperCase(Trim(arg(0)));
    if (word == "CRYPATCH") return vmCryPatch;
    if (word == "REGINI") return vmRegIni;
    if (word == "CENTRALULI") return vmCentralUli;
    return vmNone;
}

std::string TdatVqInst::GetWinDirectory() {
    const char* dir = std::getenv("WINDIR");
    return dir && *dir ? std::string(dir) : std::string("/etc");
}

std::string TdatVqInst::Run() {
    switch (GetRunMode()) {
        case vmCryPatch: return CryPatch();
        case vmRegIni: return RegIni();
        case vmCentralUli: return CentralUli();
        default: return {};
    }
}

std::string TdatVqInst::ReadValueFromInput(std::istream& in) {
    if (GetRunMode() != vmCryPatch || m_Args.size() < 5 || m_Args[4] != "-") return {};
    std::string line;
    bool zuLang = false;
    bool lineEnd = false;
    for (char c; !zuLang && in.get(c);) {
        if (c == '\n') {
            lineEnd = true;
            break;
        }
        zuLang = line.size() >= kMaxInputLine;
        line += c;
    }
    if (lineEnd && !line.empty() && line.back() == '\r') line.pop_back();
    const std::string unveraendert = "; die Datei \"" + cleanArg(arg(1)) + "\" bleibt unverändert.";
    const std::string wert = "Der Wert von der Standardeingabe ";
    if (zuLang)
        return "Die erste Zeile der Standardeingabe ist länger als " +
               std::to_string(kMaxInputLine) + " Byte" + unveraendert;
    // The value is stored as typed, or not at all: each refusal below is a value the file
    // would hold, or give back, otherwise.
    if (line.find('\0') != std::string::npos) return wert + "enthält ein NUL-Byte" + unveraendert;
    if (Trim(line).empty())
        return "Von der Standardeingabe kam kein Wert für \"" + cleanArg(arg(3)) +
               "\" (die erste Zeile ist leer oder fehlt)" + unveraendert +
               " Ein Aufruf ohne Wert entfernt den Schlüssel.";
    if (line.find('\r') != std::string::npos)
        return wert + "enthält einen Zeilenumbruch (CR) vor dem Zeilenende" + unveraendert;
    if (Trim(line) != line)
        return wert +
               "beginnt oder endet mit einem Leer- oder Steuerzeichen; die Datei kann es nicht "
               "halten, ihre Leser lassen es weg" +
               unveraendert;
    // The file holds Windows-1252; a character outside it would be stored as "?".
    if (!cp1252::canHold(line))
        return wert +
               "enthält Zeichen, die Windows-1252 nicht kennt; die Datei kann sie nicht halten" +
               unveraendert;
    m_sInputValue = line;
    m_bValueFromInput = true;
    return {};
}

std::string TdatVqInst::CryPatch() {
    const std::string file = cleanArg(arg(1));
    const std::string section = cleanArg(arg(2));
    const std::string key = cleanArg(arg(3));
    // A grave accent stands for a blank, and edge blanks go, only in a written argument.
    const std::string value = m_bValueFromInput ? m_sInputValue : cleanArg(arg(4));
    if (file.empty() || section.empty() || key.empty()) return {};
    return patchCryptFile(file, [&](TCryIniFile& ini) { ini.WriteString(section, key, value); });
}

std::string TdatVqInst::RegIni() {
    const std::string name = UpperCase(Trim(arg(1)));
    const std::string path = arg(2);
    TIniFile file(AddBackslash(localPath(GetWinDirectory())) + "vqwin.ini");
    // The count, the name and the path are one change: written together or not at all.
    return file.Change([&](TIniFile& ini) -> std::string {
        int n = ini.ReadInteger("PROG", "ANZAHL", 0);
        if (n < 0 || n > kMaxRegisteredPrograms)
            return "vqwin.ini: ANZAHL=" + std::to_string(n) +
                   " im Abschnitt PROG ist ungültig (0 bis " +
                   std::to_string(kMaxRegisteredPrograms) + ").";
        int slot = 0;
        for (int i = 1; i <= n && slot == 0; ++i)
            if (UpperCase(Trim(ini.ReadString("PROG", "PROG" + std::to_string(i), ""))) == name)
                slot = i;
        if (slot == 0) {
            if (n >= kMaxRegisteredPrograms)
                return "vqwin.ini: mehr als " + std::to_string(kMaxRegisteredPrograms) +
                       " Programme können nicht eingetragen werden.";
            slot = ++n;
        }
        ini.WriteInteger("PROG", "ANZAHL", n);
        ini.WriteString("PROG", "PROG" + std::to_string(slot), name);
        ini.WriteString(name, "Path", path);
        return std::string();
    }, true);
}

std::string TdatVqInst::SetMasterUli(const std::string& sLoginFile,
                                     const std::string& sCentralFile) {
    return patchCryptFile(arg(2) + sLoginFile, [&](TCryIniFile& ini) {
        ini.WriteString("USERLOGIN", "MASTERULI", "$" + sCentralFile);
    });
}

std::string TdatVqInst::CentralUli() {
    const std::string central = arg(1);
    const std::string folder = arg(2);
    if (central.empty() || folder.empty()) return {};
    std::vector<std::string> files{central};
    for (const char* loginFile : kLoginFiles) files.push_back(folder + loginFile);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string error =
            i == 0 ? patchCryptFile(central,
                                    [](TCryIniFile& ini) {
                                        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
                                        ini.WriteString("USERLOGIN", "DBDATABASEFILE", "QEL.MDB");
                                    })
                   : SetMasterUli(kLoginFiles[i - 1], central);
        if (error.empty()) continue;
        // The files before this one are written already: the installer must know which.
        const auto list = [&](std::size_t from, std::size_t to) {
            std::string names;
            for (std::size_t k = from; k < to; ++k)
                names += (names.empty() ? "\"" : ", \"") + files[k] + "\"";
            return names;
        };
        std::string text = error;
        if (i > 0) text += " Schon geschrieben: " + list(0, i) + ".";
        if (i + 1 < files.size()) text += " Nicht mehr geschrieben: " + list(i + 1, files.size()) + ".";
        return text;
    }
    return {};
}

}  // namespace vq
