/*
 * Tests the login component: how it reads login files beside the program, plain or enciphered,
 * follows MASTERULI chains marked by "$" or "#", turns raw folder values into folders, reads and
 * writes per-user input files, and keeps one login per owner. Each test gets a fresh temporary
 * folder, a RecordingNotifier that collects the messages the component shows, and a login owned by
 * the fixture's TComponent. The program path is "W260Client" in that folder, so the component's
 * own login file is W260Client.uli there. Helpers write login files under a [USERLOGIN] section,
 * either as plain text or through TCryIniFile.
 */
#include "cprg_UserLogin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cmod_Ini.h"
#include "cmod_VqLogger.h"
#include "cmod_string.h"
#include "recorders.h"
#include "system_info.h"
#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::readFile;
using testsupport::RecordingNotifier;
using testsupport::TempDir;

// The same path as a Windows-minded installer would write it.
std::string backslashed(const std::string& path) {
    // For example, "/tmp/a/central.uli" becomes "\tmp\a\central.uli". The tests pass such paths in
    // MASTERULI and still expect the forward-slash path back from MasterUli1, so the component
    // must accept both separators.
    return ReplaceAll(path, "/", "\\");
}

class UserLoginTest : public ::testing::Test {
protected:
    TempDir dir;
    // Collects each message the component shows; the tests count its lines and compare them.
    RecordingNotifier notes;
    TComponent owner{nullptr};
    // Created with owner as its owner and never deleted by a test itself.
    TUserLogin* login = nullptr;
    std::string program;

    void SetUp() override {
        login = new TUserLogin(&owner);
        // Has no extension; the component appends ".uli" for its login file and ".inp" for the
        // input file (see the checks on W260Client.uli and W260Client.inp).
        program = dir.path() + "W260Client";
        login->SetProgramPath(program);
    }
    // UserNameForDbSources sets a fixed computer name; clearing it here keeps that name out of
    // later tests.
    void TearDown() override { os::setComputerNameOverride(std::nullopt); }
    // A plain login file; the component reads plain files as well as enciphered ones.
    std::string uli(const std::string& name, const std::string& entries) {
        return dir.write(name, "[USERLOGIN]\r\n" + entries);
    }
    std::string encipheredUli(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string file = dir.path() + name;
        TCryIniFile ini(file, cymBlowfish, 1);
        for (const auto& [key, value] : entries) ini.WriteString("USERLOGIN", key, value);
        // The test expects an empty result, meaning no error text, before relying on the file.
        EXPECT_EQ(ini.UpdateFile(), "");
        return file;
    }
};

TEST_F(UserLoginTest, EncipheredProgramFileAloneGivesTheValues) {
    encipheredUli("W260Client.uli", {{"VERSION", "3"},
                                     {"USER", "anna"},
                                     {"USERNR", "7"},
                                     {"PASSWORD", "p\\w%EXE_PATH%"},
                                     {"DBTYPE", "MYSQL"},
                                     {"DBSERVER", "srv\\inst"},
                                     {"DBPORT", "3306"},
                                     {"DBDIREKT", "1"},
                                     {"DBSID", "abc"},
                                     {"DBDATABASEFILE", "%EXE_PATH%\\daten\\w260.db"},
                                     {"DATADIR2", "\\\\files\\out"},
                                     {"REPSERVER2", "/opt/w260/W260Repo"},
                                     {"COLORENABLED", "255"},
                                     {"DIRUPGRADEFLAG", "x"}});
    login->LiesIni();
    // File type 3 is what TCryIniFile writes, so the values below were read from an enciphered
    // file.
    EXPECT_EQ(TVqCrypt().GetFileType(program + ".uli"), 3);
    EXPECT_EQ(login->UliVersion(), "3");
    EXPECT_EQ(login->User(), "anna");
    EXPECT_EQ(login->UserNr(), 7);
    // A secret is taken exactly as written: no folder separators, no path macros.
    EXPECT_EQ(login->Password(), "p\\w%EXE_PATH%");
    EXPECT_EQ(login->DbType(), "MYSQL");
    EXPECT_EQ(login->DbServer(), "srv\\inst");
    EXPECT_EQ(login->DbPort(), 3306);
    EXPECT_TRUE(login->DbDirekt());
    EXPECT_EQ(login->DbSID(), "abc");
    // %EXE_PATH% is replaced by the program folder and the backslashes become slashes:
    // "%EXE_PATH%\daten\w260.db" gives programDir + "/daten/w260.db".
    EXPECT_EQ(login->DbDatabaseFile(), os::programDir() + "/daten/w260.db");
    // A leading double backslash stays doubled: "\\files\out" becomes "//files/out".
    EXPECT_EQ(login->DataDir2(), "//files/out");
    EXPECT_EQ(login->RepServer2(), "/opt/w260/W260Repo");
    EXPECT_EQ(login->VqmColorEnabled(), 255);
    EXPECT_EQ(login->VqmColorDisabled(), 13160660);  // not in the file: the default stays
    EXPECT_FALSE(login->DirUpgradeFlag());           // not a number
    EXPECT_EQ(login->MasterUli1(), "");
}

