// The program W260Repo as the client runs it: a copy of the program with Qel103 and its own
// login file in a folder, requests written by the report-server client (or by the request
// document directly), the demo database, the templates of the source tree. The written files are
// read back with pdftotext and openpyxl; the responses from the exchange files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "cmod_TypCodes.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "repo_fixture.h"
#include "shell_opener.h"
#include "stand_in_opener.h"

namespace {

using repotest::FileThere;
using repotest::ReadResponse;
using repotest::InOrder;
using repotest::ServerFolder;
using testsupport::TempDir;

const std::string kReports = std::string(W260_REPORTS_DIR) + "/";

// The planners' side: a login component with the client's folders and the demo database, and
// the report-server client that writes the exchange file and starts the server.
struct Client {
    explicit Client(const ServerFolder& server, const std::string& database) {
        // A blank in the folder of the exchange file and the outputs, as planners' folders have.
        temp = tmp.path() + "Eigene Berichte/";
        std::filesystem::create_directories(temp);
        login = new vq::TUserLogin(&owner);
        login->SetRepServer(server.program);
        login->SetDirTemp("$" + temp);
        login->SetDirRepo("$" + kReports);
        login->SetDbType("ADOMDB");
        login->SetDbDatabaseFile(database);
        rpc = new vq::TRpcClient(&owner);
        rpc->SetUserLogin(login);
        rpc->SetReportModus(vq::rmOutput);
    }

    // Asks for a report; the client's error text (empty on success).
    std::string Ask(const std::string& sReport, vq::TAusgabeTyp typ) {
        rpc->Rm_Methode = sReport;
        rpc->Rm_ReportName = sReport;
        rpc->SetReportTypAusgabe(typ);
        return rpc->Execute();
    }
    const vq::TParamRpcResponse& Response() const { return *rpc->ParamRpc()->Pr_Response(); }

    TempDir tmp;
    std::string temp;
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TRpcClient* rpc = nullptr;
};

class W260RepoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ServerFolder();
        (void)repotest::DemoDatabase();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static ::testing::AssertionResult TemplatesThere() {
        return repotest::TemplatesIn(kReports, {"QEB91.fr3", "QEB94.fr3", "QEB81.fr3"});
    }

    // Writes a request document straight into an exchange file (as the client would).
    std::string WriteRequest(const std::string& sMethode, const std::string& sTyp,
                             const std::string& sMode, const std::string& sDatabase,
                             const std::string& sReportDir = kReports) {
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.Pr_Request()->SetRq_DbType("ADOMDB");
        doc.Pr_Request()->SetRq_DatabaseFile(sDatabase);
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode(sMethode);
        rm.SetRm_ReportName(sMethode);
        rm.SetRm_ReportDir(sReportDir);
        rm.SetRm_OutputClientDir(tmp.path());
        rm.SetRm_OutputFileType(sTyp);
        rm.SetRm_ViewerModus(sMode);
        rm.SetRm_TransferTyp("INIFILE");
        doc.Pr_Response()->SetRc_Code(9999);
        std::string file = tmp.path() + "REPO0001.REP";
        EXPECT_TRUE(doc.SaveIni(file));
        return file;
    }

    static ServerFolder* server;
    TempDir tmp;
};

ServerFolder* W260RepoTest::server = nullptr;

TEST_F(W260RepoTest, CataloguePdfThroughTheClient) {
    ASSERT_TRUE(TemplatesThere());
    Client client(*server, repotest::DemoDatabase());
    ASSERT_EQ(client.Ask("QEB91", vq::atPDF), "");

    const auto& rc = client.Response();
    EXPECT_EQ(rc.Rc_Code(), 0);
    EXPECT_EQ(rc.Rc_FileName(), client.temp + "QEB910001.pdf");
    ASSERT_TRUE(FileThere(rc.Rc_FileName()));
    EXPECT_TRUE(InOrder(repotest::PdfText(rc.Rc_FileName()),
                        {"Abwasserverband Musterstadt", "Kläranlage", "Mechanische Reinigung",
                         "Rechenanlage", "Sand- und Fettfang", "Biologische Reinigung",
                         "Belebungsbecken", "Abwasserpumpwerk", "Pumpstation", "Druckleitung"}));
    // The exchange file holds the whole response, file length included.
    auto back = ReadResponse(client.rpc->Rm_IniFilename);
    EXPECT_EQ(back.Rc_FileLength(), repotest::FileSize(rc.Rc_FileName()));
    EXPECT_GT(back.Rc_FileDate(), 40000.0);
}

