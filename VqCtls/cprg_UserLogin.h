#pragma once

#include <string>

#include "DateTime.h"
#include "TComponent.h"

namespace vq {

class TVqLogger;

// A colour as the field controls take it: 0x00BBGGRR, written as a decimal integer.
using TColor = int;

enum TUserLoginModus { umAuto, umManual };
enum TUserNameCalc { ucComputerName, ucWinUserName, ucFixNameFromHere };

// Tells a program who it runs for, which database it uses, where its folders are and which
// report server it calls. It reads the program's login file "<program>.uli" (an enciphered INI
// file, a plain one being read as well; section USERLOGIN), which may chain to up to three
// further login files through MASTERULI, and serves the per-user values of the plain INI input
// file "<name>.inp" in the temporary folder. One per owner: creating a second one on an owner
// takes the earlier ones out of the owner's list, says so in an error box and keeps them as its
// own components, so that they are freed with it.
//
// Nothing here reports an error: a missing file or key leaves the defaults, and every reader
// returns the caller's default when its file is missing. The password read from a login file
// is only ever handed to the database component; it is never logged or shown.
class TUserLogin : public TComponent {
public:
    explicit TUserLogin(TComponent* AOwner);
    ~TUserLogin() override;

    // Reads the login file chain in umAuto mode, unless the component is being designed.
    void Loaded() override;
    // Reads the login file chain; every call starts from cleared values.
    void LiesIni();
    // The login file the chain starts with (UliFileName, else "<program>.uli" beside it).
    std::string UliFile() const;

    // One value of the per-user input file of sOtherName (empty: the program's); Value is the
    // default. The Put forms write Value and return it.
    int GetInpValueI(const std::string& sSection, const std::string& sCode, int Value,
                     const std::string& sOtherName = "");
    std::string GetInpValueS(const std::string& sSection, const std::string& sCode,
                             const std::string& Value, const std::string& sOtherName = "");
    TDateTime GetInpValueD(const std::string& sSection, const std::string& sCode, TDateTime Value,
                           const std::string& sOtherName = "");
    bool GetInpValueB(const std::string& sSection, const std::string& sCode, bool Value,
                      const std::string& sOtherName = "");
    double GetInpValueR(const std::string& sSection, const std::string& sCode, double Value,
                        const std::string& sOtherName = "");
    int PutInpValueI(const std::string& sSection, const std::string& sCode, int Value,
                     const std::string& sOtherName = "");
    std::string PutInpValueS(const std::string& sSection, const std::string& sCode,
                             const std::string& Value, const std::string& sOtherName = "");
    TDateTime PutInpValueD(const std::string& sSection, const std::string& sCode, TDateTime Value,
                           const std::string& sOtherName = "");
    bool PutInpValueB(const std::string& sSection, const std::string& sCode, bool Value,
                      const std::string& sOtherName = "");
    double PutInpValueR(const std::string& sSection, const std::string& sCode, double Value,
                        const std::string& sOtherName = "");
    // DirTemp + (sOtherName, else the program's file name) + ".inp".
    std::string GetDirIniInpFile(const std::string& sOtherName);

    // One value of any section of the program's own login file or, where its MASTERULI points
    // on with "$", of the central one.
    std::string GetUliValueS(const std::string& sSection, const std::string& sCode,
                             const std::string& Value);
    std::string PutUliValueS(const std::string& sSection, const std::string& sCode,
                             const std::string& Value);

    // Hands the text to the logger's LogError (not everywhere); without a logger it shows the
    // text in a warning box.
    void LogError(const std::string& sText);
    // Whether LiesIni hands the fault of a file of the chain that is there but cannot be read
    // to LogError as it meets it (the default). A program that checks its login file itself
    // switches it off and says LeseFehler in its own message, so that one fault is told once.
    bool LeseFehlerZeigen() const { return m_bLeseFehlerZeigen; }
    void SetLeseFehlerZeigen(bool b) { m_bLeseFehlerZeigen = b; }
    // The faults of the chain's files that the last LiesIni met, one line each ("\r\n").
    const std::string& LeseFehler() const { return m_sLeseFehler; }