// The program's file decides the temporary folder, the log list and the second report-server
// path; a central file reached by "$" overrides the rest wherever it holds a value.
TEST_F(UserLoginTest, DollarChainReadsTheCentralFileOverTheProgramFile) {
    std::string central = uli("central.uli",
                              "DIRTEMP=$/central/tmp\r\nDBTYPE=ORACLE\r\nREPSERVER=central\r\n"
                              "REPSERVER2=central2\r\nUSER=\r\nDBSERVER=censrv\r\n"
                              "LOGPARAMETER=LOGAUFDB\r\nDIRUPGRADEFLAG=1\r\n");
    uli("W260Client.uli", "MASTERULI=$" + backslashed(central) +
                              "\r\nDIRTEMP=$/own/tmp\r\nREPSERVER2=own2\r\nUSER=own\r\n"
                              "DBSERVER=ownsrv\r\nDBTYPE=MYSQL\r\nLOGPARAMETER=LOGINFO\r\n");
    login->LiesIni();
    // "$" marks an absolute folder, and a trailing slash is added. The program file's value wins
    // here even though the central file also sets DIRTEMP.
    EXPECT_EQ(login->DirTemp(), "/own/tmp/");
    EXPECT_EQ(login->DbType(), "ORACLE");
    EXPECT_EQ(login->RepServer(), "central");
    EXPECT_EQ(login->RepServer2(), "own2");
    // USER= is present but empty in central.uli, and an empty value does not overwrite "own".
    EXPECT_EQ(login->User(), "own");  // present but empty in the later file
    EXPECT_EQ(login->DbServer(), "censrv");
    EXPECT_EQ(login->LogParameter(), "LOGINFO");
    EXPECT_TRUE(login->DirUpgradeFlag());  // any file may set it
    EXPECT_EQ(login->MasterUli1(), central);
    EXPECT_EQ(login->MasterUli(), central);
}

// A chain naming a device is read as an empty file with the reason told, never read without
// end.
TEST_F(UserLoginTest, ChainNamingADeviceIsToldAndReadsAsEmpty) {
    uli("W260Client.uli", "USER=own\r\nMASTERULI=$/dev/zero\r\n");
    login->LiesIni();
    EXPECT_EQ(login->User(), "own");
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_NE(notes.lines[0].find("\"/dev/zero\" ist keine gewöhnliche Datei."), std::string::npos)
        << notes.lines[0];
}

// With "#", the program file gives only USER-independent values of its own. USER stays empty
// although it says "own", while LOGPARAMETER and DIRTEMP still come from it and DBTYPE, DIRBASE
// and REPSERVER come from the central file.
TEST_F(UserLoginTest, HashChainSkipsTheProgramFileButForItsOwnValues) {
    std::string central = uli("central.uli",
                              "DBTYPE=ADOMDB\r\nLOGPARAMETER=LOGAUFDB\r\nDIRTEMP=$/c/tmp\r\n"
                              "DIRBASE=/c/base\r\nREPSERVER=cen\r\n");
    uli("W260Client.uli", "MASTERULI=#" + central +
                              "\r\nUSER=own\r\nDBTYPE=MYSQL\r\nLOGPARAMETER=LOGINFO\r\n"
                              "DIRTEMP=$/own/tmp\r\nREPSERVER=own\r\nDIRBASE=/own/base\r\n");
    login->LiesIni();
    EXPECT_EQ(login->User(), "");
    EXPECT_EQ(login->DbType(), "ADOMDB");
    EXPECT_EQ(login->LogParameter(), "LOGINFO");
    EXPECT_EQ(login->DirTemp(), "/own/tmp/");
    EXPECT_EQ(login->DirBase(), "/c/base/");
    EXPECT_EQ(login->RepServer(), "cen");
    EXPECT_EQ(login->MasterUli1(), central);
    // MasterUli1 names the followed file, while MasterUli stays empty because the program file's
    // own MASTERULI entry was skipped.
    EXPECT_EQ(login->MasterUli(), "");  // the program file's MASTERULI was not read
}

