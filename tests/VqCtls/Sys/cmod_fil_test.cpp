/*
 * Tests the file and path helpers: splitting paths, expanding folder macros, preparing and
 * deleting files, and file dates. It also covers version resources, numbered exchange files and
 * size-checked configuration reads. TempDir gives each test its own folder. ageFile backdates a
 * file by a number of seconds so that lifetime rules can be exercised. Several tests start threads
 * to show that callers at the same moment get consistent answers.
 */
#include "cmod_fil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "cmod_string.h"
#include "system_info.h"
#include "temp_dir.h"

namespace vq {
namespace {

using testsupport::TempDir;

// The current directory with a separator appended, which is where SplitPath places a name that has
// no folder.
std::string cwd() { return AddBackslash(std::filesystem::current_path().string()); }

// The markers of a version resource, written in two pieces so that this program holds none of
// them as a whole.
const std::string kResourceOpen = std::string("<W260:VERSION") + "INFO>FileVersion=";
const std::string kResourceClose = std::string("</W260:VERSION") + "INFO>";

TEST(Paths, SplitPath) {
    struct Case {
        std::string path, dir, name, ext;
    } cases[] = {
        {"/tmp/a.b.txt", "/tmp/", "a.b", ".txt"},
        {"\\Temp\\x.REP", "/Temp/", "x", ".REP"},  // configuration values may use "\"
        {"\"/my files/x.rep\"", "/my files/", "x", ".rep"},
        {"/srv/berichte/", "/srv/berichte/", "", ""},
        {"/srv/.hidden", "/srv/", "", ".hidden"},
        {"/srv/README", "/srv/", "README", ""},
        {"bare.txt", cwd(), "bare", ".txt"},
        {"//server/share/dir/f.txt", "//server/share/dir/", "f", ".txt"},
    };
    for (const auto& c : cases) {
        std::string drive, dir, name, ext, full;
        // Backslashes become slashes and surrounding quotes are removed. A name that starts with
        // its only dot is all extension, as in ".hidden". The drive always comes back empty here.
        SplitPath(c.path, drive, dir, name, ext, full);
        EXPECT_EQ(drive, "") << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
        EXPECT_EQ(full, c.dir + c.name + c.ext) << c.path;
    }
    EXPECT_EQ(PathWithoutExt("//server/share/dir/f.txt"), "//server/share/dir/f");
    EXPECT_EQ(ChangeExt("/tmp/REPO0001.REP", "REX"), "/tmp/REPO0001.REX");
    // Only the last extension is dropped, so "c.d.e" keeps "c.d".
    EXPECT_EQ(FileNameOnly("/a/b/c.d.e"), "c.d");
    EXPECT_EQ(FileNameWithExt("/a/b/c.d.e"), "c.d.e");
    EXPECT_EQ(FilePathOf("/a/b/c.d.e"), "/a/b/");
}

TEST(Paths, ExpandsOnlyTheFirstMacroInSearchOrder) {
    const std::string exeDir = os::programDir();
    EXPECT_EQ(ExpandPathMacros("%exe_path%/Berichte/"), exeDir + "/Berichte/");
    // %PROGRAM_FILES% comes first in the search order, so %APPDATA% stays.
    std::string both = ExpandPathMacros("%APPDATA%/x/%PROGRAM_FILES%/y");
    EXPECT_EQ(both, "%APPDATA%/x/" + PathMacroFolder(kFolderProgramFiles) + "/y");
    // These two macros expand to fixed folders.
    EXPECT_EQ(ExpandPathMacros("%COMMON_APPDATA%/w260"), "/var/lib/w260");
    EXPECT_EQ(ExpandPathMacros("%COMMON_DOCUMENTS%"), "/srv");
    EXPECT_EQ(ExpandPathMacros("/kein/makro"), "/kein/makro");
    // Text before the macro is kept as written, including multi-byte letters.
    EXPECT_EQ(ExpandPathMacros("ä%PERSONAL%/x").substr(0, 2), "ä");

    PathMacroHit hit = FindPathMacro("ÄB%APPDATA%");
    EXPECT_EQ(hit.iFolderId, kFolderAppData);
    EXPECT_EQ(hit.iPos, 3);
    // iLen 9 is the length of "%APPDATA%" with both percent signs.
    EXPECT_EQ(hit.iLen, 9);
    EXPECT_EQ(FindPathMacro("NICHTS").iFolderId, kFolderNone);
}

TEST(Paths, AppDataFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/opt/cfg/", 1);
    // The variable's trailing slash is not doubled: "/opt/cfg/" plus "/W260" gives
    // "/opt/cfg/W260".
    EXPECT_EQ(ExpandPathMacros("%APPDATA%/W260"), "/opt/cfg/W260");
    // The old value is restored, or the variable removed, so later tests see the environment as it
    // was.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(Files, PrepareDeleteAndDates) {
    TempDir tmp;
    std::string f = tmp.path() + "neu.txt";
    EXPECT_TRUE(PrepareNewFile(f));
    EXPECT_FALSE(FileExists(f));  // probed and removed again
    tmp.write("neu.txt", "alt");
    // An existing file is removed as well, so success means the name is free.
    EXPECT_TRUE(PrepareNewFile(f));
    EXPECT_FALSE(FileExists(f));
    // A missing folder makes preparation fail.
    EXPECT_FALSE(PrepareNewFile(tmp.path() + "fehlt/neu.txt"));
    // Deleting a file that is not there returns false.
    EXPECT_FALSE(FileDelete(f));

    tmp.write("alt.txt", "x");
    testsupport::ageFile(tmp.path() + "alt.txt", 3600);
    TDateTime d = FileDateTime(tmp.path() + "alt.txt");
    // The file was backdated 3600 seconds, 1/24 of a day, and two seconds of slack allow for the
    // time between the two calls.
    EXPECT_NEAR(d, Now() - 1.0 / 24, 2.0 / 86400);
    // 19 characters is the length of a date with time such as 07.03.2015 14:05:09.
    EXPECT_EQ(FileDateText(tmp.path() + "alt.txt").size(), 19u);
    EXPECT_EQ(FileDateTime(tmp.path() + "fehlt.txt"), 0);
    EXPECT_EQ(FileDateText(tmp.path() + "fehlt.txt"), "");
}

TEST(Files, VersionResourceOfProgramFiles) {
    // This test program carries a version resource; a plain file has none.
    std::string version = FileVersionText(os::programPath());
    EXPECT_FALSE(version.empty());
    // Three dots mean the version has four parts.
    EXPECT_EQ(CountOf(version, "."), 3) << version;
    TempDir tmp;
    EXPECT_EQ(FileVersionText(tmp.write("plain.txt", "nothing here")), "");
    EXPECT_EQ(FileVersionText(tmp.path() + "fehlt"), "");

    // The running program answers from memory; a copy of its file is read and says the same.
    const std::string copy = tmp.path() + "kopie";
    std::filesystem::copy_file(os::programPath(), copy);
    EXPECT_EQ(FileVersionText(copy), version);

    // Files are read in pieces: a resource across a piece's end is found, one whose closing
    // marker is missing or too far away is none.
    const std::string& open = kResourceOpen;
    const std::string& close = kResourceClose;
    struct Case {
        std::size_t padding;
        std::string inner;
        std::string expected;
    };
    // Case 1 starts the opening marker 10 bytes before the first 65536-byte piece ends. Case 2
    // starts the version 3 bytes before that end. Case 3 lies deep in a later piece. A
    // 64-character version is found; 65 characters is too far for the closing marker.
    for (const Case& c : std::vector<Case>{
             {65536 - 10, "2.3.4.5", "2.3.4.5"},
             {65536 - open.size() - 3, "9.8.7.6", "9.8.7.6"},
             {3 * 65536 + 17, "1.0.0.1", "1.0.0.1"},
             {100, std::string(64, '1'), std::string(64, '1')},
             {100, std::string(65, '1'), ""},
         }) {
        const std::string file = tmp.write(
            "res" + std::to_string(c.padding) + "_" + std::to_string(c.inner.size()),
            std::string(c.padding, 'x') + open + c.inner + close + std::string(70000, 'y'));
        EXPECT_EQ(FileVersionText(file), c.expected) << c.padding;
    }
    // An opening marker with no closing marker gives no version.
    EXPECT_EQ(FileVersionText(tmp.write("ohne_ende", std::string(65530, 'x') + open + "1.2.3.4")),
              "");
}

// Planners on threads of their own ask at the same time (their log rows and log lines name the
// program's version): each file's version is read once and handed to every thread asking.
TEST(Files, VersionsAskedOnManyThreadsAtOnce) {
    // 320 files across 8 threads means each file is read first by exactly one thread, which owns
    // the files whose index matches its number modulo 8.
    constexpr int kThreads = 8, kFiles = 320;
    TempDir tmp;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(tmp.write("v" + std::to_string(i),
                                  kResourceOpen + "1.0.0." + std::to_string(i) + kResourceClose));
    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Each thread its own files, then every file: read, then from what was read.
                for (int i = t; i < kFiles; i += kThreads)
                    wrong[t] += FileVersionText(files[i]) != "1.0.0." + std::to_string(i);
                for (int i = 0; i < kFiles; ++i)
                    wrong[t] += FileVersionText(files[i]) != "1.0.0." + std::to_string(i);
            });
        for (auto& t : threads) t.join();
    }
    // One counter per thread avoids shared writes; all must stay 0.
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST(Files, IntToFixedDigitsHasNoOverflowHandling) {
    EXPECT_EQ(IntToFixedDigits(7, 4), "0007");
    // Digits beyond the width are lost: 10000 in four places gives "0000".
    EXPECT_EQ(IntToFixedDigits(10000, 4), "0000");
}