    // The program file the component goes by (login file, input file name, program folder):
    // the running program unless set.
    std::string ProgramPath() const;
    void SetProgramPath(const std::string& sPath) { m_sProgramPath = sPath; }

    // Switches read by the login dialogs; no effect here.
    bool DbAuth() const { return m_bDbAuth; }
    void SetDbAuth(bool b) { m_bDbAuth = b; }
    bool DbAuthKombi() const { return m_bDbAuthKombi; }
    void SetDbAuthKombi(bool b) { m_bDbAuthKombi = b; }
    bool AnmeldungErforderlich() const { return m_bAnmeldungErforderlich; }
    void SetAnmeldungErforderlich(bool b) { m_bAnmeldungErforderlich = b; }

    TUserLoginModus UserLoginModus() const { return m_UserLoginModus; }
    void SetUserLoginModus(TUserLoginModus m) { m_UserLoginModus = m; }
    const std::string& UliFileName() const { return m_sUliFileName; }
    void SetUliFileName(const std::string& s) { m_sUliFileName = s; }
    const std::string& UliSectionName() const { return m_sUliSectionName; }
    void SetUliSectionName(const std::string& s) { m_sUliSectionName = s; }
    TUserNameCalc UserNameCalc() const { return m_UserNameCalc; }
    void SetUserNameCalc(TUserNameCalc c) { m_UserNameCalc = c; }
    const std::string& UserNameForDbFix() const { return m_sUserNameForDbFix; }
    void SetUserNameForDbFix(const std::string& s) { m_sUserNameForDbFix = s; }
    const std::string& ProgrammName() const { return m_sProgrammName; }
    void SetProgrammName(const std::string& s) { m_sProgrammName = s; }
    // The program name the employee login hands over for the database login's caption.
    const std::string& InternerProgName() const { return m_sInternerProgName; }
    void SetInternerProgName(const std::string& s) { m_sInternerProgName = s; }
    // Not owned.
    TVqLogger* Logger() const { return m_oLogger; }
    void SetLogger(TVqLogger* logger) { m_oLogger = logger; }

    TColor VqmColorEnabled() const { return m_cColorEnabled; }
    void SetVqmColorEnabled(TColor c) { m_cColorEnabled = c; }
    TColor VqmColorDisabled() const { return m_cColorDisabled; }
    void SetVqmColorDisabled(TColor c) { m_cColorDisabled = c; }
    TColor VqmColorForced() const { return m_cColorForced; }
    void SetVqmColorForced(TColor c) { m_cColorForced = c; }
    TColor VqmColorChanged() const { return m_cColorChanged; }
    void SetVqmColorChanged(TColor c) { m_cColorChanged = c; }
    TColor VqmColorChangedDis() const { return m_cColorChangedDis; }
    void SetVqmColorChangedDis(TColor c) { m_cColorChangedDis = c; }
    TColor VqmColorWarning1() const { return m_cColorWarning1; }
    void SetVqmColorWarning1(TColor c) { m_cColorWarning1 = c; }
    TColor VqmColorWarning2() const { return m_cColorWarning2; }
    void SetVqmColorWarning2(TColor c) { m_cColorWarning2 = c; }

    // Values of the login file.
    const std::string& UliVersion() const { return m_sUliVersion; }
    const std::string& User() const { return m_sUser; }
    void SetUser(const std::string& s) { m_sUser = s; }
    int UserNr() const { return m_iUserNr; }
    void SetUserNr(int i) { m_iUserNr = i; }
    const std::string& Password() const { return m_sPassword; }
    void SetPassword(const std::string& s) { m_sPassword = s; }
    const std::string& AppUser() const { return m_sAppUser; }
    void SetAppUser(const std::string& s) { m_sAppUser = s; }
    const std::string& AppPassword() const { return m_sAppPassword; }
    void SetAppPassword(const std::string& s) { m_sAppPassword = s; }
    const std::string& DirUpgrade() const { return m_sDirUpgrade; }
    void SetDirUpgrade(const std::string& s) { m_sDirUpgrade = s; }
    bool DirUpgradeFlag() const { return m_bDirUpgradeFlag; }
    void SetDirUpgradeFlag(bool b) { m_bDirUpgradeFlag = b; }
    const std::string& NameUpgrade() const { return m_sNameUpgrade; }
    void SetNameUpgrade(const std::string& s) { m_sNameUpgrade = s; }
    const std::string& LogParameter() const { return m_sLogParameter; }
    void SetLogParameter(const std::string& s) { m_sLogParameter = s; }

