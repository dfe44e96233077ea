// The request processor, the report actions and the engine run in the test process: a data
// module of their own with one report action on a small template, requests written as exchange
// files, responses read back from the files.
#include "cprg_Vq_Rpc_Srv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "AppLogLine.h"
#include "cmod_Ini.h"
#include "cmod_MemData.h"
#include "cmod_date.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "html_export.h"
#include "mem_table.h"
#include "pas_ParamRpc.h"
#include "pdf_export.h"
#include "recorders.h"
#include "repo_fixture.h"
#include "report.h"
#include "report_dataset.h"
#include "rtf_export.h"
#include "xls_export.h"
#include "xml_export.h"

namespace {

using repotest::FileThere;
using testsupport::TempDir;

::testing::Environment* const kNoDisplay =
    ::testing::AddGlobalTestEnvironment(new repotest::NoDisplayEnvironment);

// TEST1 puts the operator from the one header row of DSProjekt into the page header and one line
// per row of DS1 below it. The user names set on the two datasets in the constructor are the ones
// these field references use. The PDF tests therefore expect "Kopf Betreiber X" before "Alpha" and
// "Beta".
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="TEST1">
  <band type="PageHeader" height="8">
    <text left="0" top="0" width="150" height="6">Kopf [DSProjekt."Betreiber"]</text>
  </band>
  <band type="MasterData" height="5" dataset="DS1">
    <text left="0" top="0" width="100" height="5">[DS1."Text"]</text>
  </band>
</report>
)";

// DX1 is not one of the fixture's datasets. The DYN1 action that uses this template gets its rows
// only through its OnRepoCall event, and the test then expects "Dyn Gamma" in the output.
const char* const kDynTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="DYN1">
  <band type="MasterData" height="5" dataset="DX1">
    <text left="0" top="0" width="100" height="5">Dyn [DX1."Text"]</text>
  </band>
</report>
)";

// The report server's data module in small: login, database component, tables, datasets,
// engine, export filters, the processor and the actions "TEST1" and "DYN1".
class RpcSrvTest : public ::testing::Test {
protected:
    // tmp is declared before owner, so its folders exist when this body runs and outlive every
    // component that owner destroys. The templates are on disk before any request names them.
    RpcSrvTest() {
        std::filesystem::create_directories(tmp.path() + "reports");
        std::filesystem::create_directories(tmp.path() + "out");
        std::filesystem::create_directories(tmp.path() + "srvtemp");
        tmp.write("reports/TEST1.fr3", kTemplate);
        tmp.write("reports/DYN1.fr3", kDynTemplate);

        login = new vq::TUserLogin(&owner);
        // The base name W260Repo is what the header row reports as ServerName. It is also the name
        // of the login file that the SOAP case places beside it.
        login->SetProgramPath(tmp.path() + "W260Repo");
        // The tests expect this folder back without the leading "$", both as the output folder for
        // non-client transfers and from AusgabePfad.
        login->SetDirTemp("$" + tmp.path() + "srvtemp/");
        sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
        mem1 = new vq::TkbmMemTable(&owner);
        ds1 = new vq::TfrxDBDataset(&owner);
        // These user names are the dataset names the templates refer to.
        ds1->setUserName("DS1");
        ds1->setDataSet(mem1);
        memP = new vq::TkbmMemTable(&owner);
        dsP = new vq::TfrxDBDataset(&owner);
        dsP->setUserName("DSProjekt");
        dsP->setDataSet(memP);
        rep = new vq::TfrxReport(&owner);
        pdf = new report::PdfExport(&owner);
        rtf = new report::RtfExport(&owner);
        // With this set, the RTF filter opens its own output, which is why an RTF in SHOW mode
        // reaches the recording opener.
        rtf->setOpenAfterExport(true);
        xls = new report::XlsExport(&owner);
        xml = new report::XmlExport(&owner);
        htm = new report::HtmlExport(&owner);
        // The processor must exist before the action, because Link hands it to the action.
        srv = new vq::TRpcSrv(&owner);
        srv->SetUserLogin(login);
        action = new vq::TRpcReport(&owner);
        action->SetActionName("TEST1");
        Link(action);
        action->SetFR_Memdata_1(mem1);
        action->SetFR_Dataset_1(ds1);
        // The event captures this fixture, so Fill can read eventHook and reach memP at the time a
        // request is served.
        action->SetOnRepoParamInit([this](vq::TRpcSrv* s) { Fill(s); });
    }