class ExchangeFiles : public ::testing::Test {
protected:
    TempDir tmp;
    // Numbered names take the form REPO plus four digits plus .REP, with REX as the companion
    // extension.
    std::string next(int lifetime = 60) {
        return NextFreeExchangeFile(tmp.path(), "REPO", "REP", lifetime, "REX");
    }
};

TEST_F(ExchangeFiles, EmptyFolderGivesNumberOneReservedAsAnEmptyFile) {
    // The sixth argument sets the mode of the empty file that reserves the name.
    EXPECT_EQ(NextFreeExchangeFile(tmp.path(), "REPO", "REP", 60, "REX", 0600),
              tmp.path() + "REPO0001.REP");
    struct stat st{};
    ASSERT_EQ(stat((tmp.path() + "REPO0001.REP").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The reserved name is taken for the next caller.
    EXPECT_EQ(next(), tmp.path() + "REPO0002.REP");
}

TEST_F(ExchangeFiles, CallersAtTheSameMomentGetDistinctNames) {
    constexpr int kCallers = 24;
    std::vector<std::string> names(kCallers);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kCallers; ++i)
            threads.emplace_back([&, i] { names[i] = next(); });
        for (auto& t : threads) t.join();
    }
    std::set<std::string> distinct(names.begin(), names.end());
    // 24 threads at once all get different names, and none gets an empty one.
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(distinct.count(""), 0u);
}

