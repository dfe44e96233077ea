// The program W260Client as a child process under the offscreen platform: a copy beside its own
// login file, started with the hook that ends it after the main window's first paint.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "pas_VqTreeMSR.h"
#include "run_program.h"

namespace {

using clienttest::ClientFolder;

// Starts the program beside the folder's login file; ends after its first paint.
testsupport::ProgramResult Start(const ClientFolder& f) {
    const std::string program = f.tmp.path() + "W260Client";
    if (!std::filesystem::exists(program)) {
        std::error_code ec;
        std::filesystem::create_hard_link(W260CLIENT_PROGRAM, program, ec);
        if (ec) std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
    }
    return testsupport::runProgram(
        "/usr/bin/timeout", {"-k", "10", "120", program},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"W260_CLIENT_QUIT_AFTER_START", "1"}});
}

const std::string kFirstPage =
    "W260Client: W260-Service-Tool, v.1.0.0.0 | Seite 0 Masterstruktur W260 | Formular "
    "frmMasterStruktur\n";

TEST(W260ClientProgram, StartsOnTheDemoDatabaseAndKeepsTheActivePage) {
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    auto run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_EQ(f.Inp("W260Client", "frmW260Client", "Page1"), "0");

    // The page stored last is opened again, with the options form on it.
    f.tmp.write("temp/W260Client.inp", "[frmW260Client]\r\nPage1=2\r\n");
    run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText,
              "W260Client: W260-Service-Tool, v.1.0.0.0 | Seite 2 Hilfe && "
              "Einstellungen | Formular frmOptionen\n");
    EXPECT_EQ(f.Inp("W260Client", "frmW260Client", "Page1"), "2");

    // A negative stored page counts as the first.
    f.tmp.write("temp/W260Client.inp", "[frmW260Client]\r\nPage1=-3\r\n");
    run = Start(f);
    EXPECT_EQ(run.stdoutText, kFirstPage);
}

