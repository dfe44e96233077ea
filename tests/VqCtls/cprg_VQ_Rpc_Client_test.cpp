#include "cprg_VQ_Rpc_Client.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "TIniFile.h"
#include "cmod_Ini.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "process.h"
#include "recorders.h"
#include "system_info.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

using testsupport::TempDir;

// A client component as the client's data module holds it, talking to the fake report server.
class RpcClientTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::string temp = tmp.path() + "Temp Ordner/";  // a blank in the path
    TComponent owner{nullptr};
    TUserLogin* login = new TUserLogin(&owner);
    TRpcClient* rpc = new TRpcClient(&owner);
    testsupport::RecordingNotifier notes;
    testsupport::RecordingOpener opener;

    void SetUp() override {
        ForceDirectoriesEx(temp);
        login->SetDirTemp(temp);
        login->SetDirRepo(tmp.path() + "Berichte/");
        login->SetDbType("ADOMDB");
        login->SetDbDatabaseFile("/srv/w260/planung.db");
        login->SetPassword("geheim");
        login->SetRepServer(FAKE_REPO_PATH);
        rpc->SetUserLogin(login);
        setenv("FAKE_REPO_MODE", "ok", 1);
    }
    std::string ask() {
        return rpc->ZeigeBericht("QEB91", rmViewer, atPDF, "", "", "", "", false, false, "",
                                 false, ttIniFile, "");
    }
};

TEST_F(RpcClientTest, RoundTripThroughAnEncipheredExchangeFile) {
    EXPECT_EQ(ask(), "");
    const TParamRpcResponse& rc = *rpc->ParamRpc()->Pr_Response();
    EXPECT_EQ(rc.Rc_Code(), 0);
    EXPECT_EQ(rc.Rc_FileName(), temp + "QEB910001.pdf");
    EXPECT_EQ(rpc->Rm_IniFilename, temp + "REPO0001.REP");
    EXPECT_EQ(TVqCrypt().GetFileType(rpc->Rm_IniFilename), 3);
    // One argument (the path with its blank), the file's folder as working folder.
    EXPECT_EQ(testsupport::readFile(rpc->Rm_IniFilename + ".log"),
              "1|" + rpc->Rm_IniFilename + "|" + RemoveBackslash(temp) + "\n");
    const TParamRpcMethode& rm = *rpc->ParamRpc()->Pr_Methode();
    EXPECT_EQ(rm.Rm_ViewerModus(), "VIEWER");
    EXPECT_EQ(rm.Rm_OutputFileType(), "PDF");
    EXPECT_EQ(rm.Rm_ReportTyp(), "FR3");
    EXPECT_EQ(rm.Rm_TransferTyp(), "INIFILE");
    EXPECT_EQ(rm.Rm_ReportDir(), tmp.path() + "Berichte/");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Request()->Rq_DbPassword(), "geheim");
    EXPECT_NE(rpc->Rm_IniContent.find("Rc_Code=9999"), std::string::npos);
}