TEST_F(ExchangeFiles, YoungFilesKeepTheirNumbers) {
    tmp.write("REPO0001.REP", "1");
    tmp.write("repo0003.rep", "3");  // names compare without regard to case
    // The lowest free number is chosen, so the gap at 2 is filled before 4 is tried.
    EXPECT_EQ(next(), tmp.path() + "REPO0002.REP");
    EXPECT_TRUE(FileExists(tmp.path() + "REPO0001.REP"));
}

TEST_F(ExchangeFiles, OldFilesAndTheirCompanionsAreSwept) {
    tmp.write("REPO0001.REP", "1");
    tmp.write("REPO0001.REX", "1");
    tmp.write("REPO0002.REP", "2");
    tmp.write("OTHER0003.REP", "x");
    testsupport::ageFile(tmp.path() + "REPO0001.REP", 120);
    testsupport::ageFile(tmp.path() + "OTHER0003.REP", 120);
    // The REPO file is 120 seconds old against a lifetime of 60, so it is swept and its number
    // reused. Its REX companion goes too. OTHER0003 is older but has another prefix and stays.
    EXPECT_EQ(next(60), tmp.path() + "REPO0001.REP");
    EXPECT_FALSE(FileExists(tmp.path() + "REPO0001.REX"));
    EXPECT_TRUE(FileExists(tmp.path() + "REPO0002.REP"));
    EXPECT_TRUE(FileExists(tmp.path() + "OTHER0003.REP"));
}

TEST_F(ExchangeFiles, OnlyNamesOfTheNumberedFormAreSwept) {
    // None of these is exactly prefix, four digits and extension, so none is swept despite its
    // age.
    const char* kept[] = {"REPO Angebot.REP", "REPO_final.REP", "REPO12345.REP", "REPO00a1.REP",
                          "REPO001.REP", "REPO0001.REP.bak", "REPO0001.REPX", "REPO0007"};
    for (const char* name : kept) {
        tmp.write(name, "Nutzerdatei");
        testsupport::ageFile(tmp.path() + name, 3600);
    }
    tmp.write("repo0004.rep", "alt");
    tmp.write("repo0004.REX", "alt");
    testsupport::ageFile(tmp.path() + "repo0004.rep", 3600);
    // The old numbered file matches without regard to case and is swept with its companion. Number
    // 1 is free because no kept name is of the numbered form.
    EXPECT_EQ(next(60), tmp.path() + "REPO0001.REP");
    for (const char* name : kept) EXPECT_TRUE(FileExists(tmp.path() + name)) << name;
    EXPECT_FALSE(FileExists(tmp.path() + "repo0004.rep"));
    EXPECT_FALSE(FileExists(tmp.path() + "repo0004.REX"));
}