TEST_F(UserLoginTest, ChainEndsAfterFourFilesAtTheLatest) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, entries
        int userNr;
        std::string user;
        std::string masterUli1;  // file name, "" for none
    };
    // In "five by $", files 1 to 4 are read, so USERNR ends at 4 and e's USER is never seen, yet
    // MasterUli1 names e. In "loop", W260Client.uli, b, W260Client.uli and b are read in turn. A
    // missing central file is still recorded in MasterUli1, and a value with neither marker is not
    // followed at all.
    const std::vector<Case> cases = {
        {"five by $",
         {{"W260Client.uli", "USERNR=1\r\nMASTERULI=$@b"},
          {"b", "USERNR=2\r\nMASTERULI=$@c"},
          {"c", "USERNR=3\r\nMASTERULI=$@d"},
          {"d", "USERNR=4\r\nMASTERULI=$@e"},
          {"e", "USERNR=5\r\nUSER=e"}},
         4,
         "",
         "e"},
        {"loop",
         {{"W260Client.uli", "USERNR=1\r\nMASTERULI=$@b"}, {"b", "MASTERULI=$@W260Client.uli"}},
         1,
         "",
         "W260Client.uli"},
        {"missing central",
         {{"W260Client.uli", "USER=own\r\nMASTERULI=$@fehlt"}},
         0,
         "own",
         "fehlt"},
        {"neither $ nor #",
         {{"W260Client.uli", "USER=own\r\nMASTERULI=@b"}, {"b", "USER=b"}},
         0,
         "own",
         ""},
        {"no program file", {}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps one case's files out of the next case's chain.
        TempDir caseDir;
        login->SetProgramPath(caseDir.path() + "W260Client");
        for (const auto& [name, entries] : c.files)
            caseDir.write(name, "[USERLOGIN]\r\n" + ReplaceAll(entries, "@", caseDir.path()));
        login->LiesIni();
        EXPECT_EQ(login->UserNr(), c.userNr);
        EXPECT_EQ(login->User(), c.user);
        EXPECT_EQ(login->MasterUli1(), c.masterUli1.empty() ? "" : caseDir.path() + c.masterUli1);
    }
}

TEST_F(UserLoginTest, EveryReadingStartsFromClearedValuesButColoursStay) {
    std::string file = uli("W260Client.uli", "USER=anna\r\nCOLORFORCED=5\r\nDBPORT=x\r\n");
    login->LiesIni();
    EXPECT_EQ(login->User(), "anna");
    EXPECT_EQ(login->VqmColorForced(), 5);
    // DBPORT=x is not a number, so the port reads as 0.
    EXPECT_EQ(login->DbPort(), 0);
    uli("W260Client.uli", "DBTYPE=MYSQL\r\n");
    login->LiesIni();
    // The second file has no USER, and the earlier "anna" is gone. VqmColorForced keeps 5 although
    // the file no longer sets it.
    EXPECT_EQ(login->User(), "");
    EXPECT_EQ(login->VqmColorForced(), 5);

    // An explicit file name replaces the program's.
    login->SetUliFileName(uli("other.uli", "USER=bert\r\n"));
    login->LiesIni();
    EXPECT_EQ(login->User(), "bert");

    TUserLogin unowned(nullptr);
    // Without an owner the colour starts at 0, while the fixture's owned login has the values
    // checked next.
    EXPECT_EQ(unowned.VqmColorEnabled(), 0);
    EXPECT_EQ(login->VqmColorEnabled(), 16119285);
    EXPECT_EQ(login->VqmColorWarning2(), 16711680);
}