TEST_F(W260RepoTest, RulesByLevelAndProjectReportAsPdf) {
    ASSERT_TRUE(TemplatesThere());
    Client client(*server, repotest::DemoDatabase());
    ASSERT_EQ(client.Ask("QEB94", vq::atPDF), "");
    std::string text = repotest::PdfText(client.Response().Rc_FileName());
    EXPECT_TRUE(InOrder(text, {"Anlagen-Typ", "Kläranlage", "Mechanische Reinigung"}));
    EXPECT_NE(text.find("Anlagen-Bereich"), std::string::npos);

    ASSERT_EQ(client.Ask("QEB81", vq::atPDF), "");
    text = repotest::PdfText(client.Response().Rc_FileName());
    // 1.1.1.1 sums its elements 8.500 and 42.000.
    EXPECT_TRUE(InOrder(text, {"Kläranlage", "Mechanische Reinigung", "Rechenanlage", "50.500,00"}))
        << text;
    EXPECT_NE(text.find("8.500,00"), std::string::npos);
}

TEST_F(W260RepoTest, ExportFormatsThroughTheClient) {
    ASSERT_TRUE(TemplatesThere());
    Client client(*server, repotest::DemoDatabase());
    struct Case {
        vq::TAusgabeTyp typ;
        const char* ext;
        const char* start;
    };
    for (const Case& c : {Case{vq::atRTF, "rtf", "{\\rtf"}, Case{vq::atHTM, "html", "<!DOCTYPE"},
                          Case{vq::atXML, "xml", "<?xml"}, Case{vq::atXLS, "xls", "\xD0\xCF"}}) {
        SCOPED_TRACE(c.ext);
        ASSERT_EQ(client.Ask("QEB91", c.typ), "");
        const std::string file = client.Response().Rc_FileName();
        EXPECT_EQ(file, client.temp + "QEB910001." + c.ext);
        std::string content = testsupport::readFile(file);
        EXPECT_EQ(content.rfind(c.start, 0), 0u) << content.substr(0, 40);
        if (c.typ != vq::atXLS) {
            EXPECT_NE(content.find("Rechenanlage"), std::string::npos);
        }
    }
    // The binary spreadsheet read back by an independent reader.
    auto r = repotest::Python(
        "import xlrd,sys\n"
        "b=xlrd.open_workbook(sys.argv[1] if len(sys.argv)>1 else '" +
        client.temp +
        "QEB910001.xls')\n"
        "s=b.sheet_by_index(0)\n"
        "print('|'.join(str(c.value) for r in range(s.nrows) for c in s.row(r)))\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(InOrder(r.stdoutText, {"Kläranlage", "Rechenanlage", "Abwasserpumpwerk"}));
}

TEST_F(W260RepoTest, WorkbooksThroughTheLibrary) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.xlsx", "QEB81.xlsx"}));
    Client client(*server, repotest::DemoDatabase());
    ASSERT_EQ(client.Ask("QEB91", vq::atXLSX), "");
    std::string book = client.Response().Rc_FileName();
    EXPECT_EQ(book, client.temp + "QEB91_0001.xlsx");
    ASSERT_TRUE(FileThere(book));
    auto back = ReadResponse(client.rpc->Rm_IniFilename);
    EXPECT_EQ(back.Rc_FileLength(), repotest::FileSize(book));

    auto r = repotest::Python(
        "import openpyxl\n"
        "ws=openpyxl.load_workbook('" +
        book +
        "').worksheets[0]\n"
        "print('|'.join(str(c) for row in ws.iter_rows(values_only=True)"
        " for c in row if c is not None))\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(InOrder(
        r.stdoutText, {"Kläranlage", "Mechanische Reinigung", "Rechenanlage", "Abwasserpumpwerk"}))
        << r.stdoutText;

    ASSERT_EQ(client.Ask("QEB81", vq::atXLSX), "");
    book = client.Response().Rc_FileName();
    ASSERT_TRUE(FileThere(book)) << book;
    r = repotest::Python(
        "import openpyxl\n"
        "ws=openpyxl.load_workbook('" +
        book +
        "').worksheets[0]\n"
        "print('|'.join(str(c) for row in ws.iter_rows(values_only=True)"
        " for c in row if c is not None))\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(InOrder(r.stdoutText, {"Kläranlage", "Rechenanlage", "50500"})) << r.stdoutText;
}

