/*
 * Loads a program's login settings from a chain of login files, serves per-user values from a
 * plain INI input file in the temporary folder, and derives folders and switches from the loaded
 * values. LiesIni opens each file of the chain through the private Reader, which merges each key
 * by one of two rules: First keeps the earliest non-empty value, Later lets each later non-empty
 * value replace it. Each file's MASTERULI value steers the chain. Only the first file's keys go
 * through ReadUliLocalValues. The folder getters compute their result on every call from the raw
 * stored strings, so a setter or a new LiesIni takes effect at once, while GetUliValueS and
 * PutUliValueS follow MASTERULI by at most one or two links of their own.
 */
#include "cprg_UserLogin.h"

#include <cstdlib>

#include "TIniFile.h"
#include "cmod_Ini.h"
#include "cmod_VqLogger.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "notifier.h"
#include "system_info.h"

namespace vq {

namespace {

// Section holding every key that LiesIni reads and every MASTERULI lookup; otherwise GetUliValueS
// and PutUliValueS use the caller's section.
const char* const kSection = "USERLOGIN";

// Configuration values may be written with Windows folder separators.
std::string slashes(const std::string& s) {
    // Example: "C:\Daten\x" becomes "C:/Daten/x". It is applied to folder and file values, never
    // to secrets.
    return ReplaceAll(s, "\\", "/");
}

// The first "%NAME%" is replaced by the environment variable NAME (empty when unset); a single
// "%" takes the rest of the text as the name.
std::string ExpandEnvPlaceholder(const std::string& s) {
    // Example: with HOME set to "/home/u", "%HOME%/Berichte" gives "/home/u/Berichte"; "a%B" gives
    // "a" plus the value of B; "%%x" has an empty name and gives "x". Only the first placeholder
    // is replaced.
    std::size_t first = s.find('%');
    if (first == std::string::npos) return s;
    std::size_t second = s.find('%', first + 1);
    std::string name =
        second == std::string::npos ? s.substr(first + 1) : s.substr(first + 1, second - first - 1);
    // An empty name is not looked up, and an unset variable also yields nothing.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    std::string rest = second == std::string::npos ? std::string() : s.substr(second + 1);
    return s.substr(0, first) + (value ? value : "") + rest;
}

bool startsWith(const std::string& s, char c) {
    return !s.empty() && s[0] == c;
}

}  // namespace

// One login file of the chain, with the three reading rules. Every value passes the path-macro
// expansion; folder and file values also get "/" for "\". Passwords are taken exactly as
// written: neither rewrite may alter a secret.
class TUserLogin::Reader {
public:
    explicit Reader(const std::string& file) : m_Ini(file, cymBlowfish, 1) {}

    // Why the file could not be read (it was there); empty otherwise.
    std::string LoadError() const { return m_Ini.LoadFailed() ? m_Ini.LastError() : std::string(); }

    // Text gets macro expansion, Path also gets "/" for "\", Secret gets neither.
    enum Kind { Text, Path, Secret };