    // Every action shares one processor, database component, engine and set of filters. After a
    // BATCH request the preparation is therefore visible on rep, and the extra actions added in
    // later tests produce output the same way TEST1 does.
    void Link(vq::TRpcReport* a) {
        a->SetRpcSrv(srv);
        a->SetSQX(sqx);
        a->SetFR_Report(rep);
        a->SetFR_Export_PDF(pdf);
        a->SetFR_Export_RTF(rtf);
        a->SetFR_Export_XLS(xls);
        a->SetFR_Export_XML(xml);
        a->SetFR_Export_HTM(htm);
    }

    // The event of TEST1: two rows and the header row.
    void Fill(vq::TRpcSrv* s) {
        // The hook runs before any rows exist, so a hook that throws or records an internal error
        // stops the event before it fills anything.
        if (eventHook) eventHook(s);
        // The fields are defined anew on each run, because one fixture may serve several requests
        // that all go through this event.
        vq::KbmDefineFields(mem1, "Text,C40;Wert,F;");
        mem1->open();
        for (const char* t : {"Alpha", "Beta"}) {
            mem1->append();
            mem1->setField("Text", t);
            mem1->post();
        }
        // This adds the single header row that the page header reads. The operator text given here
        // is the one the PDF test looks for.
        s->ActiveRpcReport()->ErzeugeProjektKbm(memP, vq::Now(), "Betreiber X", "Abt", "2.0", 0, 0,
                                                "", "", "");
    }

    // Writes an exchange file as the client does (enciphered) and returns its path.
    std::string WriteRequest(const std::function<void(vq::TParamRpc&)>& tweak = {}) {
        // The document is enciphered like a client's, so the server has to decipher it on loading,
        // and its answer is enciphered too.
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.SetPr_UserName("tester");
        auto& rq = *doc.Pr_Request();
        // The GUID is echoed in the response's Rc_GUID.
        rq.SetRq_GUID("{REQ-1}");
        rq.SetRq_DbType("ADOMDB");
        // The database file is never created, and no shown event opens a query on it. The name
        // only travels to the login component and into the header row.
        rq.SetRq_DatabaseFile(tmp.path() + "none.mdb");
        rq.SetRq_DbPassword("geheim");
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode("TEST1");
        rm.SetRm_ReportName("TEST1");
        rm.SetRm_ReportDir(tmp.path() + "reports/");
        rm.SetRm_OutputClientDir(tmp.path() + "out/");
        rm.SetRm_OutputFileType("PDF");
        rm.SetRm_ViewerModus("OUTPUT");
        rm.SetRm_TransferTyp("INIFILE");
        // Preset to a value the server never answers with, so a code of 0 or 1 read back proves
        // the server wrote the response.
        doc.Pr_Response()->SetRc_Code(9999);
        // The tweak runs last, so it overrides any default set above.
        if (tweak) tweak(doc);
        // Every request uses the same file name, so each call replaces the previous request and
        // its response.
        std::string file = tmp.path() + "REPO0001.REP";
        EXPECT_TRUE(doc.SaveIni(file));
        return file;
    }

    // Serves the request file and reads the response back from it.
    vq::TParamRpcResponse Serve(const std::string& file) {
        // The server writes its response into the request file itself. Its returned text is
        // ignored here and checked only where a test calls it directly.
        srv->WorkOnIniDatei(file);
        vq::TParamRpc back;
        EXPECT_TRUE(back.LoadIni(file));
        return *back.Pr_Response();
    }