TEST_F(W260RepoTest, WorkbookWithoutLibraryIsAFailure) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.xlsx"}));
    ServerFolder bare(false);
    Client client(bare, repotest::DemoDatabase());
    EXPECT_EQ(client.Ask("QEB91", vq::atXLSX), "Plugin \"QEL103.DLL\" nicht installiert.");
    EXPECT_EQ(client.Response().Rc_Code(), 1);
    EXPECT_EQ(client.Response().Rc_FileName(), "");
}

// An output the desktop does not open (no opener at all, none for the type, a program that
// fails) is a success whose answer says so; the server does not write that answer on its
// terminal as a warning, as it does a real one (its spreadsheet library missing).
TEST_F(W260RepoTest, AnOutputNotOpenedIsAnsweredNotWarnedOf) {
    ASSERT_TRUE(TemplatesThere());
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.xlsx"}));
    const std::string log = tmp.path() + "geoeffnet.txt";
    const auto opener = [&](const std::string& dir, int exitCode) {
        const std::string path =
            tmp.write(dir + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexit " +
                                             std::to_string(exitCode) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return tmp.path() + dir;
    };
    tmp.write("leer/.keep", "");
    struct Case {
        const char* typ;
        const char* mode;
        std::string path;   // the folders W260Repo looks for xdg-open in
        std::string grund;  // empty: opened
    };
    const Case cases[] = {
        {"PDF", "VIEWER", tmp.path() + "leer",
         "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"xdg-open\" wurde nicht "
         "gefunden)."},
        {"XLSX", "OUTPUT", opener("ohne", 3),
         "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet (xdg-open: Exit-Code "
         "3)."},
        {"RTF", "SHOW", opener("fehler", 4),
         "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4)."},
        {"PDF", "VIEWER", opener("offen", 0), ""},
    };
    std::string handed;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.mode + " " + c.path);
        const std::string file = WriteRequest("QEB91", c.typ, c.mode, repotest::DemoDatabase());
        auto run = server->RunLimited(file, {{"W260_NO_SHELL_OPEN", "0"}, {"PATH", c.path}});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Code(), 0);
        const std::string out = r.Rc_FileName();
        ASSERT_TRUE(FileThere(out)) << out;
        const std::string name = std::filesystem::path(out).filename().string();
        EXPECT_EQ(r.Rc_Text(), c.grund.empty()
                                   ? std::string()
                                   : "Der Bericht wurde erstellt. Die Datei \"" + name +
                                         "\" kann nicht geöffnet werden: " + c.grund +
                                         " Sie liegt im Ordner \"" + tmp.path() + "\".");
        EXPECT_EQ(run.stderrText.find("Warnung:"), std::string::npos) << run.stderrText;
        EXPECT_EQ(run.stderrText.find("Fehler:"), std::string::npos) << run.stderrText;
        if (c.path != tmp.path() + "leer") handed += out + "\n";
    }
    EXPECT_EQ(testsupport::readFile(log), handed);

    ServerFolder bare(false);
    const std::string file = WriteRequest("QEB91", "XLSX", "OUTPUT", repotest::DemoDatabase());
    auto run = bare.RunLimited(file, {});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(ReadResponse(file).Rc_Code(), 1);
    EXPECT_NE(run.stderrText.find("Warnung: Plugin \"QEL103.DLL\" nicht installiert.\n"),
              std::string::npos)
        << run.stderrText;
}

