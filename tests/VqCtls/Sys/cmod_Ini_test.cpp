#include "cmod_Ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::TempDir;

std::string plainTextOf(const std::string& file) {
    std::string text;
    TVqCrypt().GetFileText(file, text);
    return text;
}

TEST(CryIniFile, FreeingAfterAChangeWritesTheSortedEncipheredFile) {
    TempDir tmp;
    std::string f = tmp.path() + "sub/W260Client.uli";
    {
        TCryIniFile ini(f, cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
    }
    EXPECT_EQ(TVqCrypt().GetFileType(f), 3);
    EXPECT_EQ(plainTextOf(f), "[USERLOGIN]\r\nDBTYPE=ADOMDB\r\n");
    struct stat st{};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CryIniFile, LoadedTextAndItsWrittenForm) {
    TempDir tmp;
    std::string f = tmp.write("a.ini", "a=1\n[S]\r\nb=2\n;c=3\n\n[abc]\nz=1\n[ABC]\ny=2\n");
    TCryIniFile ini(f, cymNo, 1);
    EXPECT_EQ(ini.List(), (TStringList{"#a=1", "S#b=2", "abc#z=1", "ABC#y=2"}));
    EXPECT_FALSE(ini.Modified());
    // abc and ABC are one section for readers, two headers when written (case-sensitive).
    EXPECT_EQ(ini.ReadString("Abc", "y", "-"), "2");
    EXPECT_EQ(ini.BuildFileText(),
              "a=1\r\n\r\n[ABC]\r\ny=2\r\n\r\n[abc]\r\nz=1\r\n\r\n[S]\r\nb=2\r\n");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, (TStringList{"", "ABC", "S"}));
}

TEST(CryIniFile, ReadAndWriteByName) {
    TempDir tmp;
    std::string f = tmp.write("b.ini", "[USERLOGIN]\ndbtype = x\nUSER=anna\n");
    TCryIniFile ini(f, cymNo, 1);
    EXPECT_EQ(ini.ReadString("userlogin", "DBTYPE", "-"), "x");
    // WriteString finds the key as the readers do (trimmed, any case), so the value written is
    // the one read.
    ini.WriteString("USERLOGIN", "DBTYPE", "y");
    EXPECT_EQ(ini.List().size(), 2u);
    EXPECT_EQ(ini.ReadString("USERLOGIN", "DBTYPE", "-"), "y");
    ini.WriteString("userlogin", "user", "bert");
    EXPECT_EQ(ini.ReadString("USERLOGIN", "USER", "-"), "bert");
    EXPECT_EQ(ini.ReadString("USERLOGIN", "", "-"), "DBTYPE=y\r\nuser=bert\r\n");

    TStringList keys, values;
    ini.ReadSection("USERLOGIN", keys);
    ini.ReadSectionValues("USERLOGIN", values);
    EXPECT_EQ(keys, (TStringList{"DBTYPE", "user"}));
    EXPECT_EQ(values, (TStringList{"y", "bert"}));

    ini.WriteInteger("Z", "N", 0x1F);
    EXPECT_EQ(ini.ReadInteger("Z", "N", 0), 31);
    ini.WriteString("Z", "H", "0x1F");
    EXPECT_EQ(ini.ReadInteger("Z", "H", 0), 31);
    ini.WriteBool("Z", "B", true);
    EXPECT_TRUE(ini.ReadBool("Z", "B", false));
    ini.WriteFloat("Z", "R", 2.5);
    EXPECT_EQ(ini.ReadString("Z", "R", ""), "2,5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Z", "R", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Z", "N", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Z", "R", -1), -1);
    ini.SetDoNotUpdateFile(true);
}

