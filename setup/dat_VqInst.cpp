#include "dat_VqInst.h"

#include <cstdlib>

#include "TIniFile.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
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

// Opens an enciphered INI file, applies the change and writes it; the error text, if any.
// A file this tool cannot read truly (not readable, enciphered with another installation's
// key, damaged, or holding version-1 data) is left as it is: rewriting it would keep only the
// new value.
template <typename Change>
std::string patchCryptFile(const std::string& file, Change change) {
    std::string keyError = CipherKeyError();
    if (!keyError.empty()) return keyError;
    TCryIniFile ini(localPath(file), cymBlowfish, 1);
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
    for (char c; !zuLang && in.get(c) && c != '\n';) {
        zuLang = line.size() >= kMaxInputLine;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string unveraendert = "; die Datei \"" + cleanArg(arg(1)) + "\" bleibt unverändert.";
    if (zuLang)
        return "Die erste Zeile der Standardeingabe ist länger als " +
               std::to_string(kMaxInputLine) + " Byte" + unveraendert;
    if (cleanArg(line).empty())
        return "Von der Standardeingabe kam kein Wert für \"" + cleanArg(arg(3)) +
               "\" (die erste Zeile ist leer oder fehlt)" + unveraendert +
               " Ein Aufruf ohne Wert entfernt den Schlüssel.";
    m_Args[4] = line;
    return {};
}

std::string TdatVqInst::CryPatch() {
    const std::string file = cleanArg(arg(1));
    const std::string section = cleanArg(arg(2));
    const std::string key = cleanArg(arg(3));
    const std::string value = cleanArg(arg(4));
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