TEST_F(ExchangeFiles, NegativeLifetimeCountsAsZero) {
    tmp.write("REPO0001.REP", "eben geschrieben");
    // A file written just now is not older than lifetime 0, so it stays.
    EXPECT_EQ(next(-3600), tmp.path() + "REPO0002.REP");
    EXPECT_TRUE(FileExists(tmp.path() + "REPO0001.REP"));
}

TEST_F(ExchangeFiles, LifetimeZeroSweepsEverythingOlderThanThisSecond) {
    tmp.write("REPO0001.REP", "1");
    tmp.write("REPO0002.REP", "2");
    testsupport::ageFile(tmp.path() + "REPO0001.REP", 5);
    testsupport::ageFile(tmp.path() + "REPO0002.REP", 5);
    // With lifetime 0, both files five seconds old are swept and number 1 is reused.
    EXPECT_EQ(next(0), tmp.path() + "REPO0001.REP");
    EXPECT_FALSE(FileExists(tmp.path() + "REPO0002.REP"));
}

TEST_F(ExchangeFiles, UnwritableFolderGivesEmptyName) {
    // A folder that does not exist gives an empty name.
    EXPECT_EQ(NextFreeExchangeFile(tmp.path() + "fehlt/", "REPO", "REP", 0, ""), "");
}

TEST(ConfigFiles, OnlyRegularFilesOfASaneSizeAreRead) {
    TempDir tmp;
    std::string bytes;
    // An empty result means success, and the bytes come back unchanged, CR LF included.
    EXPECT_EQ(ReadConfigFile(tmp.write("a.ini", "[S]\r\nK=V\r\n"), bytes), "");
    EXPECT_EQ(bytes, "[S]\r\nK=V\r\n");

    const std::string big = tmp.path() + "gross.ini";
    // One byte above the limit is enough for the "greater than 256 MB" message.
    std::filesystem::resize_file(tmp.write("gross.ini", ""), kMaxConfigFileBytes + 1);
    const std::string fifo = tmp.path() + "rohr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file, error;
    } cases[] = {
        {"/dev/zero", "Die Datei \"/dev/zero\" ist keine gewöhnliche Datei."},
        {fifo, "Die Datei \"" + fifo + "\" ist keine gewöhnliche Datei."},
        {tmp.path(), "Die Datei \"" + tmp.path() + "\" ist keine gewöhnliche Datei."},
        {big, "Die Datei \"" + big + "\" ist größer als 256 MB."},
        {tmp.path() + "fehlt.ini", "Die Datei \"" + tmp.path() + "fehlt.ini\" kann nicht gelesen werden."},
    };
    for (const auto& c : cases) {
        bytes = "vorher";
        // Each failure also clears the buffer, even when it held text before.
        EXPECT_EQ(ReadConfigFile(c.file, bytes), c.error);
        EXPECT_EQ(bytes, "");
        // The same checks without reading; a file that is not there is no problem.
        EXPECT_EQ(ConfigFileProblem(c.file), c.file == tmp.path() + "fehlt.ini" ? "" : c.error);
    }
    EXPECT_EQ(ConfigFileProblem(tmp.path() + "a.ini"), "");
    // A limit of the caller's.
    EXPECT_EQ(ReadConfigFile(tmp.path() + "a.ini", bytes, 5),
              "Die Datei \"" + tmp.path() + "a.ini\" ist größer als 5 Bytes.");
    EXPECT_EQ(ConfigFileProblem(tmp.path() + "a.ini", 5),
              "Die Datei \"" + tmp.path() + "a.ini\" ist größer als 5 Bytes.");
    const std::string loop = tmp.path() + "schleife.ini";
    // A link pointing to itself cannot be resolved and counts as unreadable, unlike a file that is
    // simply missing.
    std::filesystem::create_symlink(loop, loop);
    EXPECT_EQ(ConfigFileProblem(loop), "Die Datei \"" + loop + "\" kann nicht gelesen werden.");
}

}  // namespace
}  // namespace vq