// The database named in a central login file that the program's own login file points at
// ("$" in MASTERULI); the folder for the user's files stays the program's own.
TEST(W260ClientProgram, OpensTheDatabaseOfTheCentralLoginFile) {
    ClientFolder f;
    f.MakeDemo();
    const std::string central = f.tmp.path() + "zentral/zentral.uli";
    f.WriteLogin(central, f.db);
    {
        vq::TCryIniFile ini(central, vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DIRTEMP", f.tmp.path() + "fehlt/");
    }
    f.WriteLogin(f.uli, f.tmp.path() + "fehlt.db");
    {
        vq::TCryIniFile ini(f.uli, vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "MASTERULI", "$" + central);
    }
    const auto run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_EQ(run.stderrText.find("Warnung"), std::string::npos) << run.stderrText;
    EXPECT_EQ(f.Inp("W260Client", "frmW260Client", "Page1"), "0");
}

TEST(W260ClientProgram, UpgradesAnEmptyBaseDatabaseOnStart) {
    ClientFolder f;
    f.MakeBase();
    ASSERT_EQ(f.Version(), "2.0.2");
    f.WriteLogin();
    auto run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_EQ(f.Version(), "2.0.6");
}

// Refused databases end the program with the warning and without a main window.
TEST(W260ClientProgram, RefusesDatabasesItCannotUse) {
    struct Case {
        const char* name;
        const char* version;  // nullptr: no database file at all
        std::string warning;  // after the database's name
    };
    const std::vector<Case> cases = {
        {"1.9", "1.9",
         "\" ist nicht für die Verarbeitung mit der aktuellen Programmversion geeignet. | "
         "Bitte fragen Sie Ihren System-Administrator."},
        {"no version", "", "\" ist nicht für die Verarbeitung"},
        {"missing file", nullptr, "\" kann nicht geöffnet werden: | Die Datenbankdatei \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFolder f;
        if (c.version) {
            f.MakeDemo();
            f.SetVersion(c.version);
        }
        f.WriteLogin();
        auto run = Start(f);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.stdoutText, "");
        EXPECT_NE(run.stderrText.find("Warnung: Die Datenbank \"" + f.db + c.warning),
                  std::string::npos)
            << run.stderrText;
        EXPECT_NE(run.stderrText.find("Bitte fragen Sie Ihren System-Administrator."),
                  std::string::npos);
        if (c.version) {
            EXPECT_EQ(f.Version(), c.version);
        }
    }
}

// What stands where the database file should be, and is none, is named by what it is, in one
// warning that says everything once, the engine's words under its details; the program ends
// without a window.
TEST(W260ClientProgram, DamagedDatabaseFilesAreNamedByWhatTheyAre) {
    struct Case {
        const char* name;
        std::function<void(const ClientFolder&)> prepare;
        std::string reason;
        std::string engine;  // the engine's words, in the details
    };
    const auto cut = [](const ClientFolder& f, std::size_t keep) {
        f.MakeDemo();
        std::filesystem::resize_file(f.db, keep ? keep : std::filesystem::file_size(f.db) / 2);
    };
    const std::vector<Case> cases = {
        {"a folder", [](const ClientFolder& f) { std::filesystem::create_directory(f.db); },
         "Der angegebene Pfad ist ein Ordner, keine Datenbankdatei.",
         "The path is a folder, not a database file"},
        {"a text file",
         [](const ClientFolder& f) { f.tmp.write("planung.db", "Kosten 2024\r\nTiefbau;12\r\n"); },
         "Die Datei ist keine Datenbankdatei.", "file is not a database"},
        {"cut off", [&](const ClientFolder& f) { cut(f, 0); }, "Die Datenbankdatei ist beschädigt.",
         "database disk image is malformed (the file is "
         "shorter than its header says: cut off)"},
        {"cut off in its header", [&](const ClientFolder& f) { cut(f, 60); },
         "Die Datenbankdatei ist beschädigt.",
         "database disk image is malformed (the file is shorter than its header)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFolder f;
        c.prepare(f);
        f.WriteLogin();
        auto run = Start(f);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.stdoutText, "");
        std::string warnings;
        std::istringstream lines(run.stderrText);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Warnung:", 0) == 0) warnings += line + "\n";
        // Without a display the details follow the text of the box.
        const std::string box = "Warnung: Die Datenbank \"" + f.db +
                                "\" kann nicht geöffnet werden: | " + c.reason +
                                " | Bitte fragen Sie Ihren System-Administrator. | APPLOG;";
        EXPECT_EQ(warnings.rfind(box, 0), 0u) << run.stderrText;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << run.stderrText;
        EXPECT_NE(warnings.find(";" + c.engine + ": " + f.db + ";\n"), std::string::npos)
            << run.stderrText;
    }
}

// The warnings of a run, one line each.
std::vector<std::string> Warnings(const std::string& stderrText) {
    std::vector<std::string> out;
    std::istringstream lines(stderrText);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Warnung:", 0) == 0) out.push_back(line);
    return out;
}

// A login file that cannot name the database ends the program with one warning that names the
// file and what is wrong with it.
TEST(W260ClientProgram, AnUnusableLoginFileIsNamedWithItsFault) {
    struct Case {
        const char* name;
        std::function<void(const ClientFolder&)> prepare;
        std::vector<std::pair<std::string, std::string>> env;
        std::string warning;  // after "Die Anmeldedatei \"<file>\""
        std::string read = {};  // what reading met, said in the same warning
    };
    const std::vector<Case> cases = {
        {"missing", [](const ClientFolder&) {}, {}, " gibt es nicht."},
        {"a folder",
         [](const ClientFolder& f) { std::filesystem::create_directory(f.uli); },
         {},
         ""},
        {"a device",
         [](const ClientFolder& f) { std::filesystem::create_symlink("/dev/zero", f.uli); },
         {},
         ""},
        {"empty",
         [](const ClientFolder& f) { f.tmp.write("W260Client.uli", ""); },
         {},
         " nennt keine Datenbank (kein Datenbanktyp DBTYPE): sie ist leer, beschädigt oder mit "
         "dem Schlüssel einer anderen Installation verschlüsselt."},
        {"another installation's key",
         [](const ClientFolder& f) {
             f.WriteLogin();
             f.tmp.write("fremd.key",
                         "KEY1=" + std::string(80, 'a') + "\nKEY2=" + std::string(80, 'b') + "\n");
         },
         {{"W260_KEY_FILE", "fremd.key"}},
         " nennt keine Datenbank (kein Datenbanktyp DBTYPE)"},
        {"a key file that cannot be used",
         [](const ClientFolder& f) {
             f.WriteLogin();
             f.tmp.write("kaputt.key", "KEY1=kaputt\n");
         },
         {{"W260_KEY_FILE", "kaputt.key"}},
         " nennt keine Datenbank (kein Datenbanktyp DBTYPE)",
         "Schlüsseldatei aus W260_KEY_FILE: Die Datei"},
        {"unknown type",
         [](const ClientFolder& f) {
             f.tmp.write("W260Client.uli", "[USERLOGIN]\r\nDBTYPE=FOXPRO\r\n");
         },
         {},
         " nennt den unbekannten Datenbanktyp \"FOXPRO\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFolder f;
        f.MakeDemo();
        c.prepare(f);
        std::vector<std::pair<std::string, std::string>> env = {
            {"QT_QPA_PLATFORM", "offscreen"}, {"W260_CLIENT_QUIT_AFTER_START", "1"}};
        for (auto [key, value] : c.env) env.emplace_back(key, f.tmp.path() + value);
        const std::string program = f.tmp.path() + "W260Client";
        std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
        auto run = testsupport::runProgram("/usr/bin/timeout", {"-k", "10", "120", program}, env);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.stdoutText, "");
        const std::string named = c.warning.empty()
                                      ? "Die Datei \"" + f.uli + "\" ist keine"
                                      : "Die Anmeldedatei \"" + f.uli + "\"" + c.warning;
        EXPECT_NE(run.stderrText.find(named), std::string::npos) << run.stderrText;
        const auto warnings = Warnings(run.stderrText);
        ASSERT_EQ(warnings.size(), 1u) << run.stderrText;
        EXPECT_NE(warnings[0].find(c.read), std::string::npos) << warnings[0];
        EXPECT_EQ(run.stderrText.find("Unbekannter Datenbanktyp"), std::string::npos);
    }
}

// A central login file that cannot be read adds nothing: the program starts on its own login
// file's database, and the central file is named in one warning.
TEST(W260ClientProgram, ACentralLoginFileThatCannotBeReadIsNamedOnce) {
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    const std::string central = f.tmp.path() + "zentral.uli";
    std::filesystem::create_symlink("/dev/zero", central);
    {
        vq::TCryIniFile ini(f.uli, vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "MASTERULI", "$" + central);
    }
    const auto run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_EQ(Warnings(run.stderrText), std::vector<std::string>{"Warnung: Die Datei \"" + central +
                                                                 "\" ist keine gewöhnliche Datei."})
        << run.stderrText;
}

// A database without a column the client reads is refused with the column named.
TEST(W260ClientProgram, ADatabaseWithoutAColumnItNeedsIsRefused) {
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Execute("ALTER TABLE MST_MasterTexte DROP COLUMN MST_Text"), "");
    });
    auto run = Start(f);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_NE(run.stderrText.find("Die Datenbank \"" + f.db +
                                  "\" kann nicht verwendet werden. Der Datenbank fehlt, was das "
                                  "Programm braucht: | Spalten: MST_Text (MST_MasterTexte)"),
              std::string::npos)
        << run.stderrText;
}