TEST(CryIniFile, EmptyValueRemovesKeyAndSectionHeader) {
    TempDir tmp;
    std::string f = tmp.path() + "c.ini";
    {
        TCryIniFile ini(f, cymNo, 1);
        ini.WriteString("A", "k", "1");
        ini.WriteString("B", "k", "2");
    }
    {
        TCryIniFile ini(f, cymNo, 1);
        ini.WriteString("a", "K", "");
        EXPECT_TRUE(ini.Modified());
    }
    EXPECT_EQ(plainTextOf(f), "[B]\r\nk=2\r\n");
    {
        TCryIniFile ini(f, cymNo, 1);
        ini.EraseSection("b");
        ini.WriteString("N", "x", "1");
        ini.RenameSection("n", "M");
        EXPECT_EQ(ini.List(), (TStringList{"M#x=1"}));
    }
}

TEST(CryIniFile, NothingIsWrittenWithoutAChangeOrWhenSuppressed) {
    TempDir tmp;
    std::string f = tmp.write("d.ini", "[S]\nk=1\n");
    testsupport::ageFile(f, 100);
    struct stat before{}, after{};
    stat(f.c_str(), &before);
    {
        TCryIniFile ini(f, cymBlowfish, 1);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
        ini.WriteString("S", "k", "1");  // the same value is no change
    }
    {
        TCryIniFile ini(f, cymBlowfish, 1);
        ini.SetDoNotUpdateFile(true);
        ini.WriteString("S", "k", "2");
    }
    stat(f.c_str(), &after);
    EXPECT_EQ(before.st_mtime, after.st_mtime);
    EXPECT_EQ(plainTextOf(f), "[S]\nk=1\n");
}

TEST(CryIniFile, CreateNoReadIsFilledAndSavedEnciphered) {
    TempDir tmp;
    std::string f = tmp.write("REPO0001.REP", "[Alt]\nx=1\n");
    {
        std::unique_ptr<TCryIniFile> ini(TCryIniFile::CreateNoRead(f));
        EXPECT_TRUE(ini->List().empty());
        ini->SetText("[ParamRpc]\r\nPr_UserName=anna\r\n");
    }
    EXPECT_EQ(TVqCrypt().GetFileType(f), 3);
    EXPECT_EQ(plainTextOf(f), "[ParamRpc]\r\nPr_UserName=anna\r\n");
}

// Reals in the German format only: "." groups thousands, "," is the decimal point; a value in
// another form is no number and gives the default.
TEST(CryIniFile, ReadFloatReadsTheGermanFormatStrictly) {
    TCryIniFile ini("", cymNo, 1);
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2,5", 2.5},       {"1.234,5", 1234.5},   {"-1.234.567", -1234567}, {"1234,5", 1234.5},
        {" 7 ", 7},         {"1,5E-10", 1.5e-10},  {"1E38", 1e38},           {",5", 0.5},
        {"3.5", -1},        {"1.23,4", -1},        {"1.2345", -1},           {"1..234", -1},
        {".234", -1},       {"1,2,3", -1},         {"1,2.3", -1},            {"abc", -1},
        {"", -1},           {"1.234.5", -1},       {"nan", -1},
    };
    for (const auto& c : cases) {
        ini.WriteString("Z", "R", c.text);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Z", "R", -1), c.expected) << "\"" << c.text << "\"";
    }
    // What WriteFloat writes reads back.
    for (double v : {0.0, 2.5, -1234567.125, 1e38, 1.5e-10, 123456789012345.0}) {
        ini.WriteFloat("Z", "W", v);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Z", "W", -1), v) << ini.ReadString("Z", "W", "");
    }
}