TEST_F(RpcClientTest, OutcomesOfTheServer) {
    const std::string server = std::string("\"") + FAKE_REPO_PATH + "\" ";
    struct Case {
        const char* mode;
        std::string expected;
    } cases[] = {
        {"error", "Report QEB99 nicht gefunden."},
        // A server that ends without rewriting the file is said as such, with how it ended.
        {"silent", std::string(TRpcClient::kOhneAntwort) + "\r\nDetails: " + server +
                       "endete mit Exit-Code 0."},
        {"delete", std::string(TRpcClient::kOhneAntwort) + "\r\nDetails: " + server +
                       "endete mit Exit-Code 0."},
        {"killed", std::string(TRpcClient::kOhneAntwort) + "\r\nDetails: " + server +
                       "wurde durch Signal 9 (SIGKILL) beendet."},
        {"code", "Der Reportserver meldet den Fehler 1 ohne Beschreibung."},
        {"guid", "Systemfehler: Synchronisierung verloren."},
    };
    for (const auto& c : cases) {
        setenv("FAKE_REPO_MODE", c.mode, 1);
        EXPECT_EQ(ask(), c.expected) << c.mode;
    }
    // The response dialog shows the response's text: there, too.
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_Text(), "");  // "guid", last
    setenv("FAKE_REPO_MODE", "killed", 1);
    const std::string killed = ask();
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_Text(), killed);
    // "Nicht angesprochen" is kept for a server that was not started, with the reason: a server
    // program that does not exist, a temporary folder that does not exist.
    const std::string notStarted = std::string(TRpcClient::kNichtAngesprochen) + "\r\nDetails: ";
    login->SetRepServer(tmp.path() + "fehlt/W260Repo");
    std::string missing = ask();
    EXPECT_EQ(missing.rfind(notStarted + "Das Programm \"" + tmp.path() + "fehlt/W260Repo\"", 0),
              0u)
        << missing;
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_Code(), 9999);
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_Text(), missing);
    // REPSERVER2 wins when it holds more than blanks.
    setenv("FAKE_REPO_MODE", "ok", 1);
    login->SetRepServer2(std::string("  ") + FAKE_REPO_PATH + " ");
    EXPECT_EQ(ask(), "");
    login->SetDirTemp(tmp.path() + "fehlt/");
    EXPECT_EQ(ask(), notStarted + "Im Ordner \"" + tmp.path() +
                         "fehlt/\" (DIRTEMP der Anmeldedatei) kann keine Austauschdatei "
                         "angelegt werden.");
}

// A key file that is named but cannot be used: no request is written, and the answer says why.
TEST_F(RpcClientTest, UnusableKeyFileIsTheAnswer) {
    testsupport::ScopedEnv keys("W260_KEY_FILE", (tmp.path() + "fehlt.keys").c_str());
    const std::string answer = ask();
    EXPECT_EQ(answer.rfind("Reportserver konnte nicht angesprochen werden.\r\nDetails: ", 0), 0u)
        << answer;
    EXPECT_NE(answer.find("W260_KEY_FILE"), std::string::npos) << answer;
    EXPECT_FALSE(FileExists(rpc->Rm_IniFilename + ".log"));  // the server was not started
    EXPECT_FALSE(FileExists(rpc->Rm_IniFilename));           // nor its name left reserved
}

TEST_F(RpcClientTest, MissingSettingsAndCancel) {
    TComponent other(nullptr);
    auto* bare = new TRpcClient(&other);
    EXPECT_EQ(bare->Execute(),
              "Methode nicht definiert.\r\nKürzel nicht definiert.\r\nUserlogin nicht definiert.");
    rpc->OnZeigeBericht = [](TRpcClient&, bool& cancel) { cancel = true; };
    EXPECT_EQ(ask(), "Abbruch durch Benutzer.");
    rpc->OnZeigeBericht = nullptr;
    // Output with VIEWER sends OUTPUT; "xls" in lower case asks for PDF.
    rpc->ZeigeBericht("QEB91", rmViewer, atXLS, "F", "20150307000000", "", "", true, false, "",
                      false, ttIniFile, "");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Methode()->Rm_ViewerModus(), "OUTPUT");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Methode()->Rm_OutputFileType(), "XLS");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Filter()->Rf_Filter(), "F");
    EXPECT_EQ(rpc->ExecuteStandardRep("viewer", "xls", "", ""), "");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Methode()->Rm_OutputFileType(), "PDF");
}

TEST_F(RpcClientTest, SoapTransferEndsWithThePresetResponse) {
    login->SetRepServerTyp("SOAPSERVER");
    EXPECT_EQ(ask(), "Systemfehler: Callback für RpcCreate fehlt.");
    login->SetRepServerTyp("SOAPCLIENT");
    EXPECT_EQ(ask(), "Reportserver konnte nicht angesprochen werden.");
    // The same word in lower case takes the exchange-file route and is sent unchanged.
    login->SetRepServerTyp("soapserver");
    EXPECT_EQ(ask(), "");
    EXPECT_EQ(rpc->ParamRpc()->Pr_Methode()->Rm_TransferTyp(), "soapserver");
}