// A DIRTEMP that names a missing folder is said at the start; the program still opens.
TEST(W260ClientProgram, AMissingTemporaryFolderIsSaidAtStart) {
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    std::filesystem::remove_all(f.temp);
    auto run = Start(f);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_NE(run.stderrText.find("Den Ordner \"" + f.temp +
                                  "\" für die Benutzereinstellungen und Berichte (DIRTEMP der "
                                  "Anmeldedatei) gibt es nicht."),
              std::string::npos)
        << run.stderrText;
}

// A database file the user may read but not write: the program says so at its start and opens
// its window. (Run as another user, since the owner of the test process may write anything.)
TEST(W260ClientProgram, ADatabaseFileThatCannotBeWrittenIsAnnouncedAtStart) {
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    const std::string program = f.tmp.path() + "W260Client";
    std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
    std::vector<std::string> args = {"-k", "10", "120"};
    using std::filesystem::perms;
    if (::geteuid() == 0) {
        // Everything readable by the other user, the temporary folder writable; the database
        // file and its folder stay the owner's alone to write.
        std::filesystem::permissions(f.tmp.path(), perms::owner_all | perms::group_read |
                                                       perms::group_exec | perms::others_read |
                                                       perms::others_exec);
        std::filesystem::permissions(f.temp, perms::all);
        for (const std::string& file : {f.uli, f.db})
            std::filesystem::permissions(file, perms::owner_read | perms::owner_write |
                                                   perms::group_read | perms::others_read);
        args.insert(args.end(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        std::filesystem::permissions(f.db,
                                     perms::owner_read | perms::group_read | perms::others_read);
    }
    args.push_back(program);
    auto run = testsupport::runProgram("/usr/bin/timeout", args,
                                       {{"QT_QPA_PLATFORM", "offscreen"},
                                        {"W260_CLIENT_QUIT_AFTER_START", "1"},
                                        {"HOME", f.temp}});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, kFirstPage);
    EXPECT_NE(
        run.stderrText.find("Die Datenbankdatei \"" + f.db + "\" kann nicht geschrieben werden"),
        std::string::npos)
        << run.stderrText;
}

// Per-user files that are there but cannot be read (a named pipe, a device, a file too large,
// a link that leads nowhere) neither hang nor end the program: it starts with the standard
// values, says so, and leaves those files as they are when it ends.
TEST(W260ClientProgram, UnusablePerUserFilesGiveTheStandardValuesAndStayUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"named pipe", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         "ist keine gewöhnliche Datei."},
        {"device",
         [](const std::string& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "ist keine gewöhnliche Datei."},
        {"loop", [](const std::string& file) { std::filesystem::create_symlink(file, file); },
         "kann nicht gelesen werden."},
    };
    for (const Case& c : cases) {
        for (const char* ext : {"inp", "im1", "ip1"}) {
            SCOPED_TRACE(std::string(c.name) + " " + ext);
            ClientFolder f;
            f.MakeDemo();
            f.WriteLogin();
            const std::string file = f.temp + "W260Client." + ext;
            c.make(file);
            auto run = Start(f);
            ASSERT_EQ(run.exitCode, 0) << run.stderrText;
            EXPECT_EQ(run.stdoutText, kFirstPage);
            EXPECT_NE(run.stderrText.find("Benutzerdateien können nicht gelesen werden:"),
                      std::string::npos)
                << run.stderrText;
            EXPECT_NE(run.stderrText.find("\"" + file + "\" " + c.reason), std::string::npos)
                << run.stderrText;
            const auto type = std::filesystem::symlink_status(file).type();
            EXPECT_EQ(type, std::string(c.name) == "named pipe"
                                ? std::filesystem::file_type::fifo
                                : std::filesystem::file_type::symlink);
        }
    }
    // A tree-state file larger than a tree-state file can be: read no further than its size.
    ClientFolder f;
    f.MakeDemo();
    f.WriteLogin();
    const std::string big = f.temp + "W260Client.im1";
    std::filesystem::resize_file(f.tmp.write("temp/W260Client.im1", "1.1\r\n"),
                                 vq::TW260::kMaxTreeStateBytes + 1);
    auto run = Start(f);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("\"" + big + "\" ist größer als 16 MB."), std::string::npos)
        << run.stderrText;
    EXPECT_EQ(std::filesystem::file_size(big), vq::TW260::kMaxTreeStateBytes + 1);
}

}  // namespace
