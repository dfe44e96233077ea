#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <thread>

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

// Every file in a folder, but for the ones named: what a write left behind.
std::vector<std::string> filesBesides(const std::string& folder,
                                      const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

// A file system of its own, small and filled up; empty where this machine lets no test mount
// one.
class FullDisk {
public:
    explicit FullDisk(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullDisk() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Takes the last free byte.
    void fill() {
        const int fd = ::open((m_folder + "/füller").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// vqwin.ini with a few programs, padded by a comment to just below a page of 4096 bytes, so
// that one more program needs a new page of the disk.
std::string registry() {
    std::string text = "[PROG]\r\nANZAHL=2\r\nPROG1=W260CLIENT\r\nPROG2=W260REPO\r\n\r\n"
                       "[W260CLIENT]\r\nPath=/opt/w260/W260Client\r\n\r\n"
                       "[W260REPO]\r\nPath=/opt/w260/W260Repo\r\n";
    text += "; " + std::string(4090 - text.size() - 4, '-') + "\r\n";
    return text;
}

// A login file, likewise just below the end of a page.
std::string loginFile(const std::string& folder) {
    TCryIniFile ini(folder + "muster.uli", cymBlowfish, 1);
    ini.SetDoNotUpdateFile(true);
    ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
    std::string bytes;
    for (int i = 0; bytes.size() % 4096 < 3800; ++i) {
        ini.WriteString("USERLOGIN", "NOTIZ" + std::to_string(i), "n");
        EXPECT_EQ(ini.FileData(bytes), "");
    }
    return bytes;
}

// A run that finds no room for the new file (a full disk, the process's file-size limit) ends
// with the reason and leaves the old file byte for byte and no temporary file; so it does for a
// file with a second hard link, which is written in place.
TEST(VqInst, AFullDiskOrASizeLimitLeavesTheOldFileWhole) {
    TempDir tmp;
    FullDisk disk(tmp.path() + "klein");
    struct Command {
        const char* name;
        std::string file;
        std::string content;
        std::vector<std::string> args;
    };
    const auto commands = [&](const std::string& folder) {
        return std::vector<Command>{
            {"REGINI", "vqwin.ini", registry(), {"REGINI", "W260Neu", "/opt/w260/W260Neu"}},
            {"CRYPATCH", "W260Client.uli", loginFile(tmp.path()),
             {"CRYPATCH", folder + "W260Client.uli", "USERLOGIN", "DBSERVER", std::string(400, 's')}}};
    };
    struct Limit {
        const char* name;
        std::string folder;
        bool full;
    };
    std::vector<Limit> limits{{"size limit", tmp.path() + "gross/", false}};
    if (disk.mounted())
        limits.push_back({"full disk", tmp.path() + "klein/", true});
    else
        std::cerr << "No file system of its own can be mounted here: only the size limit is tried.\n";
    for (const Limit& limit : limits) {
        for (const bool hardLink : {false, true}) {
            for (const Command& c : commands(limit.folder)) {
                SCOPED_TRACE(std::string(limit.name) + ", " + c.name + (hardLink ? ", hard link" : ""));
                std::filesystem::create_directories(limit.folder);
                for (const auto& e : std::filesystem::directory_iterator(limit.folder))
                    std::filesystem::remove(e.path());
                const std::string file = limit.folder + c.file;
                { std::ofstream(file, std::ios::binary) << c.content; }
                std::vector<std::string> known{c.file};
                if (hardLink) {
                    ASSERT_EQ(::link(file.c_str(), (limit.folder + "zweiter.ini").c_str()), 0);
                    known.push_back("zweiter.ini");
                }
                std::vector<std::string> args = c.args;
                std::string program = VQINST_PATH;
                if (limit.full) {
                    disk.fill();
                    known.push_back("füller");
                } else {
                    args.insert(args.begin(), {"--fsize=" + std::to_string(c.content.size() + 8),
                                               VQINST_PATH});
                    program = "/usr/bin/prlimit";
                }
                const auto r = runProgram(program, args, {{"WINDIR", limit.folder}});
                EXPECT_EQ(r.exitCode, 1) << r.stderrText;
                EXPECT_NE(r.stderrText.find(limit.full ? "kein Platz mehr" : "Grenze für die Größe"),
                          std::string::npos)
                    << r.stderrText;
                EXPECT_NE(r.stderrText.find("bleibt, wie sie war"), std::string::npos) << r.stderrText;
                EXPECT_EQ(testsupport::readFile(file), c.content);
                EXPECT_EQ(filesBesides(limit.folder, known), std::vector<std::string>{});
            }
        }
    }
}

// vqwin.ini that is no INI text (the planning database given as the Windows folder's file, or
// a link to it) is refused and stays as it was; the registration is one change, so a refused
// or failed one leaves no count without its program.
TEST(VqInst, RegIniRefusesAFileThatIsNoIniText) {
    TempDir tmp;
    testsupport::DbFixture db;
    db.exec(w260db::kSchemaScript);
    const std::string database = testsupport::readFile(db.file);
    const std::string copy = tmp.path() + "kopie/";
    const std::string linked = tmp.path() + "link/";
    tmp.write("kopie/vqwin.ini", database);
    std::filesystem::create_directories(linked);
    std::filesystem::create_symlink(db.file, linked + "vqwin.ini");
    for (const std::string& windir : {copy, linked}) {
        SCOPED_TRACE(windir);
        const auto r = vqinst({"REGINI", "W260Repo", "/opt/w260/W260Repo"}, windir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find("kein INI-Text"), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find("Null- oder Steuerbytes"), std::string::npos) << r.stderrText;
        EXPECT_EQ(testsupport::readFile(windir + "vqwin.ini"), database);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(linked + "vqwin.ini"));
    EXPECT_EQ(testsupport::readFile(db.file), database);
}

// Runs on one file at the same moment (an installer writing several keys in parallel, two
// administrators) take turns: no value another run wrote is lost.
TEST(VqInst, RunsAtTheSameMomentLoseNoValue) {
    TempDir tmp;
    constexpr int kPairs = 20;
    std::vector<std::thread> runs;
    std::vector<int> exitCodes(2 * kPairs + 8, -2);
    for (int p = 0; p < kPairs; ++p)
        for (int side = 0; side < 2; ++side)
            runs.emplace_back([&, p, side] {
                exitCodes[2 * p + side] =
                    vqinst({"CRYPATCH", tmp.path() + "paar" + std::to_string(p) + ".uli",
                            "USERLOGIN", side == 0 ? "DBSERVER" : "DBUSER",
                            "wert" + std::to_string(p)})
                        .exitCode;
            });
    for (int i = 0; i < 8; ++i)
        runs.emplace_back([&, i] {
            exitCodes[2 * kPairs + i] =
                vqinst({"REGINI", "PROGRAMM" + std::to_string(i), "/opt/p" + std::to_string(i)},
                       tmp.path())
                    .exitCode;
        });
    for (auto& t : runs) t.join();
    EXPECT_EQ(exitCodes, std::vector<int>(exitCodes.size(), 0));
    for (int p = 0; p < kPairs; ++p) {
        SCOPED_TRACE(p);
        const std::string w = "wert" + std::to_string(p);
        EXPECT_EQ(plainText(tmp.path() + "paar" + std::to_string(p) + ".uli"),
                  "[USERLOGIN]\r\nDBSERVER=" + w + "\r\nDBUSER=" + w + "\r\n");
    }
    TIniFile ini(tmp.path() + "vqwin.ini");
    EXPECT_EQ(ini.ReadInteger("PROG", "ANZAHL", 0), 8);
    std::set<std::string> names;
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string name = ini.ReadString("PROG", "PROG" + std::to_string(slot), "");
        names.insert(name);
        EXPECT_EQ(ini.ReadString(name, "Path", ""), "/opt/p" + name.substr(8)) << name;
    }
    EXPECT_EQ(names.size(), 8u);
}

struct Owner {
    unsigned mode;
    uid_t uid;
    gid_t gid;
    ino_t inode;
    bool operator==(const Owner&) const = default;
};

Owner ownerOf(const std::string& file) {
    struct stat st{};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return {st.st_mode & 07777u, st.st_uid, st.st_gid, st.st_ino};
}

// A written file stays what it was to everyone who uses it: its mode (a central login file of
// mode 0644 that every planner reads, a file of mode 0444), its owner and group, its links (a
// symbolic link, also a chain or a relative one, is followed and stays; a hard link keeps both
// names on one file). A new file gets mode 0600 when it is a login file, and the mode the umask
// gives for vqwin.ini.
TEST(VqInst, AWrittenFileKeepsModeOwnerAndLinks) {
    TempDir tmp;
    const bool root = ::geteuid() == 0;
    const std::string zentral = tmp.path() + "zentral/";
    const std::string produkt = tmp.path() + "produkt/";
    std::filesystem::create_directories(zentral);
    std::filesystem::create_directories(produkt);
    const auto patch = [&](const std::string& file, const std::string& value) {
        return vqinst({"CRYPATCH", file, "USERLOGIN", "DBSERVER", value});
    };

    // Mode, owner and group, each file its own.
    struct ModeCase {
        unsigned mode;
        uid_t uid;
        gid_t gid;
    };
    std::vector<ModeCase> modes{{0644, ::geteuid(), ::getegid()}, {0640, ::geteuid(), ::getegid()}};
    if (root) modes.push_back({0444, 4711, 4712});
    for (const ModeCase& m : modes) {
        SCOPED_TRACE(m.mode);
        const std::string file = zentral + "modus" + std::to_string(m.mode) + ".uli";
        ASSERT_EQ(patch(file, "alt").exitCode, 0);
        ASSERT_EQ(::chown(file.c_str(), m.uid, m.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), m.mode), 0);
        const Owner before = ownerOf(file);
        const auto r = patch(file, "neu");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        Owner after = ownerOf(file);
        after.inode = before.inode;
        EXPECT_EQ(after, before);
        EXPECT_EQ(plainText(file), "[USERLOGIN]\r\nDBSERVER=neu\r\n");
    }

    // Links: the product file is a link to the central one (relative, through a second link).
    const std::string central = zentral + "central.uli";
    ASSERT_EQ(patch(central, "alt").exitCode, 0);
    std::filesystem::create_symlink("../zentral/central.uli", produkt + "stufe.uli");
    std::filesystem::create_symlink("stufe.uli", produkt + "Qel_Desk.uli");
    ASSERT_EQ(::link(central.c_str(), (zentral + "hart.uli").c_str()), 0);
    const Owner before = ownerOf(central);
    ASSERT_EQ(patch(produkt + "Qel_Desk.uli", "ueber-link").exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(produkt + "Qel_Desk.uli"));
    EXPECT_TRUE(std::filesystem::is_symlink(produkt + "stufe.uli"));
    EXPECT_EQ(plainText(central), "[USERLOGIN]\r\nDBSERVER=ueber-link\r\n");
    EXPECT_EQ(ownerOf(central), before);  // written in place: the hard link holds
    EXPECT_EQ(plainText(zentral + "hart.uli"), "[USERLOGIN]\r\nDBSERVER=ueber-link\r\n");
    EXPECT_EQ(filesBesides(produkt, {"Qel_Desk.uli", "stufe.uli"}), std::vector<std::string>{});
    EXPECT_EQ(filesBesides(zentral, {"central.uli", "hart.uli", "modus420.uli", "modus416.uli",
                                     "modus292.uli"}),
              std::vector<std::string>{});

    // A link whose target is not there yet makes the target.
    std::filesystem::create_symlink(zentral + "neu.uli", produkt + "QelPlan.uli");
    ASSERT_EQ(patch(produkt + "QelPlan.uli", "erst").exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(produkt + "QelPlan.uli"));
    EXPECT_EQ(plainText(zentral + "neu.uli"), "[USERLOGIN]\r\nDBSERVER=erst\r\n");
    EXPECT_EQ(ownerOf(zentral + "neu.uli").mode, 0600u);

    // vqwin.ini: new with the umask's mode, then kept through a link.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const std::string windir = tmp.path() + "windir/";
    std::filesystem::create_directories(windir);
    ASSERT_EQ(vqinst({"REGINI", "W260Repo", "/opt/w260/W260Repo"}, windir).exitCode, 0);
    EXPECT_EQ(ownerOf(windir + "vqwin.ini").mode, 0666u & ~mask);
    ASSERT_EQ(::chmod((windir + "vqwin.ini").c_str(), 0604), 0);
    std::filesystem::create_directories(tmp.path() + "etc");
    std::filesystem::create_symlink(windir + "vqwin.ini", tmp.path() + "etc/vqwin.ini");
    ASSERT_EQ(vqinst({"REGINI", "W260Client", "/opt/w260/W260Client"}, tmp.path() + "etc").exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.path() + "etc/vqwin.ini"));
    EXPECT_EQ(ownerOf(windir + "vqwin.ini").mode, 0604u);
    EXPECT_EQ(TIniFile(windir + "vqwin.ini").ReadString("W260CLIENT", "Path", ""),
              "/opt/w260/W260Client");
}

// Run by a user who may write a file but not own it (a file of mode 0666 that root made), the
// tool writes it in place, so that it keeps its owner, also where the user may not write its
// folder; a file of mode 0444 is refused to anyone but root.
TEST(VqInst, AnotherUsersFileIsWrittenInPlaceAndAReadOnlyOneIsRefused) {
    if (::geteuid() != 0 || !FileExists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const auto asNobody = [](const std::string& file, const std::string& value) {
        return runProgram("/usr/bin/setpriv",
                          {"--reuid=65534", "--regid=65534", "--clear-groups", VQINST_PATH,
                           "CRYPATCH", file, "USERLOGIN", "DBSERVER", value});
    };
    for (const std::string folder : {"offen/", "zu/"}) {
        SCOPED_TRACE(folder);
        const std::string file = tmp.path() + folder + "W260Client.uli";
        ASSERT_EQ(vqinst({"CRYPATCH", file, "USERLOGIN", "DBSERVER", "alt"}).exitCode, 0);
        ASSERT_EQ(::chmod((tmp.path() + folder).c_str(), folder == "offen/" ? 0777 : 0755), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const Owner before = ownerOf(file);
        const auto r = asNobody(file, "neu");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(ownerOf(file), before);
        EXPECT_EQ(plainText(file), "[USERLOGIN]\r\nDBSERVER=neu\r\n");
        EXPECT_EQ(filesBesides(tmp.path() + folder, {"W260Client.uli"}), std::vector<std::string>{});
    }
    const std::string readOnly = tmp.path() + "offen/nur-lesen.uli";
    ASSERT_EQ(vqinst({"CRYPATCH", readOnly, "USERLOGIN", "DBSERVER", "alt"}).exitCode, 0);
    ASSERT_EQ(::chown(readOnly.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string bytes = testsupport::readFile(readOnly);
    const auto r = asNobody(readOnly, "neu");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("ist schreibgeschützt"), std::string::npos) << r.stderrText;
    EXPECT_EQ(testsupport::readFile(readOnly), bytes);
}

// A plain INI text taken over keeps every value as it was or is refused: a value the enciphered
// file cannot hold leaves the file unchanged, a key that stood twice is written once (readers
// then read the new value), and the file is enciphered afterwards even where the value given
// was in it already, so that no password stays in clear text.
TEST(VqInst, APlainIniIsTakenOverWholeOrRefused) {
    TempDir tmp;
    const std::string polish = "[USERLOGIN]\r\nDBTYPE=MYSQL\r\nDBSERVER=Łódź\r\n";
    const std::string polishFile = tmp.write("polnisch.uli", polish);
    auto r = vqinst({"CRYPATCH", polishFile, "USERLOGIN", "PASSWORD", "geheim"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("[USERLOGIN] DBSERVER nicht halten"), std::string::npos)
        << r.stderrText;
    EXPECT_EQ(testsupport::readFile(polishFile), polish);
    // So is such a value given on the command line.
    const std::string fresh = tmp.path() + "neu.uli";
    r = vqinst({"CRYPATCH", fresh, "USERLOGIN", "DBSERVER", "Łódź"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(FileExists(fresh));

    const std::string twice = tmp.write(
        "doppelt.uli", "[USERLOGIN]\r\nDBTYPE=MSSQL\r\nDBSERVER=db01\r\nDBTYPE=MSSQL\r\n");
    ASSERT_EQ(vqinst({"CRYPATCH", twice, "USERLOGIN", "DBTYPE", "ORACLE"}).exitCode, 0);
    EXPECT_EQ(plainText(twice), "[USERLOGIN]\r\nDBSERVER=db01\r\nDBTYPE=ORACLE\r\n");
    TComponent owner(nullptr);
    auto* login = new TUserLogin(&owner);
    login->SetUliFileName(twice);
    login->LiesIni();
    EXPECT_EQ(login->DbType(), "ORACLE");

    const std::string clear = tmp.write("klar.uli", "[USERLOGIN]\r\nPASSWORD=geheim42\r\n");
    ASSERT_EQ(vqinst({"CRYPATCH", clear, "USERLOGIN", "PASSWORD", "-"}, "", "geheim42\n").exitCode, 0);
    EXPECT_EQ(TVqCrypt().GetFileType(clear), 3);
    EXPECT_EQ(testsupport::readFile(clear).find("geheim42"), std::string::npos);
    EXPECT_EQ(loginPassword(clear), "geheim42");
}

// A failure names its true reason, and a run that stops half-way names what it wrote already.
TEST(VqInst, FailuresNameTheirTrueReason) {
    TempDir tmp;
    struct Case {
        const char* name;
        std::string file, message;
    } cases[] = {
        {"folder", tmp.path(), "ist ein Ordner, keine Datei"},
        {"cut to 7 bytes", tmp.write("sieben.uli", "VQCRYPT"), "mit 7 Byte aber kürzer"},
        {"cut to 9 bytes", tmp.write("neun.uli", std::string("VQCRYPT\0\3", 9)),
         "mit 9 Byte aber kürzer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.name == std::string("folder") ? "" : testsupport::readFile(c.file);
        const auto r = vqinst({"CRYPATCH", c.file, "USERLOGIN", "DBTYPE", "ADOMDB"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        if (!before.empty()) {
            EXPECT_EQ(testsupport::readFile(c.file), before);
        }
    }
    // A "#" is a character of a file name like any other.
    const std::string hash = tmp.path() + "ne#u/an#meldung.uli";
    auto r = vqinst({"CRYPATCH", hash, "USERLOGIN", "DBTYPE", "ADOMDB"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(plainText(hash), "[USERLOGIN]\r\nDBTYPE=ADOMDB\r\n");

    // CENTRALULI that cannot write the third product file names the ones it wrote before.
    const std::string central = tmp.path() + "central.uli";
    const std::string folder = tmp.path() + "produkte/";
    std::filesystem::create_directories(folder + "Qel_Calc.uli");
    r = vqinst({"CENTRALULI", central, folder});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.stderrText.find("\"" + folder + "Qel_Calc.uli\" ist ein Ordner"),
              std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("Schon geschrieben: \"" + central + "\", \"" + folder +
                                "Qel_Desk.uli\", \"" + folder + "Qel_Team.uli\"."),
              std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("Nicht mehr geschrieben: \"" + folder + "QelGate.uli\", \"" +
                                folder + "QelPlan.uli\"."),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(TVqCrypt().GetFileType(folder + "Qel_Team.uli"), 3);
    EXPECT_FALSE(FileExists(folder + "QelGate.uli"));
}

}  // namespace
}  // namespace vq