    std::string Value(const char* key, Kind kind = Text) {
        // A missing key reads as "", which First and Later treat as not set, so an empty entry in
        // a later file never clears a value an earlier file gave.
        std::string v = m_Ini.ReadString(kSection, key, "");
        if (kind == Secret) return v;
        v = ExpandPathMacros(v);
        return kind == Path ? slashes(v) : v;
    }
    // First fills held only while it is still empty, so the earliest non-empty value in the chain
    // wins.
    void First(const char* key, std::string& held, Kind kind = Text) {
        if (held.empty()) held = Value(key, kind);
    }
    // Later lets every non-empty value replace held, so the last file of the chain that sets the
    // key wins.
    void Later(const char* key, std::string& held, Kind kind = Text) {
        std::string v = Value(key, kind);
        if (!v.empty()) held = v;
    }
    void Later(const char* key, int& held) {
        std::string v = Value(key);
        // The number is parsed by TextToInt with 0 passed as its fallback; for example DBPORT
        // "1521" gives 1521.
        if (!v.empty()) held = TextToInt(v, 0);
    }
    void Later(const char* key, bool& held) {
        std::string v = Value(key);
        // Any non-zero number sets the switch: "1" or "2" gives true, "0" gives false.
        if (!v.empty()) held = TextToInt(v, 0) != 0;
    }
    // Once any file of the chain sets the flag, it stays set.
    void FirstFlag(const char* key, bool& flag) {
        // Example: with the flag false, held is empty, so this file's value is read; "1" sets the
        // flag, while "0" leaves it false and a later file may still set it. With the flag true,
        // held is "1" and First reads nothing.
        std::string held = flag ? "1" : "";
        First(key, held);
        flag = TextToInt(held, 0) != 0;
    }

private:
    TCryIniFile m_Ini;
};

TUserLogin::TUserLogin(TComponent* AOwner) : TComponent(AOwner) {
    if (!AOwner) return;
    bool bRemoved = false;
    // i restarts at 0 after each takeover because InsertComponent changes the owner's list; the
    // loop ends once the owner lists no TUserLogin other than this one.
    for (int i = 0; i < AOwner->ComponentCount();) {
        auto* other = dynamic_cast<TUserLogin*>(AOwner->Components(i));
        if (other && other != this) {
            // Taken over rather than left ownerless, so that it is freed with this one.
            InsertComponent(other);
            bRemoved = true;
            i = 0;
        } else {
            ++i;
        }
    }
    if (bRemoved) {
        // Shown once, however many components were taken over.
        os::notifier().error("",
                             "Sorry, but only one component of this type allowed.\r"
                             "Previous components of this type will be deleted.");
    }
    // Defaults for the field colours. ClearUliValues leaves them alone, so a colour from an
    // earlier LiesIni stays until a file sets its COLOR key again.
    m_cColorEnabled = 16119285;
    m_cColorDisabled = 13160660;
    m_cColorForced = 16047780;
    m_cColorChanged = 12648447;
    m_cColorChangedDis = 8446176;
    m_cColorWarning1 = 16711680;
    m_cColorWarning2 = 16711680;
}

TUserLogin::~TUserLogin() = default;

void TUserLogin::Loaded() {
    TComponent::Loaded();
    // Runs after the streamed properties are in place, so a streamed UliFileName and mode already
    // apply.
    if (!Designing() && m_UserLoginModus == umAuto) LiesIni();
}

std::string TUserLogin::ProgramPath() const {
    // Example: with the running program "/opt/app/vq", OwnUliFile gives "/opt/app/vq.uli".
    return m_sProgramPath.empty() ? os::programPath() : m_sProgramPath;
}

// The program file has no extension here: "X" reads "X.uli" beside it.
std::string TUserLogin::OwnUliFile() const {
    return ProgramPath() + ".uli";
}

// Colours, UliFileName, the mode switches and m_sMasterUli1 are not cleared here; LiesIni clears
// m_sMasterUli1 itself.
void TUserLogin::ClearUliValues() {
    m_sUliVersion.clear();
    m_sUser.clear();
    m_iUserNr = 0;
    m_sPassword.clear();
    m_sAppUser.clear();
    m_sAppPassword.clear();
    m_sDirUpgrade.clear();
    m_bDirUpgradeFlag = false;
    m_sNameUpgrade.clear();
    m_sLogParameter.clear();
    m_sDbType.clear();
    m_sDbServer.clear();
    m_sDbTableSpace.clear();
    m_sDbDatabase.clear();
    m_sDbDatabaseFile.clear();
    m_sDbSID.clear();
    m_iDbPort = 0;
    m_bDbDirekt = false;
    m_sDataDir.clear();
    m_sDbType2.clear();
    m_sDbServer2.clear();
    m_sDbTableSpace2.clear();
    m_sDbDatabase2.clear();
    m_sDbDatabaseFile2.clear();
    m_sDbSID2.clear();
    m_iDbPort2 = 0;
    m_bDbDirekt2 = false;
    m_sDataDir2.clear();
    m_sRepServerTyp.clear();
    m_sRepServer.clear();
    m_sRepServer2.clear();
    m_sSoapPort.clear();
    m_sSoapUrl.clear();
    m_sSoapInterface.clear();
    m_sMasterUli.clear();
    m_sLogFile.clear();
    m_sDirBase.clear();
    m_sDirTemp.clear();
    m_sDirIni.clear();
    m_sDirRepo.clear();
    m_sDirDocs.clear();
    m_sDirUser.clear();
    m_sDirVorlagen.clear();
    m_sDirProjekt.clear();
    m_sSignalProgramm.clear();
}

// What the program's own file decides even when a central file follows.
void TUserLogin::ReadUliLocalValues(Reader& r) {
    // Runs only on the chain's first file, also when that file is skipped with "#", so its
    // non-empty values are in place before any ReadUliValues runs.
    r.First("REPSERVERTYP", m_sRepServerTyp);
    r.First("REPSERVER", m_sRepServer, Reader::Path);
    r.First("REPSERVER2", m_sRepServer2, Reader::Path);
    r.First("LOGPARAMETER", m_sLogParameter);
    r.First("DIRTEMP", m_sDirTemp, Reader::Path);
    r.First("DIRUPGRADE", m_sDirUpgrade, Reader::Path);
    r.FirstFlag("DIRUPGRADEFLAG", m_bDirUpgradeFlag);
    r.First("NAMEUPGRADE", m_sNameUpgrade);
    r.First("SOAPPORT", m_sSoapPort);
    r.First("SOAPURL", m_sSoapUrl);
    r.First("SOAPINTERFACE", m_sSoapInterface);
}

// Runs on every file whose general values the chain reads, in chain order. Later keys end with the
// last non-empty value; First keys (DIRUPGRADE, DIRUPGRADEFLAG, NAMEUPGRADE, LOGPARAMETER,
// DIRTEMP) end with the first.
void TUserLogin::ReadUliValues(Reader& r) {
    r.Later("VERSION", m_sUliVersion);
    r.Later("USER", m_sUser);
    r.Later("USERNR", m_iUserNr);
    // Secret kind: passwords are stored as written, with no macro expansion and no separator
    // rewrite.
    r.Later("PASSWORD", m_sPassword, Reader::Secret);
    r.Later("APPUSER", m_sAppUser);
    r.Later("APPPASSWORD", m_sAppPassword, Reader::Secret);
    r.First("DIRUPGRADE", m_sDirUpgrade, Reader::Path);
    r.FirstFlag("DIRUPGRADEFLAG", m_bDirUpgradeFlag);
    r.First("NAMEUPGRADE", m_sNameUpgrade);
    r.First("LOGPARAMETER", m_sLogParameter);
    r.Later("DBTYPE", m_sDbType);
    r.Later("DBSERVER", m_sDbServer);
    r.Later("DBTABLESPACE", m_sDbTableSpace);
    r.Later("DBDATABASE", m_sDbDatabase);
    r.Later("DBDATABASEFILE", m_sDbDatabaseFile, Reader::Path);
    r.Later("DBSID", m_sDbSID);
    r.Later("DBPORT", m_iDbPort);
    r.Later("DBDIREKT", m_bDbDirekt);
    r.Later("DATADIR", m_sDataDir, Reader::Path);
    r.Later("DBTYPE2", m_sDbType2);
    r.Later("DBSERVER2", m_sDbServer2);
    r.Later("DBTABLESPACE2", m_sDbTableSpace2);
    r.Later("DBDATABASE2", m_sDbDatabase2);
    r.Later("DBDATABASEFILE2", m_sDbDatabaseFile2, Reader::Path);
    r.Later("DBSID2", m_sDbSID2);
    r.Later("DBPORT2", m_iDbPort2);
    r.Later("DBDIREKT2", m_bDbDirekt2);
    r.Later("DATADIR2", m_sDataDir2, Reader::Path);
    r.Later("REPSERVERTYP", m_sRepServerTyp);
    r.Later("REPSERVER", m_sRepServer, Reader::Path);
    r.Later("SOAPPORT", m_sSoapPort);
    r.Later("SOAPURL", m_sSoapUrl);
    r.Later("SOAPINTERFACE", m_sSoapInterface);
    // m_sMasterUli ends with the last non-empty MASTERULI this method read; MasterUli() turns it
    // into a path.
    r.Later("MASTERULI", m_sMasterUli, Reader::Path);
    r.Later("LOGFILE", m_sLogFile, Reader::Path);
    r.Later("DIRBASE", m_sDirBase, Reader::Path);
    r.First("DIRTEMP", m_sDirTemp, Reader::Path);
    r.Later("DIRINI", m_sDirIni, Reader::Path);
    r.Later("DIRREPO", m_sDirRepo, Reader::Path);
    r.Later("DIRDOCS", m_sDirDocs, Reader::Path);
    r.Later("DIRUSER", m_sDirUser, Reader::Path);
    r.Later("DIRVORL", m_sDirVorlagen, Reader::Path);
    r.Later("DIRPROJ", m_sDirProjekt, Reader::Path);
    r.Later("COLORENABLED", m_cColorEnabled);
    r.Later("COLORDISABLED", m_cColorDisabled);
    r.Later("COLORFORCED", m_cColorForced);
    r.Later("COLORCHANGED", m_cColorChanged);
    r.Later("COLORCHANGEDDIS", m_cColorChangedDis);
    r.Later("COLORWARNING1", m_cColorWarning1);
    r.Later("COLORWARNING2", m_cColorWarning2);
    r.Later("SIGNALPROGRAMM", m_sSignalProgramm, Reader::Path);
}

// At most four files: MASTERULI "$" + file reads this file and then the named one over it,
// "#" + file skips this one for the named one, anything else ends the chain here.
std::string TUserLogin::UliFile() const {
    // UliFileName gets "\" turned into "/" but no macro expansion.
    return m_sUliFileName.empty() ? OwnUliFile() : slashes(m_sUliFileName);
}

// Example: X.uli has MASTERULI "$/srv/zentral.uli". Step 1 reads X's local and general values and
// moves on. Step 2 reads zentral.uli, whose Later values override X's, and returns when its
// MASTERULI is empty.
void TUserLogin::LiesIni() {
    std::string file = UliFile();
    // Clearing comes first because the First rule would otherwise keep values from a previous run.
    ClearUliValues();
    m_sMasterUli1.clear();
    m_sLeseFehler.clear();
    // At most four steps, so MASTERULI entries that refer back to each other still end.
    for (int step = 1; step <= 4; ++step) {
        Reader r(file);
        // A file of the chain that is there but cannot be read (a device, a file that is too
        // large, an unusable key file) reads as empty, and the reason is told.
        if (std::string error = r.LoadError(); !error.empty()) {
            m_sLeseFehler += (m_sLeseFehler.empty() ? "" : "\r\n") + error;
            if (m_bLeseFehlerZeigen) LogError(error);
        }
        if (step == 1) ReadUliLocalValues(r);
        // Read by the Path rule, then trimmed and expanded once more before its first character is
        // tested.
        std::string master = Trim(r.Value("MASTERULI", Reader::Path));
        if (master.empty()) {
            ReadUliValues(r);
            return;
        }
        master = slashes(ExpandPathMacros(master));
        // "#": this file's general values are not read; its local ones were already read on step
        // 1.
        if (startsWith(master, '#')) {
            file = master.substr(1);
        } else if (startsWith(master, '$')) {
            ReadUliValues(r);
            file = master.substr(1);
        } else {
            // A value without a prefix ends the chain after this file; it is kept only as
            // m_sMasterUli for MasterUli().
            ReadUliValues(r);
            return;
        }
        // After step 4 the loop ends without reading this file, but the file is still recorded
        // here.
        m_sMasterUli1 = file;
    }
}

// Example: with DirTemp "/opt/app/Ausgaben/" and sOtherName "kunde", the file is
// "/opt/app/Ausgaben/kunde.inp".
std::string TUserLogin::GetDirIniInpFile(const std::string& sOtherName) {
    std::string name = sOtherName.empty() ? FileNameWithExt(ProgramPath()) : sOtherName;
    return DirTemp() + name + ".inp";
}

int TUserLogin::GetInpValueI(const std::string& sSection, const std::string& sCode, int Value,
                             const std::string& sOtherName) {
    std::string file = GetDirIniInpFile(sOtherName);
    // A missing file returns the default and is not created.
    if (!FileExists(file)) return Value;
    TIniFile ini(file);
    return ini.ReadInteger(sSection, sCode, Value);
}

std::string TUserLogin::GetInpValueS(const std::string& sSection, const std::string& sCode,
                                     const std::string& Value, const std::string& sOtherName) {
    std::string file = GetDirIniInpFile(sOtherName);
    if (!FileExists(file)) return Value;
    TIniFile ini(file);
    return ini.ReadString(sSection, sCode, Value);
}

TDateTime TUserLogin::GetInpValueD(const std::string& sSection, const std::string& sCode,
                                   TDateTime Value, const std::string& sOtherName) {
    std::string file = GetDirIniInpFile(sOtherName);
    if (!FileExists(file)) return Value;
    TIniFile ini(file);
    std::string stamp = ini.ReadString(sSection, sCode, "");
    // An empty or missing key keeps the default; any other text goes through StampToDate.
    return stamp.empty() ? Value : StampToDate(stamp);
}

bool TUserLogin::GetInpValueB(const std::string& sSection, const std::string& sCode, bool Value,
                              const std::string& sOtherName) {
    std::string file = GetDirIniInpFile(sOtherName);
    if (!FileExists(file)) return Value;
    TIniFile ini(file);
    // The default is passed as 1 or 0, so a missing key returns Value; any non-zero number reads
    // as true.
    return ini.ReadInteger(sSection, sCode, Value ? 1 : 0) != 0;
}

double TUserLogin::GetInpValueR(const std::string& sSection, const std::string& sCode, double Value,
                                const std::string& sOtherName) {
    std::string file = GetDirIniInpFile(sOtherName);
    if (!FileExists(file)) return Value;
    TIniFile ini(file);
    double r = 0;
    // A missing or unparsable value returns the default.
    return TryTextToFloat(ini.ReadString(sSection, sCode, ""), r) ? r : Value;
}

int TUserLogin::PutInpValueI(const std::string& sSection, const std::string& sCode, int Value,
                             const std::string& sOtherName) {
    // Unlike the readers, the Put forms do not check that the file exists.
    TIniFile ini(GetDirIniInpFile(sOtherName));
    ini.WriteInteger(sSection, sCode, Value);
    return Value;
}

std::string TUserLogin::PutInpValueS(const std::string& sSection, const std::string& sCode,
                                     const std::string& Value, const std::string& sOtherName) {
    TIniFile ini(GetDirIniInpFile(sOtherName));
    ini.WriteString(sSection, sCode, Value);
    return Value;
}

TDateTime TUserLogin::PutInpValueD(const std::string& sSection, const std::string& sCode,
                                   TDateTime Value, const std::string& sOtherName) {
    TIniFile ini(GetDirIniInpFile(sOtherName));
    // Stored as text by DateToStamp; GetInpValueD reads it back with StampToDate.
    ini.WriteString(sSection, sCode, DateToStamp(Value));
    return Value;
}

bool TUserLogin::PutInpValueB(const std::string& sSection, const std::string& sCode, bool Value,
                              const std::string& sOtherName) {
    TIniFile ini(GetDirIniInpFile(sOtherName));
    ini.WriteInteger(sSection, sCode, Value ? 1 : 0);
    return Value;
}

double TUserLogin::PutInpValueR(const std::string& sSection, const std::string& sCode, double Value,
                                const std::string& sOtherName) {
    TIniFile ini(GetDirIniInpFile(sOtherName));
    // Stored as text by FloatToText; GetInpValueR reads it back with TryTextToFloat.
    ini.WriteString(sSection, sCode, FloatToText(false, Value));
    return Value;
}

std::string TUserLogin::GetUliValueS(const std::string& sSection, const std::string& sCode,
                                     const std::string& Value) {
    // Only the program's own file is consulted, not UliFileName.
    std::string file = OwnUliFile();
    if (!FileExists(file)) return Value;
    TCryIniFile own(file, cymBlowfish, 1);
    std::string master = slashes(ExpandPathMacros(Trim(own.ReadString(kSection, "MASTERULI", ""))));
    // Without a "$" prefix (a "#" one included) the own file answers. Example: MASTERULI
    // "$/srv/z.uli" reads sCode from /srv/z.uli, and no further link is followed.
    if (!startsWith(master, '$')) return own.ReadString(sSection, sCode, Value);
    TCryIniFile central(master.substr(1), cymBlowfish, 1);
    return central.ReadString(sSection, sCode, Value);
}

std::string TUserLogin::PutUliValueS(const std::string& sSection, const std::string& sCode,
                                     const std::string& Value) {
    std::string file = OwnUliFile();
    // Without the own file nothing is written, and Value is still returned.
    if (!FileExists(file)) return Value;
    auto masterOf = [](TCryIniFile& ini) {
        return slashes(ExpandPathMacros(Trim(ini.ReadString(kSection, "MASTERULI", ""))));
    };
    std::string master;
    {
        TCryIniFile own(file, cymBlowfish, 1);
        master = masterOf(own);
    }
    // A "#" link is followed one step, and the named file's MASTERULI decides the rest. Example:
    // own "#a.uli" with a.uli holding "$b.uli" writes to b.uli; if a.uli has no MASTERULI, the
    // value goes to a.uli.
    if (startsWith(master, '#')) {
        file = master.substr(1);
        TCryIniFile skipped(file, cymBlowfish, 1);
        master = masterOf(skipped);
    }
    if (startsWith(master, '$')) file = master.substr(1);
    // Written back enciphered (and with mode 0600) when the object goes.
    TCryIniFile target(file, cymBlowfish, 1);
    target.WriteString(sSection, sCode, Value);
    return Value;
}

void TUserLogin::LogError(const std::string& sText) {
    if (m_oLogger)
        m_oLogger->LogError(sText, false);
    else
        os::notifier().warning("", sText);
}

std::string TUserLogin::MasterUli() const {
    // Example: "$/srv/z.uli" gives "/srv/z.uli"; "z.uli" gives the folder of ProgramPath (by
    // FilePathOf) plus "z.uli".
    std::string t = Trim(m_sMasterUli);
    if (t.empty()) return {};
    if (startsWith(t, '$')) return slashes(t.substr(1));
    return FilePathOf(ProgramPath()) + slashes(m_sMasterUli);
}

std::string TUserLogin::DirBase() const {
    // "$" means no base folder: DirBase is empty, and sub folders without a "$" or "/" prefix stay
    // relative names.
    if (m_sDirBase == "$") return {};
    // When unset, the base is the program's folder.
    if (m_sDirBase.empty()) return FilePathOf(ProgramPath());
    return AddBackslash(slashes(ExpandEnvPlaceholder(m_sDirBase)));
}

// "$" + folder names a folder of its own; so does an absolute path, typically what an
// environment placeholder such as %HOME% gives, which below DirBase would name no real folder.
std::string TUserLogin::SubFolder(const std::string& sRaw, const std::string& sDefault) const {
    // Examples with DirBase "/opt/app/": DirRepo unset gives "/opt/app/Berichte"; "$/data/rep"
    // gives "/data/rep"; "%HOME%/rep" with HOME "/home/u" gives "/home/u/rep". Each result then
    // passes AddBackslash.
    std::string v = slashes(ExpandEnvPlaceholder(sRaw));
    if (v.empty()) v = sDefault;
    if (startsWith(v, '$'))
        v = v.substr(1);
    else if (!startsWith(v, '/'))
        v = DirBase() + v;
    return AddBackslash(v);
}

std::string TUserLogin::DirIni() const {
    // There is no default name, so an unset DirIni is DirBase itself.
    return SubFolder(m_sDirIni, "");
}
std::string TUserLogin::DirRepo() const {
    return SubFolder(m_sDirRepo, "Berichte/");
}
std::string TUserLogin::DirDocs() const {
    return SubFolder(m_sDirDocs, "Dokumente/");
}
std::string TUserLogin::DirTemp() const {
    return SubFolder(m_sDirTemp, "Ausgaben/");
}
std::string TUserLogin::DirUser() const {
    return SubFolder(m_sDirUser, "User/");
}
std::string TUserLogin::DirVorlagen() const {
    return SubFolder(m_sDirVorlagen, "Vorlagen/");
}
std::string TUserLogin::DirProjekt() const {
    // Shares DirVorlagen's default "Vorlagen/" when unset.
    return SubFolder(m_sDirProjekt, "Vorlagen/");
}

std::string TUserLogin::UserNameForDb() const {
    switch (m_UserNameCalc) {
        case ucComputerName:
            return GetComputerNameText();
        case ucWinUserName:
            return GetWinUserName();
        case ucFixNameFromHere:
            return m_sUserNameForDbFix;
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

bool TUserLogin::DbExists() const {
    // Checks the program's own .uli file even when UliFileName names another one.
    if (!FileExists(OwnUliFile())) return false;
    // The type is trimmed and uppercased, so " adomdb" also counts. Such a database needs its file
    // to exist; any other type needs only a database name.
    if (UpperCase(Trim(m_sDbType)) == "ADOMDB") {
        std::string file = Trim(m_sDbDatabaseFile);
        return !file.empty() && FileExists(file);
    }
    return !Trim(m_sDbDatabase).empty();
}

bool TUserLogin::HasLogCode(const char* sCode) const {
    // A plain substring search in the uppercased parameter: "logaufdb;loginfo" turns on LogAufDb
    // and LogInfo, and the codes are passed in upper case.
    return UpperCase(m_sLogParameter).find(sCode) != std::string::npos;
}

bool TUserLogin::LogAufDb() const {
    return HasLogCode("LOGAUFDB");
}
bool TUserLogin::LogAufDebug() const {
    return HasLogCode("LOGAUFDEBUG");
}
bool TUserLogin::LogAufFile() const {
    return HasLogCode("LOGAUFFILE");
}
bool TUserLogin::LogInfo() const {
    return HasLogCode("LOGINFO");
}

}  // namespace vq