TEST_F(UserLoginTest, FoldersFollowTheirRawValues) {
    // The last argument 1 overwrites any existing value; the variable is removed again after the
    // cases.
    setenv("W260_TEST_HOME", "/home/planer", 1);
    struct Case {
        std::string dirBase, dirTemp, dirRepo;
        std::string base, temp, repo, ini;
    };
    const std::string prog = dir.path();
    // The cases are read across as base, temp and repo. Empty values give the program folder with
    // "Ausgaben/" and "Berichte/" under it. "$" alone gives an empty base. "$" before a folder
    // makes it absolute, and a relative one such as "Rep\Sub" lies under the base. An unset %VAR%
    // expands to nothing: as temp with "$" it gives "", and as repo it falls back to
    // "/b/Berichte/". DirIni always follows the base.
    const std::vector<Case> cases = {
        {"", "", "", prog, prog + "Ausgaben/", prog + "Berichte/", prog},
        {"$", "", "", "", "Ausgaben/", "Berichte/", ""},
        {"/base", "$/abs/out", "Rep\\Sub", "/base/", "/abs/out/", "/base/Rep/Sub/", "/base/"},
        {"%W260_TEST_HOME%\\w260", "%W260_TEST_HOME%\\tmp", "$%W260_TEST_HOME",
         "/home/planer/w260/", "/home/planer/tmp/", "/home/planer/", "/home/planer/w260/"},
        {"/b/", "$%W260_UNSET_VAR%", "%W260_UNSET_VAR%", "/b/", "", "/b/Berichte/", "/b/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirBase + " | " + c.dirTemp + " | " + c.dirRepo);
        login->SetDirBase(c.dirBase);
        login->SetDirTemp(c.dirTemp);
        login->SetDirRepo(c.dirRepo);
        EXPECT_EQ(login->DirBase(), c.base);
        EXPECT_EQ(login->DirTemp(), c.temp);
        EXPECT_EQ(login->DirRepo(), c.repo);
        EXPECT_EQ(login->DirIni(), c.ini);
    }
    unsetenv("W260_TEST_HOME");
    login->SetDirBase("/b");
    EXPECT_EQ(login->DirDocs(), "/b/Dokumente/");
    EXPECT_EQ(login->DirUser(), "/b/User/");
    EXPECT_EQ(login->DirVorlagen(), "/b/Vorlagen/");
    // DirProjekt gives the same folder as DirVorlagen.
    EXPECT_EQ(login->DirProjekt(), "/b/Vorlagen/");

    login->SetMasterUli("zentral.uli");
    // A relative name is taken inside the program folder. In the next case the leading blank is
    // dropped and "$" makes the path absolute.
    EXPECT_EQ(login->MasterUli(), prog + "zentral.uli");
    login->SetMasterUli(" $/etc/w260/zentral.uli");
    EXPECT_EQ(login->MasterUli(), "/etc/w260/zentral.uli");
}

TEST_F(UserLoginTest, UserNameForDbSources) {
    os::setComputerNameOverride("PLANER01");
    // With no source set, the computer name is used.
    EXPECT_EQ(login->UserNameForDb(), "PLANER01");  // the default source
    login->SetUserNameCalc(ucWinUserName);
    EXPECT_EQ(login->UserNameForDb(), os::userName());
    login->SetUserNameCalc(ucFixNameFromHere);
    // ucFixNameFromHere gives the fixed name, which is empty until SetUserNameForDbFix.
    EXPECT_EQ(login->UserNameForDb(), "");
    login->SetUserNameForDbFix("MM");
    EXPECT_EQ(login->UserNameForDb(), "MM");
}

TEST_F(UserLoginTest, LogSwitchesAndDbExists) {
    // Entries are split at ";", trimmed and matched without regard to case. Each call replaces all
    // switches, as the next call shows by turning LogAufDb off.
    login->SetLogParameter(" logaufdb ; LogInfo ");
    EXPECT_TRUE(login->LogAufDb());
    EXPECT_FALSE(login->LogAufDebug());
    EXPECT_FALSE(login->LogAufFile());
    EXPECT_TRUE(login->LogInfo());
    login->SetLogParameter("LOGAUFDEBUG;LOGAUFFILE");
    EXPECT_FALSE(login->LogAufDb());
    EXPECT_TRUE(login->LogAufDebug());
    EXPECT_TRUE(login->LogAufFile());

    std::string db = dir.write("w260.db", "x");
    login->SetDbType(" adomdb ");
    login->SetDbDatabaseFile(db);
    // For ADOMDB the database file exists, yet DbExists also needs the program's login file, which
    // is written on the next line.
    EXPECT_FALSE(login->DbExists());  // no login file beside the program
    uli("W260Client.uli", "");
    EXPECT_TRUE(login->DbExists());
    login->SetDbDatabaseFile(dir.path() + "fehlt.db");
    EXPECT_FALSE(login->DbExists());
    login->SetDbType("MYSQL");
    // For MYSQL a database name of blanks counts as none.
    login->SetDbDatabase("  ");
    EXPECT_FALSE(login->DbExists());
    login->SetDbDatabase("w260");
    EXPECT_TRUE(login->DbExists());
}

TEST_F(UserLoginTest, InputFileValuesAreWrittenBesideUnrelatedContent) {
    std::filesystem::create_directory(dir.path() + "tmp");
    login->SetDirTemp("$" + dir.path() + "tmp");
    std::string file = login->GetDirIniInpFile("");
    EXPECT_EQ(file, dir.path() + "tmp/W260Client.inp");
    EXPECT_EQ(login->GetDirIniInpFile("Baum"), dir.path() + "tmp/Baum.inp");
    // This file already holds a comment line, an unrelated section and LEFT in another spelling.
    // The writes below must keep all of it.
    dir.write("tmp/W260Client.inp", "; Notiz\n[Fremd]\nA=1\n[Form]\nLEFT=5\nTop=abc\n");

    DateParts p{2024, 1, 31, 14, 30, 5, 0};
    TDateTime when = 0;
    ASSERT_TRUE(TryEncodeDateTime(p, when));
    EXPECT_EQ(login->PutInpValueI("form", "Left", 7), 7);
    EXPECT_EQ(login->PutInpValueS("Form", "Name", "Grün"), "Grün");
    EXPECT_EQ(login->PutInpValueD("Form", "Stand", when), when);
    EXPECT_TRUE(login->PutInpValueB("Form", "Aktiv", true));
    EXPECT_EQ(login->PutInpValueR("Form", "Faktor", 1.5), 1.5);
    login->PutInpValueD("Form", "Leer", 0);
    // Section and key are matched without regard to case, so "form"/"Left" updates LEFT in place
    // and keeps its spelling. New keys are appended to [Form], lines end in CRLF, a date is
    // written as yyyymmddhhnnss, and date 0 is written empty.
    EXPECT_EQ(readFile(file),
              "; Notiz\r\n[Fremd]\r\nA=1\r\n[Form]\r\nLEFT=7\r\nTop=abc\r\nName=Grün\r\n"
              "Stand=20240131143005\r\nAktiv=1\r\nFaktor=1.5\r\nLeer=\r\n");

    EXPECT_EQ(login->GetInpValueI("FORM", "left", 0), 7);
    // "abc" is not a number, so the default 3 comes back.
    EXPECT_EQ(login->GetInpValueI("Form", "Top", 3), 3);  // not a number
    EXPECT_EQ(login->GetInpValueS("form", "NAME", ""), "Grün");
    EXPECT_DOUBLE_EQ(login->GetInpValueD("Form", "Stand", 0), when);
    // The empty "Leer" entry reads as the default date, 2.0.
    EXPECT_EQ(login->GetInpValueD("Form", "Leer", 2.0), 2.0);
    EXPECT_TRUE(login->GetInpValueB("Form", "Aktiv", false));
    // The value "1" written by hand reads as true.
    EXPECT_TRUE(login->GetInpValueB("Fremd", "A", false));
    EXPECT_EQ(login->GetInpValueR("Form", "Faktor", 0), 1.5);
    EXPECT_EQ(login->GetInpValueR("Form", "Top", 9.5), 9.5);
    EXPECT_EQ(login->GetInpValueS("Form", "Fehlt", "def"), "def");

    // Another name's file: missing means the default, and reading creates nothing.
    EXPECT_EQ(login->GetInpValueI("Form", "Left", 42, "Baum"), 42);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "tmp/Baum.inp"));
    login->PutInpValueB("Baum", "Offen", false, "Baum");
    EXPECT_EQ(readFile(dir.path() + "tmp/Baum.inp"), "[Baum]\r\nOffen=0\r\n");
}