TEST_F(RpcClientTest, ReportMenuEntriesAndClicks) {
    auto visible = [&] {
        std::vector<int> tags;
        for (const auto& i : rpc->MenuItems())
            if (i.Visible) tags.push_back(i.Tag);
        return tags;
    };
    rpc->ZeigePopup("QEB91", 0, 0, "", "", "", "", false, false, "", false, ttIniFile, "");
    EXPECT_EQ(visible(), (std::vector<int>{5, 7, 8, 9, 10}));
    EXPECT_EQ(rpc->MenuItems()[9].Caption, "Report : QEB91");
    rpc->SetReportTyp(rtFRF);
    rpc->ZeigePopup("QEB91", 0, 0, "", "", "", "", false, true, "", false, ttIniFile, "QEB91E");
    EXPECT_EQ(visible(), (std::vector<int>{2, 3, 9, 11}));
    EXPECT_EQ(rpc->MenuItems()[10].Caption, "Erläuterungen zu Report : QEB91E");
    rpc->SetReportTyp(rtFR3);

    rpc->PopupItemClick(11);  // explanation document missing
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_NE(notes.lines[0].find("Das Erläuterungsdokument \"" + tmp.path() +
                                  "Berichte/QEB91E.pdf\" wurde nicht gefunden."),
              std::string::npos);

    rpc->ZeigePopup("QEB91", 0, 0, "", "", "", "", false, false, "", false, ttIniFile, "");
    rpc->PopupItemClick(8);  // HTML: opened in the browser
    EXPECT_EQ(rpc->ParamRpc()->Pr_Methode()->Rm_OutputFileType(), "HTM");
    EXPECT_EQ(opener.opened, std::vector<std::string>{temp + "QEB910001.pdf"});
    setenv("FAKE_REPO_MODE", "error", 1);
    rpc->PopupItemClick(7);
    EXPECT_EQ(notes.lines.back(), "W||Rückmeldung Report-Server: Report QEB99 nicht gefunden.");
    EXPECT_EQ(opener.opened.size(), 1u);
    // A request from the menu that the user cancels.
    setenv("FAKE_REPO_MODE", "hang", 1);
    TRpcClient::SetServerWarten([](TRpcClient&, int pid, int, os::ProcessExit&) {
        os::endProcess(pid);
        return TServerEnde::Abgebrochen;
    });
    rpc->PopupItemClick(5);
    TRpcClient::SetServerWarten(nullptr);
    EXPECT_EQ(notes.lines.back(), "W||Rückmeldung Report-Server: Abbruch durch Benutzer.");
}

// The process ids the fake server noted at its starts, one a line.
std::vector<int> Starts(const std::string& file) {
    std::vector<int> pids;
    std::istringstream in(FileExists(file) ? testsupport::readFile(file) : std::string());
    for (std::string line; std::getline(in, line);) pids.push_back(std::stoi(line));
    return pids;
}

