#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "TIniFile.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "cprg_UserLogin.h"
#include "cmod_fil.h"
#include "db_fixture.h"
#include "db_scripts.h"
#include "run_program.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::runProgram;
using testsupport::TempDir;

testsupport::ProgramResult vqinst(const std::vector<std::string>& args,
                                  const std::string& windir = "", const std::string& in = "") {
    std::vector<std::pair<std::string, std::string>> env;
    if (!windir.empty()) env.emplace_back("WINDIR", windir);
    return runProgram(VQINST_PATH, args, env, in);
}

std::string plainText(const std::string& file) {
    std::string text;
    TVqCrypt().GetFileText(file, text);
    return text;
}

TEST(VqInst, CryPatchWritesRemovesAndReadsBackThroughTheLogin) {
    TempDir tmp;
    const std::string uli = tmp.path() + "conf/W260Client.uli";
    ASSERT_EQ(vqinst({"  crypatch ", uli, "USERLOGIN", "DBDATABASEFILE", "/srv/w260/Planung`neu.db"})
                  .exitCode,
              0);
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "DBTYPE", "ADOMDB"}).exitCode, 0);
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", "geheim 1\n").exitCode, 0);
    EXPECT_EQ(TVqCrypt().GetFileType(uli), 3);
    EXPECT_EQ(plainText(uli),
              "[USERLOGIN]\r\nDBDATABASEFILE=/srv/w260/Planung neu.db\r\nDBTYPE=ADOMDB\r\n"
              "PASSWORD=geheim 1\r\n");
    struct stat st{};
    ASSERT_EQ(stat(uli.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TComponent owner(nullptr);
    auto* login = new TUserLogin(&owner);
    login->SetUliFileName(uli);
    login->LiesIni();
    EXPECT_EQ(login->DbType(), "ADOMDB");
    EXPECT_EQ(login->DbDatabaseFile(), "/srv/w260/Planung neu.db");
    EXPECT_EQ(login->Password(), "geheim 1");

    // Without a value the key goes.
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD"}).exitCode, 0);
    EXPECT_EQ(plainText(uli).find("PASSWORD"), std::string::npos);
    // Missing arguments and unknown words do nothing.
    EXPECT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN"}).exitCode, 0);
    EXPECT_EQ(vqinst({"PATCHEN", uli}).exitCode, 0);
    EXPECT_EQ(vqinst({}).exitCode, 0);
}

// A value from standard input is refused, and the file left as it is, where it came out empty
// (an empty password file, a pipe whose writer failed: stored, it would clear the password
// without a word) or where the file cannot hold it as typed (a NUL byte or a CR inside would cut
// it, blanks at its edges are dropped by every reader, a character outside Windows-1252 would
// come back as "?"). An empty value stays possible as a written argument.
TEST(VqInst, AValueFromStandardInputThatIsEmptyOrCannotBeStoredAsTypedIsRefused) {
    TempDir tmp;
    const std::string uli = tmp.path() + "W260Client.uli";
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", "geheim\n").exitCode, 0);
    const std::string before = testsupport::readFile(uli);
    struct Case {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"nothing", "", "kein Wert für \"PASSWORD\""},
        {"empty line", "\nzweite Zeile\n", "kein Wert für \"PASSWORD\""},
        {"CR LF", "\r\n", "kein Wert für \"PASSWORD\""},
        {"blanks", " \t \n", "kein Wert für \"PASSWORD\""},
        {"no end", std::string(65537, 'x'), "länger als 65536 Byte"},
        {"NUL", std::string("ab\0cd\n", 6), "NUL-Byte"},
        {"NUL at the end", std::string("geheim\0\r\n", 9), "NUL-Byte"},
        {"leading blank", " geheim\n", "beginnt oder endet mit einem Leer"},
        {"trailing blank", "geheim \r\n", "beginnt oder endet mit einem Leer"},
        {"trailing tab", "geheim\t\n", "beginnt oder endet mit einem Leer"},
        {"grave accents between blanks", " `` \n", "beginnt oder endet mit einem Leer"},
        {"CR inside", "ab\rcd\n", "Zeilenumbruch (CR)"},
        {"CR without LF", "geheim\r", "Zeilenumbruch (CR)"},
        {"outside Windows-1252", "Zażółć\n", "Windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", c.input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find("\"" + uli + "\" bleibt unverändert"), std::string::npos)
            << r.stderrText;
        EXPECT_EQ(testsupport::readFile(uli), before);
    }
    // The last line needs no line end.
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", "neu").exitCode, 0);
    EXPECT_EQ(plainText(uli), "[USERLOGIN]\r\nPASSWORD=neu\r\n");
    // Written as an argument, the empty value removes the key, as one left out does.
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", ""}).exitCode, 0);
    EXPECT_EQ(plainText(uli), "");
}