TEST_F(UserLoginTest, CentralValuesFollowTheProgramFilesMasterUli) {
    std::string central = encipheredUli("central.uli", {{"DBTYPE", "MYSQL"}});
    std::string mid = uli("mid.uli", "MASTERULI=$" + central + "\r\n");
    std::string own = uli("W260Client.uli", "MASTERULI=$" + backslashed(central) + "\r\n");
    std::string ownText = readFile(own);

    // The read follows the program file's "$" entry (with backslashes) into the enciphered central
    // file.
    EXPECT_EQ(login->GetUliValueS("USERLOGIN", "DBTYPE", "-"), "MYSQL");
    EXPECT_EQ(login->PutUliValueS("RPC", "Port", "8080"), "8080");
    // The write goes to the central file and leaves the program file unchanged byte for byte.
    EXPECT_EQ(readFile(own), ownText);
    EXPECT_EQ(TVqCrypt().GetFileType(central), 3);
    // The central file stays enciphered, and the written key is found under another case of
    // section and key.
    EXPECT_EQ(TCryIniFile(central, cymBlowfish, 1).ReadString("rpc", "PORT", ""), "8080");
    EXPECT_EQ(login->GetUliValueS("RPC", "Port", "-"), "8080");

    // "#" is followed by the writer (then "$"), not by the reader.
    uli("W260Client.uli", "MASTERULI=#" + mid + "\r\n[RPC]\r\nPort=own\r\n");
    login->PutUliValueS("RPC", "Host", "h");
    // With "#" the writer follows mid.uli and then its "$" into central.uli. The reader stays in
    // the program file and finds "own".
    EXPECT_EQ(TCryIniFile(central, cymBlowfish, 1).ReadString("RPC", "Host", ""), "h");
    EXPECT_EQ(login->GetUliValueS("RPC", "Port", "-"), "own");

    std::filesystem::remove(own);
    // Without the program file, reading gives the default and writing creates nothing, so
    // central.uli keeps "h".
    EXPECT_EQ(login->GetUliValueS("USERLOGIN", "DBTYPE", "-"), "-");
    login->PutUliValueS("RPC", "Host", "neu");
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_EQ(TCryIniFile(central, cymBlowfish, 1).ReadString("RPC", "Host", ""), "h");
}

