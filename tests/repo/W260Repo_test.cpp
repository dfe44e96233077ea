// The program W260Repo as the client runs it: a copy of the program with Qel103 and its own
// login file in a folder, requests written by the report-server client (or by the request
// document directly), the demo database, the templates of the source tree. The written files are
// read back with pdftotext and openpyxl; the responses from the exchange files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cmod_TypCodes.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "repo_fixture.h"

namespace {

using repotest::FileThere;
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
    static bool TemplatesThere() {
        return FileThere(kReports + "QEB91.fr3") && FileThere(kReports + "QEB94.fr3") &&
               FileThere(kReports + "QEB81.fr3");
    }

    // Writes a request document straight into an exchange file (as the client would).
    std::string WriteRequest(const std::string& sMethode, const std::string& sTyp,
                             const std::string& sMode, const std::string& sDatabase) {
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.Pr_Request()->SetRq_DbType("ADOMDB");
        doc.Pr_Request()->SetRq_DatabaseFile(sDatabase);
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode(sMethode);
        rm.SetRm_ReportName(sMethode);
        rm.SetRm_ReportDir(kReports);
        rm.SetRm_OutputClientDir(tmp.path());
        rm.SetRm_OutputFileType(sTyp);
        rm.SetRm_ViewerModus(sMode);
        rm.SetRm_TransferTyp("INIFILE");
        doc.Pr_Response()->SetRc_Code(9999);
        std::string file = tmp.path() + "REPO0001.REP";
        EXPECT_TRUE(doc.SaveIni(file));
        return file;
    }

    static vq::TParamRpcResponse ReadResponse(const std::string& file) {
        vq::TParamRpc back;
        EXPECT_TRUE(back.LoadIni(file)) << file;
        return *back.Pr_Response();
    }

    static ServerFolder* server;
    TempDir tmp;
};

ServerFolder* W260RepoTest::server = nullptr;

TEST_F(W260RepoTest, CataloguePdfThroughTheClient) {
    if (!TemplatesThere()) GTEST_SKIP() << "report templates not in " << kReports;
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
    if (!TemplatesThere()) GTEST_SKIP() << "report templates not in " << kReports;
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
    if (!TemplatesThere()) GTEST_SKIP() << "report templates not in " << kReports;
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
    if (!FileThere(kReports + "QEB91.xlsx") || !FileThere(kReports + "QEB81.xlsx"))
        GTEST_SKIP() << "workbook templates not in " << kReports;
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
    if (!FileThere(kReports + "QEB91.xlsx")) GTEST_SKIP() << "workbook template missing";
    ServerFolder bare(false);
    Client client(bare, repotest::DemoDatabase());
    EXPECT_EQ(client.Ask("QEB91", vq::atXLSX), "Plugin \"QEL103.DLL\" nicht installiert.");
    EXPECT_EQ(client.Response().Rc_Code(), 1);
    EXPECT_EQ(client.Response().Rc_FileName(), "");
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
        // The database that cannot be reached is named in the answer.
        {"QEB91", "PDF", "OUTPUT", tmp.path() + "kein/Ordner/demo.mdb",
         "TSQY_ADOMDB.DatabaseInit;Could not find file '" + tmp.path() + "kein/Ordner/demo.mdb'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.methode) + " " + c.typ + " " + c.mode + " " + c.database);
        if (!TemplatesThere() && c.expected.rfind("Report mit", 0) != 0) continue;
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

}  // namespace
