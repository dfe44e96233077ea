#include "dat_VqInst.h"

#include <algorithm>
#include <cstdlib>

#include "Cp1252.h"
#include "TIniFile.h"
#include "Utf8.h"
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

// Why the text of a file without a crypt header is no INI text; empty when it is one. The text
// is decoded as the readers decode plain files (byte-order marks, else UTF-8, else
// Windows-1252); it must hold no control characters besides tabs and line ends, and each line
// that is not empty must be a section, a "key=value" entry or a comment.
std::string notIniTextReason(const std::string& bytes) {
    const std::string text = cp1252::decodeFileText(bytes);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = utf8::next(text, i);
        if ((cp < 0x20 && cp != '\t' && cp != '\r' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F))
            return "sie enthält Null- oder Steuerbytes, wie eine Datenbank oder ein Programm";
    }
    int lineNo = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        ++lineNo;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') continue;
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && !Trim(line.substr(0, eq)).empty()) continue;
        return "Zeile " + std::to_string(lineNo) +
               " ist weder ein Abschnitt noch ein Eintrag Schlüssel=Wert noch ein Kommentar";
    }
    return {};
}

// A file that is there without a crypt header is taken over only when it is an INI text:
// anything else (a database, a program, given by a slip of the hand) would be replaced by a
// file holding the new value alone. Enciphered files are judged by their check value instead.
std::string notIniFileError(const std::string& path, const std::string& file) {
    if (!FileExists(path) || TVqCrypt().GetFileType(path) > 0) return {};
    std::string bytes;
    std::string error = ReadConfigFile(path, bytes);
    if (!error.empty()) return error;
    const std::string reason = notIniTextReason(bytes);
    if (reason.empty()) return {};
    return "Die Datei \"" + file +
           "\" ist weder eine verschlüsselte INI-Datei noch ein INI-Text (" + reason +
           "); sie bleibt unverändert.";
}

// Opens an enciphered INI file, applies the change and writes it; the error text, if any.
// A file this tool cannot read truly (not readable, enciphered with another installation's
// key, damaged, holding version-1 data, or no INI file at all) is left as it is: rewriting it
// would keep only the new value.
template <typename Change>
std::string patchCryptFile(const std::string& file, Change change) {
    std::string keyError = CipherKeyError();
    if (!keyError.empty()) return keyError;
    const std::string path = localPath(file);
    TCryIniFile ini(path, cymBlowfish, 1);
    if (ini.LoadFailed()) {
        ini.SetDoNotUpdateFile(true);
        return ini.LastError().empty()
                   ? "Die Datei \"" + file + "\" kann nicht gelesen werden."
                   : ini.LastError();
    }
    if (!ini.CheckValueMatched()) {
        ini.SetDoNotUpdateFile(true);
        return "Die Datei \"" + file +
               "\" wurde mit einem anderen Schlüssel verschlüsselt, ist beschädigt oder stammt "
               "aus Version 1; sie bleibt unverändert.";
    }
    std::string notIni = notIniFileError(path, file);
    if (!notIni.empty()) {
        ini.SetDoNotUpdateFile(true);
        return notIni;
    }
    change(ini);
    std::string error = ini.UpdateFile();
    if (!error.empty()) ini.SetDoNotUpdateFile(true);
    return error;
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
    if (std::ranges::count(line, '?') != std::ranges::count(cp1252::fromUtf8(line), '?'))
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
    TIniFile ini(AddBackslash(localPath(GetWinDirectory())) + "vqwin.ini");
    int n = ini.ReadInteger("PROG", "ANZAHL", 0);
    if (n < 0 || n > kMaxRegisteredPrograms)
        return "vqwin.ini: ANZAHL=" + std::to_string(n) + " im Abschnitt PROG ist ungültig (0 bis " +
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
    if (!ini.LastError().empty()) return ini.LastError();
    ini.WriteString("PROG", "PROG" + std::to_string(slot), name);
    if (!ini.LastError().empty()) return ini.LastError();
    ini.WriteString(name, "Path", path);
    return ini.LastError();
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
    std::string error = patchCryptFile(central, [](TCryIniFile& ini) {
        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
        ini.WriteString("USERLOGIN", "DBDATABASEFILE", "QEL.MDB");
    });
    for (const char* loginFile : kLoginFiles) {
        if (!error.empty()) break;
        error = SetMasterUli(loginFile, central);
    }
    return error;
}

}  // namespace vq