// A line break in a section, key or value ends it: nothing after it becomes a key or section.
TEST(CryIniFile, LineBreaksCannotAddKeysOrSections) {
    TempDir tmp;
    const std::string f = tmp.path() + "a.uli";
    {
        TCryIniFile ini(f, cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB\r\nPASSWORD=fremd");
        ini.WriteString("USERLOGIN\n[ADMIN]", "USER", "anna\rDBSERVER=boese");
        ini.WriteString("USERLOGIN", "DBPORT\nDBSERVER=boese", "3306");
    }
    EXPECT_EQ(plainTextOf(f), "[USERLOGIN]\r\nDBPORT=3306\r\nDBTYPE=ADOMDB\r\nUSER=anna\r\n");
}

// Login and configuration files are read only when they are regular files of a sane size.
TEST(CryIniFile, DevicesAndFoldersAreNotRead) {
    TempDir tmp;
    const std::string fifo = tmp.path() + "rohr.uli";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& f : {std::string("/dev/zero"), fifo}) {
        TCryIniFile ini(f, cymBlowfish, 1);
        ini.SetDoNotUpdateFile(true);
        EXPECT_TRUE(ini.LoadFailed()) << f;
        EXPECT_TRUE(ini.List().empty());
        EXPECT_NE(ini.LastError().find("keine gewöhnliche Datei"), std::string::npos)
            << ini.LastError();
    }
}

TEST(CryIniFile, FailedWriteBackIsReportedNotThrown) {
    TempDir tmp;
    // A folder that cannot exist: its parent is a file (this fails for root as well).
    std::string f = tmp.write("datei", "x") + "/lesen.ini";
    TCryIniFile ini(f, cymNo, 1);
    ini.WriteString("S", "k", "v");
    EXPECT_NE(ini.UpdateFile(), "");
    EXPECT_TRUE(ini.Modified());
    ini.SetDoNotUpdateFile(true);
}

// A key that stands more than once (a file edited by hand) is written once: the first entry
// gets the value and the others go, so that no reader keeps an old one; an empty value removes
// them all.
TEST(CryIniFile, AKeyWrittenTwiceIsWrittenOnce) {
    TempDir tmp;
    std::string f = tmp.write(
        "d.ini", "[USERLOGIN]\nDBTYPE=MSSQL\nUSER=anna\ndbtype = MYSQL\nDBTYPE=MSSQL\n");
    TCryIniFile ini(f, cymNo, 1);
    ini.WriteString("USERLOGIN", "DBTYPE", "ORACLE");
    EXPECT_EQ(ini.List(), (TStringList{"USERLOGIN#DBTYPE=ORACLE", "USERLOGIN#USER=anna"}));
    EXPECT_EQ(ini.UpdateFile(), "");
    EXPECT_EQ(TCryIniFile(f, cymNo, 1).ReadString("USERLOGIN", "DBTYPE", ""), "ORACLE");

    TCryIniFile twice(tmp.write("e.ini", "[S]\nk=1\nK = 2\n"), cymNo, 1);
    twice.WriteString("S", "k", "");
    EXPECT_TRUE(twice.List().empty());
    twice.SetDoNotUpdateFile(true);
}

// A "#" in a file name is a character like any other: such a file is read where it is there,
// starts empty where it is not, and gets its folder when written.
TEST(CryIniFile, HashNamesAreOrdinaryNames) {
    TempDir tmp;
    std::string f = tmp.path() + "ne#u/x#1.ini";
    {
        TCryIniFile ini(f, cymNo, 1);
        EXPECT_FALSE(ini.LoadFailed());
        EXPECT_TRUE(ini.List().empty());
        ini.WriteString("S", "k", "v");
        EXPECT_EQ(ini.UpdateFile(), "");
    }
    EXPECT_EQ(TCryIniFile(f, cymNo, 1).ReadString("S", "k", ""), "v");
}

TEST(IniHelpers, ExistenceAndFolders) {
    TempDir tmp;
    std::string f = tmp.write("x.txt", "1");
    EXPECT_TRUE(FileExistsEx(f, false));
    EXPECT_FALSE(FileExistsEx(tmp.path() + "*.txt", false));
    EXPECT_FALSE(FileExistsEx("", true));
    EXPECT_TRUE(DirectoryExistsEx(tmp.path()));
    EXPECT_FALSE(DirectoryExistsEx(""));
    ForceDirectoriesEx(tmp.path() + "a/b/c/");
    EXPECT_TRUE(DirectoryExistsEx(tmp.path() + "a/b/c"));
}

}  // namespace
}  // namespace vq