// The desktop may need longer to say that it cannot open an output than the server waits for
// it (on a busy machine), or run the viewer itself and stay until it is closed. The server
// answers all the same, the output opened as far as it knows, and the exchange file's companion
// tells how the opener ended whenever it does.
TEST_F(W260RepoTest, AnOpenerThatOutlivesTheAnswerIsToldInTheCompanionFile) {
    ASSERT_TRUE(TemplatesThere());
    const std::string started = tmp.path() + "gestartet", release = tmp.path() + "los";
    struct Case {
        const char* name;
        std::string path;  // the folder of the stand-in for xdg-open
        std::function<void()> end;
        std::string grund;  // empty: opened
    } cases[] = {
        {"fails after 5 s", testsupport::StandInOpener(tmp, "spaet", "sleep 5\nexit 4"), [] {},
         "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4)."},
        {"a viewer in front",
         testsupport::StandInOpener(tmp, "bleibt",
                                    testsupport::RunsUntilReleased(started, release)),
         [&] { tmp.write("los", "0"); }, ""},
    };
    testsupport::ManualLaterRunner timers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteRequest("QEB91", "PDF", "VIEWER", repotest::DemoDatabase());
        auto run = server->RunLimited(file, {{"W260_NO_SHELL_OPEN", "0"}, {"PATH", c.path}});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Code(), 0);
        EXPECT_EQ(r.Rc_Text(), "");
        EXPECT_TRUE(FileThere(r.Rc_FileName())) << r.Rc_FileName();

        // The opener still runs: nothing is known yet.
        std::optional<std::string> outcome;
        ASSERT_TRUE(os::followLateOutcome(vq::ChangeExt(file, "REX"),
                                          [&](const std::string& grund) { outcome = grund; }));
        ASSERT_TRUE(timers.RunUntil([] { return true; }));
        EXPECT_FALSE(outcome.has_value());
        c.end();
        ASSERT_TRUE(timers.RunUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.grund);
    }
    EXPECT_TRUE(FileThere(started));
}