    // Test folder holding templates, output and temporary files, with a path that ends in a
    // separator.
    TempDir tmp;
    // Owner of every component created in these tests. The raw pointers below do not own anything.
    vq::TComponent owner{nullptr};
    vq::TUserLogin* login = nullptr;
    vq::TSQX* sqx = nullptr;
    vq::TkbmMemTable* mem1 = nullptr;
    vq::TfrxDBDataset* ds1 = nullptr;
    vq::TkbmMemTable* memP = nullptr;
    vq::TfrxDBDataset* dsP = nullptr;
    vq::TfrxReport* rep = nullptr;
    report::PdfExport* pdf = nullptr;
    report::RtfExport* rtf = nullptr;
    report::XlsExport* xls = nullptr;
    report::XmlExport* xml = nullptr;
    report::HtmlExport* htm = nullptr;
    vq::TRpcSrv* srv = nullptr;
    vq::TRpcReport* action = nullptr;
    // Runs at the start of Fill whenever a test sets it. An empty function is skipped.
    std::function<void(vq::TRpcSrv*)> eventHook;
    // Records each path the server asks the desktop to open. A non-empty failure text makes it
    // report that text instead of success.
    testsupport::RecordingOpener opener;
    testsupport::RecordingNotifier notifier;
};

TEST_F(RpcSrvTest, PdfOutputIsAnsweredWithTheFileAndItsFacts) {
    // Rc_Url is built from this base plus the output file's name.
    login->SetDataDir2("https://reports.example/");
    std::string file = WriteRequest([](vq::TParamRpc& d) {
        // The surrounding blanks and the lower case still select the action named TEST1.
        d.Pr_Methode()->SetRm_Methode(" test1 ");  // trimmed and upper-cased
    });
    auto rc = Serve(file);

    EXPECT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_Text(), "");
    EXPECT_EQ(rc.Rc_GUID(), "{REQ-1}");
    // The output is named after the report, then a four-digit counter from 0001, then the
    // lower-case extension.
    EXPECT_EQ(rc.Rc_FileName(), tmp.path() + "out/TEST10001.pdf");
    ASSERT_TRUE(FileThere(rc.Rc_FileName()));
    EXPECT_EQ(rc.Rc_FileLength(), repotest::FileSize(rc.Rc_FileName()));
    // The file date is a day number. The check only shows it was filled with a value well above
    // zero.
    EXPECT_GT(rc.Rc_FileDate(), 40000.0);
    EXPECT_EQ(rc.Rc_Url(), "https://reports.example/TEST10001.pdf");
    EXPECT_TRUE(repotest::InOrder(repotest::PdfText(rc.Rc_FileName()),
                                  {"Kopf Betreiber X", "Alpha", "Beta"}));
    // The answer is enciphered like the request, and only the owner may read it.
    EXPECT_EQ(testsupport::readFile(file).find("Rc_Code"), std::string::npos);
    // The server rewrote the exchange file with permissions 0600.
    EXPECT_EQ(repotest::FileMode(file), 0600);
    // The request's connection data went to the login component.
    EXPECT_EQ(login->DbDatabaseFile(), tmp.path() + "none.mdb");
    EXPECT_EQ(login->Password(), "geheim");
    EXPECT_TRUE(opener.opened.empty());  // OUTPUT opens nothing
}