unsigned fileMode(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The password as the client's login component reads it back.
std::string loginPassword(const std::string& uli) {
    TComponent owner(nullptr);
    auto* login = new TUserLogin(&owner);
    login->SetUliFileName(uli);
    login->LiesIni();
    return login->Password();
}

// A value from standard input is stored as typed, only its line end taken off: the grave accent
// and the trimming belong to written arguments.
TEST(VqInst, AValueFromStandardInputIsStoredAsTyped) {
    TempDir tmp;
    const std::string uli = tmp.path() + "W260Client.uli";
    struct Case {
        const char* name;
        std::string input, stored;
    } cases[] = {
        {"grave accents", "`ab`cd`\n", "`ab`cd`"},
        {"blank and tab inside", "geheim 1\t2\n", "geheim 1\t2"},
        {"CR LF", "geheim\r\n", "geheim"},
        {"first line only", "erste\r\nzweite\n", "erste"},
        {"no line end", "ohne", "ohne"},
        {"Windows-1252 characters", "Paßwört€\n", "Paßwört€"},
        {"Windows-1252 bytes", "Pa\xDFw\xF6rt\n", "Paßwört"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", c.input);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(loginPassword(uli), c.stored);
        EXPECT_EQ(plainText(uli), "[USERLOGIN]\r\nPASSWORD=" + c.stored + "\r\n");
    }
}

// A file given by mistake (the planning database, a program) is no INI file: replacing it by a
// login file would destroy it. It is refused in every form of the call and stays as it was.
TEST(VqInst, AFileThatIsNoIniFileIsRefusedAndStaysAsItWas) {
    TempDir tmp;
    testsupport::DbFixture db;
    db.exec(w260db::kSchemaScript);
    db.exec(
        "INSERT INTO syi_systemini (SYI_ID, SYI_Code, SYI_Value) VALUES (4711, 'VQINST', "
        "'bleibt')");
    std::string randomBytes(4096, '\0');
    std::mt19937 rng(4711);
    for (char& c : randomBytes) c = static_cast<char>(rng() & 0xFF);
    const std::string program = testsupport::readFile(VQINST_PATH);
    ASSERT_FALSE(program.empty());
    struct Case {
        const char* name;
        std::string file, message;
    } cases[] = {
        {"planning database", db.file, "Null- oder Steuerbytes"},
        {"program", tmp.write("VqInst", program), "Null- oder Steuerbytes"},
        {"random bytes", tmp.write("zufall.uli", randomBytes), "Null- oder Steuerbytes"},
        {"text with NUL bytes",
         tmp.write("nul.uli", std::string("[USERLOGIN]\r\nDBTYPE=ADOMDB\0\0\r\n", 29)),
         "Null- oder Steuerbytes"},
        {"text without INI lines",
         tmp.write("liesmich.txt", "[USERLOGIN]\nDBTYPE=ADOMDB\nDies ist keine INI-Zeile.\n"),
         "Zeile 3 ist weder ein Abschnitt"},
    };
    ASSERT_EQ(testsupport::readFile(db.file).compare(0, 16, std::string("SQLite format 3\0", 16)),
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(c.file.c_str(), 0644), 0);
        const std::string before = testsupport::readFile(c.file);
        for (const auto& [args, input] :
             std::vector<std::pair<std::vector<std::string>, std::string>>{
                 {{"CRYPATCH", c.file, "USERLOGIN", "PASSWORD", "-"}, "geheim\n"},
                 {{"CRYPATCH", c.file, "USERLOGIN", "DBTYPE", "ADOMDB"}, ""},
                 {{"CRYPATCH", c.file, "USERLOGIN", "DBTYPE"}, ""},
                 {{"CENTRALULI", c.file, tmp.path() + "produkte/"}, ""}}) {
            SCOPED_TRACE(args.front() + " " + args.back());
            const auto r = vqinst(args, "", input);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.stderrText.find("weder eine verschlüsselte INI-Datei noch ein INI-Text"),
                      std::string::npos)
                << r.stderrText;
            EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
            EXPECT_NE(r.stderrText.find("bleibt unverändert"), std::string::npos) << r.stderrText;
            EXPECT_EQ(testsupport::readFile(c.file), before);
            EXPECT_EQ(fileMode(c.file), 0644u);
        }
    }
    EXPECT_FALSE(FileExists(tmp.path() + "produkte/Qel_Desk.uli"));
    EXPECT_EQ(db.scalar("SELECT SYI_Value FROM syi_systemini WHERE SYI_ID = 4711"), "bleibt");
}