// Counts its own end, so that the test sees a replaced component freed.
struct CountedLogin : TUserLogin {
    CountedLogin(TComponent* owner, int& freed) : TUserLogin(owner), freed(freed) {}
    // Counts each destruction of a login, so the test can see that replaced ones are freed.
    ~CountedLogin() override { ++freed; }
    int& freed;
};

TEST_F(UserLoginTest, OnlyOneLoginComponentPerOwner) {
    int freed = 0;
    auto* module = new TComponent(nullptr);
    auto* other = new TComponent(module);
    auto* first = new CountedLogin(module, freed);
    EXPECT_TRUE(notes.lines.empty());
    // A second login for the same owner shows one error and takes the place of the first. The
    // first leaves the owner, and the other component keeps its position.
    auto* second = new CountedLogin(module, freed);
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_EQ(notes.lines[0],
              "E||Sorry, but only one component of this type allowed.\r"
              "Previous components of this type will be deleted.");
    ASSERT_EQ(module->ComponentCount(), 2);
    EXPECT_EQ(module->Components(0), other);
    EXPECT_EQ(module->Components(1), second);
    EXPECT_NE(first->Owner(), module);

    new CountedLogin(module, freed);
    EXPECT_EQ(notes.lines.size(), 2u);
    EXPECT_EQ(module->ComponentCount(), 2);
    delete module;
    // Three logins were made for module. Two were replaced and the last is freed with module; the
    // count of 3 shows the replaced ones were freed too.
    EXPECT_EQ(freed, 3);  // the replaced ones are not leaked
}

TEST_F(UserLoginTest, LoadedReadsTheLoginFileOnlyInAutoModeAtRunTime) {
    uli("W260Client.uli", "USER=anna\r\n");
    login->SetUserLoginModus(umManual);
    owner.LoadedAll();
    // In manual mode, loading reads nothing.
    EXPECT_EQ(login->User(), "");
    login->SetUserLoginModus(umAuto);
    login->SetDesigning(true);
    owner.LoadedAll();
    // In auto mode, nothing is read while designing; only at run time does "anna" appear.
    EXPECT_EQ(login->User(), "");
    login->SetDesigning(false);
    owner.LoadedAll();
    EXPECT_EQ(login->User(), "anna");
}

struct CollectingLogger : TVqLogger {
    std::vector<std::string> errors;
    void LogError(const std::string& sText, bool bUeberall) override {
        // Marks whether the error was to be logged everywhere, so the test can check the flag
        // passed.
        errors.push_back(sText + (bUeberall ? "|everywhere" : "|here"));
    }
};

TEST_F(UserLoginTest, LogErrorGoesToTheLoggerElseIntoAWarningBox) {
    login->LogError("Fehler$$Text");
    // Without a logger, the text is shown as a warning exactly as given, "$$" included.
    EXPECT_EQ(notes.lines, (std::vector<std::string>{"W||Fehler$$Text"}));
    CollectingLogger logger;
    login->SetLogger(&logger);
    login->LogError("zwei");
    // With a logger, the error is logged only here and no further message is shown.
    EXPECT_EQ(logger.errors, (std::vector<std::string>{"zwei|here"}));
    EXPECT_EQ(notes.lines.size(), 1u);
}

}  // namespace
}  // namespace vq
