#include "TIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "cmod_fil.h"
#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::readFile;
using testsupport::TempDir;

TEST(TIniFileTest, WritesKeepEverythingElseAndCompareWithoutCase) {
    TempDir dir;
    std::string file = dir.write("user.inp",
                                 "; kept comment\n"
                                 "[Form]\n"
                                 "Left = 10\n"
                                 "Top=20\n"
                                 "\n"
                                 "[Other]\n"
                                 "x=1\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("FORM", "left", "?"), "10");
    EXPECT_EQ(ini.ReadString("form", "missing", "?"), "?");
    ini.WriteString("form", "LEFT", "11");    // replaced in place, the key keeps its spelling
    ini.WriteString("Form", "Width", "300");  // new key: after the section's last entry
    ini.WriteString("Neu", "a", "b");         // new section: at the end
    EXPECT_EQ(readFile(file),
              "; kept comment\r\n[Form]\r\nLeft=11\r\nTop=20\r\nWidth=300\r\n\r\n"
              "[Other]\r\nx=1\r\n\r\n[Neu]\r\na=b\r\n");
    EXPECT_EQ(ini.LastError(), "");

    TStringList keys;
    ini.ReadSection("FORM", keys);
    EXPECT_EQ(keys, (TStringList{"Left", "Top", "Width"}));
    ini.ReadSectionValues("other", keys);
    EXPECT_EQ(keys, (TStringList{"x=1"}));
    ini.ReadSections(keys);
    EXPECT_EQ(keys, (TStringList{"Form", "Other", "Neu"}));

    ini.DeleteKey("FORM", "top");
    ini.EraseSection("OTHER");
    EXPECT_EQ(readFile(file),
              "; kept comment\r\n[Form]\r\nLeft=11\r\nWidth=300\r\n\r\n[Neu]\r\na=b\r\n");
}

TEST(TIniFileTest, ReadsByteOrderMarkedAndWindows1252Files) {
    TempDir dir;
    // UTF-16 LE with mark: "[S]\r\nk=Größe\r\n"
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"[S]\r\nk=Gr\u00F6\u00DFe\r\n")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    TIniFile wide(dir.write("wide.ini", utf16));
    EXPECT_EQ(wide.ReadString("s", "K", ""), "Größe");
    TIniFile ansi(dir.write("ansi.ini",
                            "[S]\nk=Gr\xF6\xDF"
                            "e\n"));
    EXPECT_EQ(ansi.ReadString("S", "k", ""), "Größe");
    // Rewritten as UTF-8 without a mark.
    ansi.WriteString("S", "n", "1");
    EXPECT_EQ(readFile(ansi.FileName()), "[S]\r\nk=Größe\r\nn=1\r\n");
}

TEST(TIniFileTest, MissingFilesAndFailedWrites) {
    TempDir dir;
    TIniFile missing(dir.path() + "none.ini");
    EXPECT_EQ(missing.ReadString("S", "k", "def"), "def");
    missing.DeleteKey("S", "k");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "none.ini"));
    missing.WriteString("S", "k", "v");  // created on the first write
    EXPECT_EQ(readFile(dir.path() + "none.ini"), "[S]\r\nk=v\r\n");

    TIniFile noFolder(dir.path() + "no/such/folder.ini");
    noFolder.WriteString("S", "k", "v");
    EXPECT_NE(noFolder.LastError(), "");
    EXPECT_EQ(noFolder.UpdateFile(), noFolder.LastError());
}

// A file that is there but cannot be read is read as empty and never written over: its
// content (or what it is) stays, and the write reports why.
TEST(TIniFileTest, FilesThatCannotBeReadAreNeverWritten) {
    TempDir dir;
    const std::string fifo = dir.path() + "rohr.inp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = dir.path() + "null.inp";
    std::filesystem::create_symlink("/dev/zero", device);
    const std::string loop = dir.path() + "schleife.inp";
    std::filesystem::create_symlink(loop, loop);
    const std::string big = dir.write("gross.inp", "[S]\r\nk=alt\r\n");
    std::filesystem::resize_file(big, kMaxConfigFileBytes + 1);
    std::vector<std::string> files = {fifo, device, loop, big};
    std::string locked;
    if (geteuid() != 0) {  // the superuser reads every file
        locked = dir.write("gesperrt.inp", "[S]\r\nk=alt\r\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        files.push_back(locked);
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
        for (const std::function<void()>& write :
             std::vector<std::function<void()>>{[&] { ini.WriteString("S", "k", "neu"); },
                                                [&] { ini.DeleteKey("S", "k"); },
                                                [&] { ini.EraseSection("S"); }}) {
            write();
            EXPECT_NE(ini.LastError().find("bleibt, wie sie war."), std::string::npos)
                << ini.LastError();
        }
    }
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::read_symlink(device), "/dev/zero");
    EXPECT_EQ(std::filesystem::file_size(big), kMaxConfigFileBytes + 1);
    if (!locked.empty()) {
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
        EXPECT_EQ(readFile(locked), "[S]\r\nk=alt\r\n");
    }
    // What can be read is written as before.
    TIniFile ok(dir.write("gut.inp", "[S]\r\nk=alt\r\n"));
    ok.WriteString("S", "k", "neu");
    EXPECT_EQ(ok.LastError(), "");
    EXPECT_EQ(ok.ReadString("S", "k", ""), "neu");
}

TEST(TIniFileTest, ValueWithLineBreakCannotAddEntries) {
    TempDir dir;
    TIniFile ini(dir.path() + "u.inp");
    ini.WriteString("S", "name", "x\r\n[Admin]\r\nrole=1");
    EXPECT_EQ(ini.ReadString("Admin", "role", "none"), "none");
    EXPECT_EQ(ini.ReadString("S", "name", ""), "x  [Admin]  role=1");
    // In a section or key name the break ends the name.
    ini.WriteString("T\r\n[Admin]", "k", "1");
    ini.WriteString("T", "j\nrole=2", "2");
    EXPECT_EQ(ini.ReadString("Admin", "role", "none"), "none");
    EXPECT_EQ(ini.ReadString("T", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("T", "j", ""), "2");
}

// Several writes in one change are one write of the file; a write of the same file from inside
// the change is refused with a reason, where it would wait for the change's own lock for ever.
TEST(TIniFileTest, AChangeWritesOnceAndAWriteFromInsideItIsRefused) {
    TempDir dir;
    const std::string file = dir.write("u.inp", "; Kopf\r\n[S]\r\nk=alt\r\n");
    TIniFile ini(file);
    std::string inner;
    const std::string error = ini.Change([&](TIniFile& f) {
        f.WriteString("S", "k", "neu");
        f.WriteInteger("T", "n", 7);
        EXPECT_EQ(f.ReadString("S", "k", ""), "neu");
        EXPECT_EQ(readFile(file), "; Kopf\r\n[S]\r\nk=alt\r\n");
        TIniFile same(file);
        same.WriteString("S", "k", "innen");
        inner = same.LastError();
        return std::string();
    });
    EXPECT_EQ(error, "");
    EXPECT_NE(inner.find("schon geändert"), std::string::npos) << inner;
    EXPECT_EQ(readFile(file), "; Kopf\r\n[S]\r\nk=neu\r\n\r\n[T]\r\nn=7\r\n");
    // A change that returns a reason writes nothing.
    EXPECT_EQ(ini.Change([](TIniFile& f) {
        f.WriteString("S", "k", "verworfen");
        return std::string("abgebrochen");
    }),
              "abgebrochen");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "neu");
}

}  // namespace
}  // namespace vq