TEST_F(W260RepoTest, FailureResponsesOfBadRequests) {
    // An exchange file that does not exist gets one with the failure response; a second
    // argument is ignored.
    std::string missing = tmp.path() + "REPO0099.REP";
    auto run = server->Run({missing, tmp.path() + "other.REP"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(FileThere(tmp.path() + "other.REP"));
    auto rc = ReadResponse(missing);
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_EQ(rc.Rc_Text(), "Fehler beim Zugriff auf Ini-Datei \"" + missing + "\".");

    // An exchange file that cannot be read is answered the same way.
    std::string garbage =
        tmp.write("REPO0098.REP", std::string("VQCRYPT\0\x09", 9) + std::string(40, 'x'));
    EXPECT_EQ(server->Run({garbage}).exitCode, 0);
    EXPECT_EQ(ReadResponse(garbage).Rc_Text(),
              "Fehler beim Zugriff auf Ini-Datei \"" + garbage + "\".");

    struct Case {
        const char* methode;
        const char* typ;
        const char* mode;
        std::string database;
        std::string expected;  // a part of the text
    };
    const std::vector<Case> cases = {
        {"QEB77", "PDF", "OUTPUT", repotest::DemoDatabase(),
         "Report mit Namen \"QEB77\" nicht vorgesehen"},
        {"QEB94", "XLSX", "OUTPUT", repotest::DemoDatabase(),
         "Berichtsvorlage \"" + kReports + "QEB94.XLSX\" ist nicht vorhanden."},
        {"QEB91", "PDF", "SHOW", repotest::DemoDatabase(),
         "Die Vorschau kann nicht angezeigt werden: Es ist keine Anzeige vorhanden."},
        {"QEB91", "PDF", "DESIGNER", repotest::DemoDatabase(),
         "Der Berichtsdesigner kann nicht angezeigt werden"},
        // Types the server writes no file of; nothing is written or swept for them.
        {"QEB91", "", "OUTPUT", repotest::DemoDatabase(),
         "Für den Bericht ist kein Ausgabetyp angegeben; möglich sind PDF, XLS, XML, RTF, HTM "
         "und XLSX."},
        {"QEB91", "DOC", "VIEWER", repotest::DemoDatabase(),
         "Der Ausgabetyp \"DOC\" wird nicht unterstützt; möglich sind PDF, XLS, XML, RTF, HTM "
         "und XLSX."},
        // The database that cannot be reached is named in the answer, in German, the database
        // layer's line behind it.
        {"QEB91", "PDF", "OUTPUT", tmp.path() + "kein/Ordner/demo.mdb",
         "Die Datenbankdatei \"" + tmp.path() +
             "kein/Ordner/demo.mdb\" gibt es nicht. Details: "
             "APPLOG;"},
    };
    ASSERT_TRUE(TemplatesThere());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.methode) + " " + c.typ + " " + c.mode + " " + c.database);
        std::string file = WriteRequest(c.methode, c.typ, c.mode, c.database);
        EXPECT_EQ(server->Run({file}).exitCode, 0);
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Code(), 1);
        EXPECT_FALSE(r.Rc_Text().empty());
        EXPECT_NE(r.Rc_Text().find(c.expected), std::string::npos) << r.Rc_Text();
        EXPECT_EQ(r.Rc_FileName(), "");
    }
    EXPECT_TRUE(repotest::FilesIn(tmp.path()).size() <= 4u);  // no outputs of failed requests

    // Without an argument nothing is served and nothing written.
    EXPECT_EQ(server->Run({}).exitCode, 0);
}