// The lower-case mode is accepted as VIEWER, which opens the output exactly once.
TEST_F(RpcSrvTest, ViewerOpensThePdfAndShowExportsRtfWithoutPreview) {
    auto rc =
        Serve(WriteRequest([](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ViewerModus("viewer"); }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], rc.Rc_FileName());

    opener.opened.clear();
    rc = Serve(WriteRequest([](vq::TParamRpc& d) {
        d.Pr_Methode()->SetRm_ViewerModus("SHOW");
        d.Pr_Methode()->SetRm_OutputFileType("RTF");
    }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    // The PDF from the first request does not stop the RTF from taking counter 0001.
    EXPECT_EQ(rc.Rc_FileName(), tmp.path() + "out/TEST10001.rtf");
    EXPECT_EQ(testsupport::readFile(rc.Rc_FileName()).rfind("{\\rtf", 0), 0u);
    // The RTF filter opens its output by its own setting.
    EXPECT_EQ(opener.opened, std::vector<std::string>{rc.Rc_FileName()});
}

// An output that the desktop cannot open is no failure: the answer keeps the file and says
// why it was not opened and where it lies; the next request starts without that note.
TEST_F(RpcSrvTest, AnOutputTheDesktopCannotOpenIsAnsweredWithTheFileAndWhy) {
    // This is the text the recording opener reports as its failure. The response has to carry it
    // word for word.
    const std::string grund =
        "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet "
        "(xdg-open: Exit-Code 3).";
    struct Case {
        const char* mode;
        const char* type;
    } cases[] = {{"VIEWER", "PDF"}, {"SHOW", "RTF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The failure is set before each request, because the second half of the loop clears it.
        opener.failure = grund;
        auto rc = Serve(WriteRequest([&](vq::TParamRpc& d) {
            d.Pr_Methode()->SetRm_ViewerModus(c.mode);
            d.Pr_Methode()->SetRm_OutputFileType(c.type);
        }));
        EXPECT_EQ(rc.Rc_Code(), 0);
        ASSERT_TRUE(FileThere(rc.Rc_FileName()));
        EXPECT_EQ(rc.Rc_Text(), "Der Bericht wurde erstellt. Die Datei \"" +
                                    vq::FileNameWithExt(rc.Rc_FileName()) +
                                    "\" kann nicht geöffnet werden: " + grund +
                                    " Sie liegt im Ordner \"" + tmp.path() + "out/\".");
        // Opening was still attempted on the very file the response names.
        EXPECT_EQ(opener.opened.back(), rc.Rc_FileName());

        // Once the failure is cleared, the same request answers with an empty text, which shows
        // the note does not carry over to the next request.
        opener.failure.clear();
        rc = Serve(WriteRequest([&](vq::TParamRpc& d) {
            d.Pr_Methode()->SetRm_ViewerModus(c.mode);
            d.Pr_Methode()->SetRm_OutputFileType(c.type);
        }));
        EXPECT_EQ(rc.Rc_Code(), 0);
        EXPECT_EQ(rc.Rc_Text(), "");
    }
}

// One failing request: a trace name, the change made to the default request, and the exact
// response text.
struct FailureCase {
    const char* name;
    std::function<void(vq::TParamRpc&)> tweak;
    std::string expected;  // "@" stands for the test folder
};

// The band type in BROKEN.fr3 is one the engine does not know.
TEST_F(RpcSrvTest, EveryFailureIsCodeOneWithItsText) {
    tmp.write("reports/BROKEN.fr3", "<report><band type=\"Nonsense\"/></report>");
    // The cases cover an unknown method (upper-cased in the text), a missing template, a missing
    // XLSX workbook template, an import mode with no import event, SHOW and DESIGNER under the
    // global no-display environment, and an output folder that does not exist.
    const std::vector<FailureCase> cases = {
        {"unknown action", [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_Methode("qeb99"); },
         "Report mit Namen \"QEB99\" nicht vorgesehen"},
        {"template missing", [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ReportName("FEHLT"); },
         "Berichtsvorlage \"@reports/FEHLT.fr3\" ist nicht vorhanden."},
        {"workbook template missing",
         [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_OutputFileType("XLSX"); },
         "Berichtsvorlage \"@reports/TEST1.XLSX\" ist nicht vorhanden."},
        {"import without event",
         [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ViewerModus("Import"); },
         "Import-Methode für Bericht \"TEST1\" ist nicht implementiert."},
        {"preview without display",
         [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ViewerModus("SHOW"); },
         "Die Vorschau kann nicht angezeigt werden: Es ist keine Anzeige vorhanden."},
        {"designer without display",
         [](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ViewerModus("DESIGNER"); },
         "Der Berichtsdesigner kann nicht angezeigt werden: Es ist keine Anzeige vorhanden."},
        {"output folder missing",
         [this](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_OutputClientDir(tmp.path() + "no/"); },
         "Im Ausgabeverzeichnis \"@no/\" kann keine Ausgabedatei angelegt werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rc = Serve(WriteRequest(c.tweak));
        std::string expected = c.expected;
        // Only the first "@" is replaced, and each expected text holds at most one.
        if (auto p = expected.find('@'); p != std::string::npos) expected.replace(p, 1, tmp.path());
        EXPECT_EQ(rc.Rc_Code(), 1);
        EXPECT_EQ(rc.Rc_Text(), expected);
        EXPECT_EQ(rc.Rc_FileName(), "");
        // Even a failed response carries its time stamp.
        EXPECT_GT(rc.Rc_Time(), 40000.0);
    }

    // A template the engine cannot read is a failure that names the file.
    auto rc =
        Serve(WriteRequest([](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_ReportName("BROKEN"); }));
    // The engine's own reading error is not fixed text, so only the file name in it is required.
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_NE(rc.Rc_Text().find("BROKEN.fr3"), std::string::npos) << rc.Rc_Text();
}

TEST_F(RpcSrvTest, EventFailuresReachTheResponse) {
    // The exception's own text does not reach the response. The client gets the generic abort text
    // instead.
    eventHook = [](vq::TRpcSrv*) { throw std::runtime_error("boom"); };
    auto rc = Serve(WriteRequest());
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_EQ(rc.Rc_Text(), "Unvorhergesehener Programmfehler (Berichtserstellung), Abbruch.");

    // An internal error that the event records is answered as it stands.
    eventHook = [](vq::TRpcSrv* s) { s->SetPr_InternerFehler("Datenbank nicht erreichbar."); };
    rc = Serve(WriteRequest());
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_EQ(rc.Rc_Text(), "Datenbank nicht erreichbar.");

    // Without the event the action refuses, and no output file is written at all.
    action->SetOnRepoParamInit({});
    rc = Serve(WriteRequest());
    EXPECT_EQ(rc.Rc_Text(), "Berichtsmethode für Bericht \"TEST1\" ist nicht implementiert.");
    EXPECT_TRUE(repotest::FilesIn(tmp.path() + "out").empty());
}

// What an event leaves as its failure reaches the planner as the client says it: an error of the
// database layer in German with its whole line behind " Details: ", in the one line the exchange
// file holds; the server's own texts as they are, also where an operating system's English
// words in them read like a database message.
TEST_F(RpcSrvTest, DatabaseErrorsAreAnsweredInGermanWithTheirLineAsDetails) {
    // The failure holds a CR LF between the database message and the SQL statement, the way the
    // database layer reports it.
    const std::string lost = vq::FormatAppLogLine(
        "Lost connection to server during query (the connection was lost and could not be made "
        "again: Can't connect to server on '127.0.0.1' (111))\r\nbei SQL:SELECT * FROM "
        "MSR_MasterRegeln",
        "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.QueryOpen");
    // Every CR and LF becomes a space, so the whole line fits after " Details: " on the single
    // line of the exchange file.
    const std::string flat = [&] {
        std::string s = lost;
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        return s;
    }();
    struct Case {
        std::string fehler;
        std::string antwort;
    } cases[] = {
        {lost,
         "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
         "aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt es weiterhin "
         "nicht, fragen Sie Ihren System-Administrator. Details: " +
             flat},
        {"Die Arbeitsmappe \"/srv/QEB91_0001.xlsx\" kann nicht geschrieben werden: No space left "
         "on device",
         "Die Arbeitsmappe \"/srv/QEB91_0001.xlsx\" kann nicht geschrieben werden: No space left "
         "on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fehler);
        // The hook keeps a reference to c, which stays valid because Serve finishes inside this
        // loop step.
        eventHook = [&c](vq::TRpcSrv* s) { s->SetPr_InternerFehler(c.fehler); };
        const auto rc = Serve(WriteRequest());
        EXPECT_EQ(rc.Rc_Code(), 1);
        EXPECT_EQ(rc.Rc_Text(), c.antwort);
        // Served once more, an answer is not said twice.
        EXPECT_EQ(vq::TRpcSrv::AntwortText(c.antwort), c.antwort);
    }
}

// A placeholder .xls is enough for the template check to pass for an XLSX request.
TEST_F(RpcSrvTest, WorkbookRequestWithoutWorkbookIsAFailure) {
    // The template check passes (XLS is enough), but the event wrote no workbook: the answer
    // must not name a file that does not exist.
    tmp.write("reports/TEST1.xls", "x");
    auto rc =
        Serve(WriteRequest([](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_OutputFileType("XLSX"); }));
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_EQ(rc.Rc_Text(), "Für Bericht \"TEST1\" wurde keine Arbeitsmappe erstellt.");
    EXPECT_EQ(rc.Rc_FileName(), "");
}

TEST_F(RpcSrvTest, MissingExchangeFileGetsAFailureResponseOfItsOwn) {
    std::string file = tmp.path() + "REPO0042.REP";
    // A missing file is answered in two ways: the same text comes back from the call and is also
    // written as a failure response in a newly created file.
    EXPECT_EQ(srv->WorkOnIniDatei(file), "Fehler beim Zugriff auf Ini-Datei \"" + file + "\".");
    vq::TParamRpc back;
    ASSERT_TRUE(back.LoadIni(file));
    EXPECT_EQ(back.Pr_Response()->Rc_Code(), 1);
    EXPECT_EQ(back.Pr_Response()->Rc_Text(), "Fehler beim Zugriff auf Ini-Datei \"" + file + "\".");
    // The newly created file also gets owner-only permissions.
    EXPECT_EQ(repotest::FileMode(file), 0600);
}

TEST_F(RpcSrvTest, OtherTransferTypesWriteAFollowUpRequest) {
    // The "$" form is used to show that the follow-up request stores the report folder without it.
    login->SetDirRepo("$" + tmp.path() + "reports/");
    std::string file = WriteRequest([](vq::TParamRpc& d) {
        // The lower-case spelling is not taken as INIFILE. This request is treated as another
        // transfer type: its output goes to the server's folder and a follow-up request is
        // written.
        d.Pr_Methode()->SetRm_TransferTyp("inifile");
        d.SetPr_Par1("P1");
    });
    auto rc = Serve(file);
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    // The output goes to the server's temporary folder, not to the client's.
    EXPECT_EQ(rc.Rc_FileName(), tmp.path() + "srvtemp/TEST10001.pdf");
    EXPECT_TRUE(repotest::FilesIn(tmp.path() + "out").empty());

    std::string follow = tmp.path() + "srvtemp/REPOSOAP0001.REP";
    ASSERT_TRUE(FileThere(follow));
    EXPECT_EQ(repotest::FileMode(follow), 0600);
    // The follow-up is read with the same cipher directly. SetDoNotUpdateFile keeps the read from
    // rewriting it.
    vq::TCryIniFile ini(follow, vq::cymBlowfish, 1);
    ini.SetDoNotUpdateFile(true);
    EXPECT_EQ(ini.ReadString("ParamRpc", "Pr_Par1", ""), "P1");
    EXPECT_EQ(ini.ReadString("ParamRpcMethode", "Rm_Methode", ""), "TEST1");
    // The follow-up asks for the designer, although the request asked for OUTPUT.
    EXPECT_EQ(ini.ReadString("ParamRpcMethode", "Rm_ViewerModus", ""), "DESIGNER");
    EXPECT_EQ(ini.ReadString("ParamRpcMethode", "Rm_TransferTyp", ""), "INIFILE");
    EXPECT_EQ(ini.ReadString("ParamRpcMethode", "Rm_OutputFileType", ""), "PDF");
    EXPECT_EQ(ini.ReadString("ParamRpcMethode", "Rm_ReportDir", ""), tmp.path() + "reports/");
    EXPECT_EQ(ini.ReadString("ParamRpcRequest", "Rq_DbPassword", ""), "geheim");
    // 38 characters is a braced GUID, so the follow-up carries a newly made GUID, not "{REQ-1}".
    EXPECT_EQ(ini.ReadString("ParamRpcRequest", "Rq_GUID", "").size(), 38u);
    EXPECT_EQ(ini.ReadString("ParamRpcRequest", "Rq_DbServer", "-"), "-");  // empty: not stored

    // SOAP transfers take the report folder from the server's own login file and open nothing.
    tmp.write("W260Repo.uli", "[USERLOGIN]\r\nDIRREPO=$" + tmp.path() + "reports/\r\n");
    rc = Serve(WriteRequest([](vq::TParamRpc& d) {
        d.Pr_Methode()->SetRm_TransferTyp("SOAPSERVER");
        d.Pr_Methode()->SetRm_ViewerModus("VIEWER");
        // The report folder is bogus, so the request only succeeds if the server takes the folder
        // from its own login file.
        d.Pr_Methode()->SetRm_ReportDir("/nirgends/");
    }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    // The counter moves on to 0002 because the first file in the server folder is still there.
    EXPECT_EQ(rc.Rc_FileName(), tmp.path() + "srvtemp/TEST10002.pdf");
    EXPECT_TRUE(FileThere(tmp.path() + "srvtemp/REPOSOAP0002.REP"));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(RpcSrvTest, OutputNamesSweepsAndExtensions) {
    // Lifetime 0 means 60 seconds: the old numbered file goes, the young one stays.
    std::string old1 = tmp.write("out/TEST10001.pdf", "old");
    std::string young2 = tmp.write("out/TEST10002.pdf", "young");
    testsupport::ageFile(old1, 61);
    testsupport::ageFile(young2, 30);
    auto rc = Serve(WriteRequest());
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    // The freed number 0001 is taken again, and the file holds the new PDF instead of "old".
    EXPECT_EQ(rc.Rc_FileName(), old1);
    EXPECT_NE(testsupport::readFile(old1), "old");
    EXPECT_EQ(testsupport::readFile(young2), "young");

    // A pattern names the file; HTM gives "html".
    rc = Serve(WriteRequest([](vq::TParamRpc& d) {
        d.Pr_Methode()->SetRm_OutputFilePattern("Katalog");
        // The lower-case type is accepted, and HTM is written with the extension "html".
        d.Pr_Methode()->SetRm_OutputFileType("htm");
    }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_FileName(), tmp.path() + "out/Katalog0001.html");
    EXPECT_NE(testsupport::readFile(rc.Rc_FileName()).find("Alpha"), std::string::npos);

    // Methods beginning with ZUNMES get the fixed name and replace the previous file.
    auto* zun = new vq::TRpcReport(&owner);
    zun->SetActionName("ZUNMES_A");
    Link(zun);
    zun->SetFR_Memdata_1(mem1);
    zun->SetFR_Dataset_1(ds1);
    zun->SetOnRepoParamInit([this](vq::TRpcSrv* s) { Fill(s); });
    // The fixed name is the report name with no counter, and the existing file at that name is
    // overwritten.
    std::string fixed = tmp.write("out/TEST1.pdf", "previous");
    rc = Serve(WriteRequest([](vq::TParamRpc& d) { d.Pr_Methode()->SetRm_Methode("zunmes_a"); }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_FileName(), fixed);
    EXPECT_EQ(testsupport::readFile(fixed).rfind("%PDF", 0), 0u);
}

TEST_F(RpcSrvTest, BatchPreparesOnlyAndDynamicTablesAreFreed) {
    auto rc = Serve(WriteRequest([](vq::TParamRpc& d) {
        d.Pr_Methode()->SetRm_ViewerModus("BATCH");
        // The file name is cleared in the request, so an empty name in the response means the
        // server set none.
        d.Pr_Response()->SetRc_FileName("");
    }));
    EXPECT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_FileName(), "");
    EXPECT_TRUE(repotest::FilesIn(tmp.path() + "out").empty());
    // The shared engine was prepared even though no file was written.
    EXPECT_TRUE(rep->prepared());

    // This action gets no memory table or dataset of its own. Its OnRepoCall event fills the table
    // that the call provides.
    auto* dyn = new vq::TRpcReport(&owner);
    dyn->SetActionName("DYN1");
    Link(dyn);
    dyn->SetOnRepoCall([](vq::TRepoCall* call) {
        vq::KbmDefineFields(call->MemTab1(), "Text,C20;");
        call->MemTab1()->open();
        call->MemTab1()->append();
        call->MemTab1()->setField("Text", "Gamma");
        call->MemTab1()->post();
    });
    rc = Serve(WriteRequest([](vq::TParamRpc& d) {
        d.Pr_Methode()->SetRm_Methode("DYN1");
        d.Pr_Methode()->SetRm_ReportName("DYN1");
    }));
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_NE(repotest::PdfText(rc.Rc_FileName()).find("Dyn Gamma"), std::string::npos);
    // After the request the action is no longer dynamic, and the tables made for it were freed and
    // unlinked.
    EXPECT_FALSE(dyn->Dynamisch());
    EXPECT_EQ(dyn->FR_Memdata_1(), nullptr);
    EXPECT_EQ(dyn->FR_Dataset_P(), nullptr);
}

TEST_F(RpcSrvTest, HeaderRowTemplatePathAndParameters) {
    std::string file = WriteRequest([](vq::TParamRpc& d) {
        d.SetPr_Par1("7");
        d.SetPr_Par2("TRUE");
        d.SetPr_Par3("2,5");
        d.SetPr_ClientProgram("W260Client");
        d.Pr_Methode()->SetRm_ReportKuerzel("K");
    });
    // The request is only loaded and its login data copied, without being served, so the action's
    // helpers can be called on it directly.
    ASSERT_EQ(srv->LadeIniDatei(file), "");
    srv->FillUserloginFromIni();
    action->SetRpcSrv(srv);

    EXPECT_EQ(action->GetParIWert(1, 0), 7);
    // Parameter 6 was never set, so the default comes back.
    EXPECT_EQ(action->GetParIWert(6, 7), 7);
    EXPECT_FALSE(action->GetParBWert(2, true));  // read as an integer
    EXPECT_TRUE(action->GetParBWert(4, true));   // empty: the default
    // The comma is read as the decimal separator, which gives 2.5.
    EXPECT_DOUBLE_EQ(action->GetParRWert(3, 0), 2.5);
    // An empty string parameter comes back as "", not as the default "d".
    EXPECT_EQ(action->GetParSWert(5, "d"), "");

    // The template path is the request's report folder, then the report name, then ".fr3".
    EXPECT_EQ(action->ReportDatei(), tmp.path() + "reports/TEST1.fr3");
    srv->SetRm_ReportTyp(" rpi ");
    // The report type is trimmed and lower-cased to become the extension.
    EXPECT_EQ(action->ReportDatei(), tmp.path() + "reports/TEST1.rpi");
    // An unknown type falls back to ".fr3".
    srv->SetRm_ReportTyp("XYZ");
    srv->SetRm_ReportKuerzel("12345678901");  // 11 characters: still the report name
    EXPECT_EQ(action->ReportDatei(), tmp.path() + "reports/TEST1.fr3");
    srv->SetRm_ReportUser(tmp.path() + "user/");
    srv->SetRm_ReportKuerzel("123456789012");
    // A 12-character abbreviation replaces the report name and is looked up in the user folder.
    EXPECT_EQ(action->ReportDatei(), tmp.path() + "user/123456789012.fr3");
    EXPECT_EQ(action->AusgabePfad(), tmp.path() + "srvtemp/");

    vq::TDateTime before = vq::Now();
    // The arguments are the record date, operator, department, version, then a 0, a second data
    // date, and three free parameters.
    action->ErzeugeProjektKbm(memP, 45000.0, "Betr", "Abt", "2.0.6", 0, 44000.0, "a", "b", "c");
    ASSERT_EQ(memP->recordCount(), 1);
    memP->first();
    EXPECT_DOUBLE_EQ(memP->field("Datum_Anf").asDateTime(), 10.0);
    // StichTag is the record date passed in, and DatenStand is the time of the call.
    EXPECT_DOUBLE_EQ(memP->field("StichTag").asDateTime(), 45000.0);
    EXPECT_GE(memP->field("DatenStand").asDateTime(), before);
    EXPECT_DOUBLE_EQ(memP->field("DatenStand2").asDateTime(), 44000.0);
    EXPECT_EQ(memP->field("ServerName").asText(), "W260Repo");
    EXPECT_EQ(memP->field("ClientName").asText(), "W260Client");
    EXPECT_EQ(memP->field("Benutzer").asText(), "tester");
    // For a file database, DbName is the file's base name and DbNameOderDatei is the full path.
    EXPECT_EQ(memP->field("DbName").asText(), "none");
    EXPECT_EQ(memP->field("DbNameOderDatei").asText(), tmp.path() + "none.mdb");
    EXPECT_EQ(memP->field("Parameter3").asText(), "c");

    login->SetDbType("mysql");
    login->SetDbServer("db1");
    login->SetDbDatabase("w260");
    // The call again yields the single row read through first(). For a server database, the name
    // is the database, and the combined field joins the upper-cased type, the server and the
    // database with colons.
    action->ErzeugeProjektKbm(memP, 0, "", "", "", 0, 0, "", "", "");
    memP->first();
    EXPECT_EQ(memP->field("DbName").asText(), "w260");
    EXPECT_EQ(memP->field("DbNameOderDatei").asText(), "MYSQL:db1:w260");
}

}  // namespace