bool Gone(int pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A server that outlives its time limit is ended and the request answers why; the limit comes
// from the per-user input file, and requests whose server waits for the user have none.
TEST_F(RpcClientTest, ServerPastItsTimeLimitIsEnded) {
    const std::string starts = tmp.path() + "starts.txt";
    testsupport::ScopedEnv log("FAKE_REPO_STARTS", starts.c_str());
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "hang");
    TIniFile(login->GetDirIniInpFile("")).WriteString("REPORTSERVER", "ZEITLIMIT", "1");
    const std::string answer = ask();
    EXPECT_EQ(answer.rfind("Der Reportserver hat den Bericht \"QEB91\" nicht innerhalb von 1 "
                           "Sekunden erstellt und wurde beendet.\r\nDas Zeitlimit steht in der "
                           "Datei \"" +
                               login->GetDirIniInpFile("") + "\" (Abschnitt [REPORTSERVER]",
                           0),
              0u)
        << answer;
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_Code(), 9999);
    EXPECT_FALSE(rpc->Laeuft());
    const std::vector<int> pids = Starts(starts);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(Gone(pids[0]));

    // The limit a request gets.
    struct Case {
        const char* mode;
        const char* type;
        const char* setting;  // nullptr: no entry
        int limit;
    } cases[] = {
        {"VIEWER", "PDF", "1", 1},
        {"OUTPUT", "XLSX", "600", 600},
        {"VIEWER", "PDF", nullptr, TRpcClient::kStandardZeitLimit},
        {"VIEWER", "PDF", "0", 0},
        {"VIEWER", "PDF", "-5", 0},
        {"SHOW", "PDF", "1", 0},
        {"DESIGNER", "PDF", "1", 0},
        {"VIEWER", "RTF", "1", 0},
        {"OUTPUT", "XLS", "1", 0},
        {"VIEWER", "HTM", "1", 0},
        {"BATCH", "XML", "1", 1},
    };
    for (const Case& c : cases) {
        TIniFile ini(login->GetDirIniInpFile(""));
        if (c.setting)
            ini.WriteString("REPORTSERVER", "ZEITLIMIT", c.setting);
        else
            ini.DeleteKey("REPORTSERVER", "ZEITLIMIT");
        rpc->ParamRpc()->Pr_Methode()->SetRm_ViewerModus(c.mode);
        rpc->ParamRpc()->Pr_Methode()->SetRm_OutputFileType(c.type);
        EXPECT_EQ(rpc->ServerZeitLimit(), c.limit) << c.mode << " " << c.type;
    }
}

// While a request waits for its server, every further request is refused and leaves the
// document alone; the waiter's cancel ends the server and answers so.
TEST_F(RpcClientTest, OneRequestAtATimeAndCancel) {
    const std::string starts = tmp.path() + "starts.txt";
    testsupport::ScopedEnv log("FAKE_REPO_STARTS", starts.c_str());
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "hang");
    std::vector<std::string> refused;
    TRpcClient::SetServerWarten([&](TRpcClient& client, int pid, int, os::ProcessExit&) {
        EXPECT_TRUE(client.Laeuft());
        refused.push_back(client.ZeigeBericht("QEB94", rmViewer, atXLS, "", "", "", "", false,
                                              false, "", false, ttIniFile, ""));
        refused.push_back(client.Execute());
        refused.push_back(client.ExecuteStandardRep("VIEWER", "PDF", "", ""));
        refused.push_back(client.ZeigePopup("QEB94", 0, 0, "", "", "", "", false, false, "", false,
                                            ttIniFile, ""));
        client.PopupItemClick(5);
        EXPECT_EQ(client.ParamRpc()->Pr_Methode()->Rm_ReportName(), "QEB91");
        // Cancelled once the server is running (it notes its start).
        EXPECT_TRUE(testsupport::waitFor([&] { return !Starts(starts).empty(); },
                                         std::chrono::seconds(60)));
        os::endProcess(pid);
        return TServerEnde::Abgebrochen;
    });
    const std::string answer = ask();
    TRpcClient::SetServerWarten(nullptr);
    EXPECT_EQ(answer, "Abbruch durch Benutzer.");
    EXPECT_EQ(refused, std::vector<std::string>(4, TRpcClient::kLaeuft));
    EXPECT_EQ(notes.lines, std::vector<std::string>{std::string("W||") + TRpcClient::kLaeuft});
    const std::vector<int> pids = Starts(starts);
    ASSERT_EQ(pids.size(), 1u);  // the refused ones started no server
    EXPECT_TRUE(Gone(pids[0]));
    EXPECT_FALSE(rpc->Laeuft());

    // Afterwards requests go through again; a server that takes its time is waited for.
    // The server answers only once this test saw it start; the request waits for it.
    const std::string go = tmp.path() + "go";
    setenv("FAKE_REPO_MODE", "wait", 1);
    testsupport::ScopedEnv release("FAKE_REPO_GO", go.c_str());
    std::thread loslassen([&] {
        EXPECT_TRUE(testsupport::waitFor([&] { return Starts(starts).size() == 2; },
                                         std::chrono::seconds(60)));
        tmp.write("go", "");
    });
    EXPECT_EQ(ask(), "");
    loslassen.join();
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_FileName(), temp + "QEB910001.pdf");
}

}  // namespace
}  // namespace vq