// An output type the server writes no file of is refused before any output name is chosen: the
// sweep of old outputs, which takes every file of the base name for an empty type, never runs.
TEST_F(W260RepoTest, AnEmptyOutputTypeLeavesTheFolderAlone) {
    ASSERT_TRUE(TemplatesThere());
    // Templates and outputs in one folder, everything in it older than any lifetime.
    std::string dir = tmp.path() + "Vorlagen und Ausgaben/";
    std::filesystem::create_directories(dir);
    repotest::CopyFile(kReports + "QEB91.fr3", dir + "QEB91.fr3");
    tmp.write("Vorlagen und Ausgaben/QEB91 Angebot.pdf", "%PDF-1.4 eines Benutzers");
    for (const auto& f : repotest::FilesIn(dir))
        std::filesystem::last_write_time(
            dir + f, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    std::string file = WriteRequest("QEB91", " ", "OUTPUT", repotest::DemoDatabase(), dir);
    EXPECT_EQ(server->Run({file}).exitCode, 0);
    auto r = ReadResponse(file);
    EXPECT_EQ(r.Rc_Code(), 1);
    EXPECT_EQ(r.Rc_Text(),
              "Für den Bericht ist kein Ausgabetyp angegeben; möglich sind PDF, XLS, XML, RTF, "
              "HTM und XLSX.");
    EXPECT_EQ(repotest::FilesIn(dir), (std::vector<std::string>{"QEB91 Angebot.pdf", "QEB91.fr3"}));
}

// Where no person can see a window (a display that does not answer, the offscreen platform),
// every request ends with its answer: exports are written without their dialogs, the preview
// and the designer are answered with a text. The time limit turns a run that waits for a
// window into a failure.
TEST_F(W260RepoTest, WithoutAUsableDisplayEveryRequestEnds) {
    ASSERT_TRUE(TemplatesThere());
    using Env = std::vector<std::pair<std::string, std::string>>;
    const Env nowhere = {{"DISPLAY", ":4711"}};
    const Env nowhereXcb = {{"DISPLAY", ":4711"}, {"QT_QPA_PLATFORM", "xcb"}};
    const Env offscreen = {{"QT_QPA_PLATFORM", "offscreen"}};
    const std::string preview =
        "Die Vorschau kann nicht angezeigt werden: Es ist keine Anzeige vorhanden.";
    const std::string designer =
        "Der Berichtsdesigner kann nicht angezeigt werden: Es ist keine Anzeige vorhanden.";
    struct Case {
        Env env;
        const char* typ;
        const char* mode;
        std::string answer;      // Rc_Text; empty: a file of this extension is written
        const char* extension;
    };
    const std::vector<Case> cases = {
        {nowhere, "PDF", "OUTPUT", "", ".pdf"},
        {nowhere, "PDF", "SHOW", preview, nullptr},
        {nowhereXcb, "RTF", "OUTPUT", "", ".rtf"},
        {nowhereXcb, "PDF", "DESIGNER", designer, nullptr},
        {offscreen, "XLS", "OUTPUT", "", ".xls"},
        {offscreen, "RTF", "SHOW", "", ".rtf"},
        {offscreen, "HTM", "OUTPUT", "", ".html"},
        {offscreen, "HTML", "OUTPUT", "", ".html"},
        {offscreen, "XML", "EXPORT", "", ".xml"},
        {offscreen, "PDF", "SHOW", preview, nullptr},
        {offscreen, "PDF", "DESIGNER", designer, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.back().first + "=" + c.env.back().second + " " + c.typ + " " + c.mode);
        std::string file = WriteRequest("QEB91", c.typ, c.mode, repotest::DemoDatabase());
        auto run = server->RunLimited(file, c.env);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Text(), c.answer);
        EXPECT_EQ(r.Rc_Code(), c.answer.empty() ? 0 : 1);
        if (!c.extension) continue;
        const std::string out = r.Rc_FileName();
        ASSERT_TRUE(FileThere(out)) << out;
        EXPECT_EQ(std::filesystem::path(out).extension().string(), c.extension);
        std::ifstream in(out, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head == "%PDF", std::string(c.typ) == "PDF") << out;
    }
}

// An exception that nothing foresaw ends the serving early (here running out of memory while
// the server's login file names an endless file); the request still gets its answer.
TEST_F(W260RepoTest, AnUnforeseenFailureIsStillAnswered) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a program built with a sanitizer neither starts in a limited address space "
                    "nor sees an allocation fail: the sanitizer ends it";
#endif
    ASSERT_TRUE(TemplatesThere());
    ServerFolder srv;
    srv.tmp.write("W260Repo.uli", "[USERLOGIN]\r\nMASTERULI=$/dev/zero\r\nDIRTEMP=$" +
                                      srv.serverTemp + "\r\n");
    std::string file = WriteRequest("QEB91", "PDF", "OUTPUT", repotest::DemoDatabase());
    auto run = testsupport::runProgram("/usr/bin/prlimit",
                                       {"--as=700000000", "--", srv.program, file});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    auto r = ReadResponse(file);
    EXPECT_NE(r.Rc_Code(), 9999);  // the client's preset
    if (r.Rc_Code() != 0) {
        EXPECT_NE(r.Rc_Text(), "");
    }
    EXPECT_GT(r.Rc_Time(), 0);
}