    const std::string& DbType() const { return m_sDbType; }
    void SetDbType(const std::string& s) { m_sDbType = s; }
    const std::string& DbServer() const { return m_sDbServer; }
    void SetDbServer(const std::string& s) { m_sDbServer = s; }
    const std::string& DbTableSpace() const { return m_sDbTableSpace; }
    void SetDbTableSpace(const std::string& s) { m_sDbTableSpace = s; }
    const std::string& DbDatabase() const { return m_sDbDatabase; }
    void SetDbDatabase(const std::string& s) { m_sDbDatabase = s; }
    const std::string& DbDatabaseFile() const { return m_sDbDatabaseFile; }
    void SetDbDatabaseFile(const std::string& s) { m_sDbDatabaseFile = s; }
    const std::string& DbSID() const { return m_sDbSID; }
    void SetDbSID(const std::string& s) { m_sDbSID = s; }
    int DbPort() const { return m_iDbPort; }
    void SetDbPort(int i) { m_iDbPort = i; }
    bool DbDirekt() const { return m_bDbDirekt; }
    void SetDbDirekt(bool b) { m_bDbDirekt = b; }
    const std::string& DataDir() const { return m_sDataDir; }
    void SetDataDir(const std::string& s) { m_sDataDir = s; }

    const std::string& DbType2() const { return m_sDbType2; }
    void SetDbType2(const std::string& s) { m_sDbType2 = s; }
    const std::string& DbServer2() const { return m_sDbServer2; }
    void SetDbServer2(const std::string& s) { m_sDbServer2 = s; }
    const std::string& DbTableSpace2() const { return m_sDbTableSpace2; }
    void SetDbTableSpace2(const std::string& s) { m_sDbTableSpace2 = s; }
    const std::string& DbDatabase2() const { return m_sDbDatabase2; }
    void SetDbDatabase2(const std::string& s) { m_sDbDatabase2 = s; }
    const std::string& DbDatabaseFile2() const { return m_sDbDatabaseFile2; }
    void SetDbDatabaseFile2(const std::string& s) { m_sDbDatabaseFile2 = s; }
    const std::string& DataDir2() const { return m_sDataDir2; }
    void SetDataDir2(const std::string& s) { m_sDataDir2 = s; }

    const std::string& RepServerTyp() const { return m_sRepServerTyp; }
    void SetRepServerTyp(const std::string& s) { m_sRepServerTyp = s; }
    const std::string& RepServer() const { return m_sRepServer; }
    void SetRepServer(const std::string& s) { m_sRepServer = s; }
    const std::string& RepServer2() const { return m_sRepServer2; }
    void SetRepServer2(const std::string& s) { m_sRepServer2 = s; }
    const std::string& SoapPort() const { return m_sSoapPort; }
    void SetSoapPort(const std::string& s) { m_sSoapPort = s; }
    const std::string& SoapUrl() const { return m_sSoapUrl; }
    void SetSoapUrl(const std::string& s) { m_sSoapUrl = s; }
    const std::string& SoapInterface() const { return m_sSoapInterface; }
    void SetSoapInterface(const std::string& s) { m_sSoapInterface = s; }
    // The central file as a path: "$" + path gives the path, any other value lies in the
    // program's folder; empty when not set.
    std::string MasterUli() const;
    void SetMasterUli(const std::string& s) { m_sMasterUli = s; }
    // The file the chain last stepped to (also when it was past the fourth and not read).
    const std::string& MasterUli1() const { return m_sMasterUli1; }
    const std::string& LogFile() const { return m_sLogFile; }
    void SetLogFile(const std::string& s) { m_sLogFile = s; }
    const std::string& SignalProgramm() const { return m_sSignalProgramm; }
    void SetSignalProgramm(const std::string& s) { m_sSignalProgramm = s; }