// A plain INI text, in any form the readers take, is taken over and written back enciphered.
TEST(VqInst, APlainIniTextIsTakenOverEnciphered) {
    TempDir tmp;
    // Latin-1 bytes widened to UTF-16 LE, behind its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[USERLOGIN]\r\nDBTYPE=ADOMDB\r\nDBDATABASEFILE=/srv/Stra\xDF"
                              "e.db\r\n"))
        utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string text, dbType, dbFile;
    } cases[] = {
        {"UTF-8 with comments",
         "\xEF\xBB\xBF; Anmeldung\r\n[USERLOGIN]\r\n  DBTYPE = ADOMDB\r\n\r\n# Datei\r\n"
         "DBDATABASEFILE=/srv/Straße.db\r\n\t\r\n",
         "ADOMDB", "/srv/Straße.db"},
        {"Windows-1252",
         "[USERLOGIN]\nDBTYPE=ADOMDB\nDBDATABASEFILE=/srv/Stra\xDF"
         "e.db",
         "ADOMDB", "/srv/Straße.db"},
        {"UTF-16", utf16, "ADOMDB", "/srv/Straße.db"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uli = tmp.write("W260Client.uli", c.text);
        const auto r = vqinst({"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "-"}, "", "geheim\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(TVqCrypt().GetFileType(uli), 3);
        TComponent owner(nullptr);
        auto* login = new TUserLogin(&owner);
        login->SetUliFileName(uli);
        login->LiesIni();
        EXPECT_EQ(login->DbType(), c.dbType);
        EXPECT_EQ(login->DbDatabaseFile(), c.dbFile);
        EXPECT_EQ(login->Password(), "geheim");
    }
}

TEST(VqInst, FileErrorsEndWithAMessageAndExitCode) {
    TempDir tmp;
    // A folder that cannot be made: its parent is a file.
    auto r = vqinst({"CRYPATCH", tmp.write("datei", "x") + "/a.uli", "S", "K", "V"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("VqInst:"), std::string::npos);
    // A crypt file that cannot be read is not overwritten.
    const std::string bad = tmp.write("bad.uli", std::string("VQCRYPT\0\7\0abcdCRC!", 18));
    r = vqinst({"CRYPATCH", bad, "S", "K", "V"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(testsupport::readFile(bad), std::string("VQCRYPT\0\7\0abcdCRC!", 18));
}

TEST(VqInst, RegIniAddsAndReregisters) {
    TempDir tmp;
    ASSERT_EQ(vqinst({"REGINI", "w260client", "/opt/w260/W260Client"}, tmp.path()).exitCode, 0);
    ASSERT_EQ(vqinst({"REGINI", "W260Repo", "/opt/w260/W260Repo"}, tmp.path()).exitCode, 0);
    ASSERT_EQ(vqinst({"regini", " w260repo ", "/usr/local/W260Repo"}, tmp.path()).exitCode, 0);
    TIniFile ini(tmp.path() + "vqwin.ini");
    EXPECT_EQ(ini.ReadInteger("PROG", "ANZAHL", 0), 2);
    EXPECT_EQ(ini.ReadString("PROG", "PROG1", ""), "W260CLIENT");
    EXPECT_EQ(ini.ReadString("PROG", "PROG2", ""), "W260REPO");
    EXPECT_EQ(ini.ReadString("W260REPO", "Path", ""), "/usr/local/W260Repo");
    EXPECT_EQ(ini.ReadString("W260CLIENT", "Path", ""), "/opt/w260/W260Client");
}

TEST(VqInst, CentralUliTwiceGivesTheSameFilesAndTheChainReads) {
    TempDir tmp;
    const std::string central = tmp.path() + "zentral/central.uli";
    const std::string folder = tmp.path() + "produkte/";
    const char* products[] = {"Qel_Desk.uli", "Qel_Team.uli", "Qel_Calc.uli", "QelGate.uli",
                              "QelPlan.uli"};
    ASSERT_EQ(vqinst({"CENTRALULI", central, folder}).exitCode, 0);
    std::vector<std::string> first;
    for (const char* p : products) first.push_back(plainText(folder + p));
    first.push_back(plainText(central));
    ASSERT_EQ(vqinst({"CENTRALULI", central, folder}).exitCode, 0);
    std::vector<std::string> second;
    for (const char* p : products) second.push_back(plainText(folder + p));
    second.push_back(plainText(central));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], "[USERLOGIN]\r\nMASTERULI=$" + central + "\r\n");
    EXPECT_EQ(first.back(), "[USERLOGIN]\r\nDBDATABASEFILE=QEL.MDB\r\nDBTYPE=ADOMDB\r\n");

    for (const char* p : products) {
        TComponent owner(nullptr);
        auto* login = new TUserLogin(&owner);
        login->SetUliFileName(folder + p);
        login->LiesIni();
        EXPECT_EQ(login->DbType(), "ADOMDB") << p;
        EXPECT_NE(login->DbDatabaseFile().find("QEL.MDB"), std::string::npos) << p;
    }
    // Without a trailing "/" the folder's last name becomes a prefix, as the tool always did.
    ASSERT_EQ(vqinst({"CENTRALULI", central, tmp.path() + "produkte"}).exitCode, 0);
    EXPECT_EQ(TVqCrypt().GetFileType(tmp.path() + "produkteQel_Desk.uli"), 3);
}

// A file the tool cannot truly read is left as it is, with a message and exit code 1: writing it
// back would keep only the new value (the password and database settings would be lost).
TEST(VqInst, FilesItCannotTrulyReadStayAsTheyAre) {
    TempDir tmp;
    const std::string otherKeys =
        tmp.write("fremd.keys", "KEY1=" + std::string(80, 'q') + "\nKEY2=" + std::string(80, 'r') + "\n");
    const std::string foreign = tmp.path() + "fremd.uli";
    {
        testsupport::ScopedEnv env("W260_KEY_FILE", otherKeys.c_str());
        TCryIniFile ini(foreign, cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "PASSWORD", "geheim");
        ini.WriteString("USERLOGIN", "DBSERVER", "db01");
    }
    struct Case {
        std::string file, message;
    } cases[] = {
        {foreign, "anderen Schlüssel"},
        {tmp.write("v1.uli", std::string("VQCRYPT\0\2\0abcdefghCRC!", 22)), "Version 1"},
        {"/dev/zero", "keine gewöhnliche Datei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = c.file == "/dev/zero" ? "" : testsupport::readFile(c.file);
        auto r = vqinst({"CRYPATCH", c.file, "USERLOGIN", "DBTYPE", "ADOMDB"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        if (c.file != "/dev/zero") {
            EXPECT_EQ(testsupport::readFile(c.file), before);
        }
    }
}

TEST(VqInst, KeyFileNamedButUnusableIsAnError) {
    TempDir tmp;
    const std::string uli = tmp.path() + "W260Client.uli";
    for (const std::string& keys :
         {tmp.path() + "fehlt.keys", tmp.write("kurz.keys", "KEY1=abc\nKEY2=def\n")}) {
        SCOPED_TRACE(keys);
        auto r = runProgram(VQINST_PATH, {"CRYPATCH", uli, "USERLOGIN", "PASSWORD", "geheim"},
                            {{"W260_KEY_FILE", keys}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find("W260_KEY_FILE"), std::string::npos) << r.stderrText;
        EXPECT_FALSE(FileExists(uli));
    }
}

// A line break inside an argument ends it, so that no argument adds keys or sections.
TEST(VqInst, LineBreaksInArgumentsCannotAddKeys) {
    TempDir tmp;
    const std::string uli = tmp.path() + "W260Client.uli";
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN", "DBTYPE", "ADOMDB\nPASSWORD=fremd"}).exitCode, 0);
    ASSERT_EQ(vqinst({"CRYPATCH", uli, "USERLOGIN\r\n[ADMIN]", "USER", "anna\rDBSERVER=x"}).exitCode,
              0);
    EXPECT_EQ(plainText(uli), "[USERLOGIN]\r\nDBTYPE=ADOMDB\r\nUSER=anna\r\n");
}

TEST(VqInst, RegIniRefusesAnImpossibleProgramCount) {
    TempDir tmp;
    struct Case {
        std::string count, message;
    } cases[] = {
        {"2147483647", "ANZAHL=2147483647"},
        {"-3", "ANZAHL=-3"},
        {"1000", "mehr als 1000"},  // full: a new name does not fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string ini = tmp.write("vqwin.ini", "[PROG]\r\nANZAHL=" + c.count + "\r\n");
        auto r = vqinst({"REGINI", "W260Repo", "/opt/w260/W260Repo"}, tmp.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_EQ(testsupport::readFile(ini), "[PROG]\r\nANZAHL=" + c.count + "\r\n");
    }
}

}  // namespace
}  // namespace vq