// A template whose expression is nested thousands of levels deep is refused with the file and
// the line, instead of the server running out of stack.
TEST_F(W260RepoTest, ExpressionsNestedTooDeepAreRefusedWithFileAndLine) {
    std::string dir = tmp.path() + "Vorlagen/";
    std::filesystem::create_directories(dir);
    auto deep = [](const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += open;
        s += inner;
        for (int i = 0; i < 20000; ++i) s += close;
        return s;
    };
    struct Case {
        std::string content;
        const char* line;
    } cases[] = {
        {"<band type=\"MasterData\" height=\"5\" dataset=\"DS1\">\n"
         "<text left=\"0\" top=\"0\" width=\"30\" height=\"5\">[" +
             deep("(", "1", ")") + "]</text>\n</band>",
         "in Zeile 4."},
        {"<band type=\"MasterData\" height=\"5\" dataset=\"DS1\" visible=\"" +
             deep("not ", "True", "") + "\">\n</band>",
         "in Zeile 3."},
        {"<band type=\"MasterData\" height=\"5\" dataset=\"DS1\">\n"
         "<text left=\"0\" top=\"0\" width=\"30\" height=\"5\" indent=\"" +
             deep("-", "1", "") + "\">x</text>\n</band>",
         "in Zeile 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 80));
        tmp.write("Vorlagen/QEB91.fr3",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report name=\"QEB91\">\n" +
                      c.content + "\n</report>\n");
        std::string file = WriteRequest("QEB91", "PDF", "OUTPUT", repotest::DemoDatabase(), dir);
        auto run = server->Run({file});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Code(), 1);
        EXPECT_TRUE(InOrder(r.Rc_Text(), {"Die Berichtsvorlage \"" + dir + "QEB91.fr3\"",
                                          "zu tief verschachtelt (mehr als 200 Ebenen)", c.line}))
            << r.Rc_Text().substr(0, 400);
        EXPECT_LT(r.Rc_Text().size(), 600u);
        EXPECT_EQ(r.Rc_FileName(), "");
    }
}

// A workbook template that lacks a part the filler needs is answered as damaged, naming the
// part, instead of with a workbook that no spreadsheet program opens.
TEST_F(W260RepoTest, DamagedWorkbookTemplatesNameTheMissingPart) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.xlsx", "QEB91.ini"}));
    struct Case {
        const char* damage;  // what the script leaves out
        const char* part;
    } cases[] = {
        {"sheet", "Der Teil \"xl/worksheets/sheet1.xml\" des Blatts"},
        {"types", "Der Teil \"[Content_Types].xml\""},
        {"data", "Der Abschnitt \"sheetData\" mit den Zellen fehlt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string dir = tmp.path() + c.damage + "/";
        std::filesystem::create_directories(dir);
        repotest::CopyFile(kReports + "QEB91.ini", dir + "QEB91.ini");
        auto py = repotest::Python(
            "import re, zipfile\n"
            "damage = '" + std::string(c.damage) + "'\n"
            "src = zipfile.ZipFile('" + kReports + "QEB91.xlsx')\n"
            "out = zipfile.ZipFile('" + dir + "QEB91.xlsx', 'w', zipfile.ZIP_DEFLATED)\n"
            "for i in src.infolist():\n"
            "    data = src.read(i.filename)\n"
            "    if damage == 'sheet' and i.filename == 'xl/worksheets/sheet1.xml': continue\n"
            "    if damage == 'types' and i.filename == '[Content_Types].xml': continue\n"
            "    if damage == 'data' and i.filename == 'xl/worksheets/sheet1.xml':\n"
            "        data = re.sub(rb'<sheetData.*?</sheetData>|<sheetData[^>]*/>', b'', data,\n"
            "                      flags=re.S)\n"
            "        assert b'sheetData' not in data\n"
            "    out.writestr(i, data)\n"
            "out.close()\n");
        ASSERT_EQ(py.exitCode, 0) << py.stderrText;
        ServerFolder srv(true, dir);
        std::string file = WriteRequest("QEB91", "XLSX", "OUTPUT", repotest::DemoDatabase(), dir);
        auto run = srv.Run({file});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto r = ReadResponse(file);
        EXPECT_EQ(r.Rc_Code(), 1);
        EXPECT_TRUE(InOrder(r.Rc_Text(), {"Die Arbeitsmappe", "QEB91.xlsx\" ist beschädigt: ",
                                          c.part}))
            << r.Rc_Text();
        EXPECT_EQ(r.Rc_FileName(), "");
    }
}

}  // namespace