    // Folders, each ending with "/" (DirBase may be empty), computed on every read; the setters
    // store the raw value ("$" + folder: that folder; any other: below DirBase).
    std::string DirBase() const;
    void SetDirBase(const std::string& s) { m_sDirBase = s; }
    std::string DirIni() const;
    void SetDirIni(const std::string& s) { m_sDirIni = s; }
    std::string DirRepo() const;
    void SetDirRepo(const std::string& s) { m_sDirRepo = s; }
    std::string DirDocs() const;
    void SetDirDocs(const std::string& s) { m_sDirDocs = s; }
    std::string DirTemp() const;
    void SetDirTemp(const std::string& s) { m_sDirTemp = s; }
    std::string DirUser() const;
    void SetDirUser(const std::string& s) { m_sDirUser = s; }
    std::string DirVorlagen() const;
    void SetDirVorlagen(const std::string& s) { m_sDirVorlagen = s; }
    std::string DirProjekt() const;
    void SetDirProjekt(const std::string& s) { m_sDirProjekt = s; }

    std::string UserNameForDb() const;
    bool DbExists() const;
    bool LogAufDb() const;
    bool LogAufDebug() const;
    bool LogAufFile() const;
    bool LogInfo() const;

private:
    class Reader;

    void ClearUliValues();
    void ReadUliLocalValues(Reader& r);
    void ReadUliValues(Reader& r);
    std::string OwnUliFile() const;
    std::string SubFolder(const std::string& sRaw, const std::string& sDefault) const;
    bool HasLogCode(const char* sCode) const;

    std::string m_sProgramPath;

    bool m_bDbAuth = false;
    bool m_bDbAuthKombi = false;
    bool m_bAnmeldungErforderlich = false;
    TUserLoginModus m_UserLoginModus = umAuto;
    std::string m_sUliFileName;
    std::string m_sUliSectionName;
    TUserNameCalc m_UserNameCalc = ucComputerName;
    std::string m_sUserNameForDbFix;
    std::string m_sProgrammName;
    std::string m_sInternerProgName;
    TVqLogger* m_oLogger = nullptr;
    bool m_bLeseFehlerZeigen = true;
    std::string m_sLeseFehler;

    TColor m_cColorEnabled = 0;
    TColor m_cColorDisabled = 0;
    TColor m_cColorForced = 0;
    TColor m_cColorChanged = 0;
    TColor m_cColorChangedDis = 0;
    TColor m_cColorWarning1 = 0;
    TColor m_cColorWarning2 = 0;

    std::string m_sUliVersion;
    std::string m_sUser;
    int m_iUserNr = 0;
    std::string m_sPassword;
    std::string m_sAppUser;
    std::string m_sAppPassword;
    std::string m_sDirUpgrade;
    bool m_bDirUpgradeFlag = false;
    std::string m_sNameUpgrade;
    std::string m_sLogParameter;
    std::string m_sDbType;
    std::string m_sDbServer;
    std::string m_sDbTableSpace;
    std::string m_sDbDatabase;
    std::string m_sDbDatabaseFile;
    std::string m_sDbSID;
    int m_iDbPort = 0;
    bool m_bDbDirekt = false;
    std::string m_sDataDir;
    std::string m_sDbType2;
    std::string m_sDbServer2;
    std::string m_sDbTableSpace2;
    std::string m_sDbDatabase2;
    std::string m_sDbDatabaseFile2;
    std::string m_sDbSID2;
    int m_iDbPort2 = 0;
    bool m_bDbDirekt2 = false;
    std::string m_sDataDir2;
    std::string m_sRepServerTyp;
    std::string m_sRepServer;
    std::string m_sRepServer2;
    std::string m_sSoapPort;
    std::string m_sSoapUrl;
    std::string m_sSoapInterface;
    std::string m_sMasterUli;
    std::string m_sMasterUli1;
    std::string m_sLogFile;
    std::string m_sDirBase;
    std::string m_sDirTemp;
    std::string m_sDirIni;
    std::string m_sDirRepo;
    std::string m_sDirDocs;
    std::string m_sDirUser;
    std::string m_sDirVorlagen;
    std::string m_sDirProjekt;
    std::string m_sSignalProgramm;
};

}  // namespace vq
