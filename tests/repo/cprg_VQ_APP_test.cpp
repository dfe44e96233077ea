#include "cprg_VQ_APP.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_Vq_Rpc_Srv.h"
#include "db_scripts.h"
#include "engine_fixture.h"
#include "pas_ParamRpc.h"
#include "system_info.h"

namespace vq {
namespace {

// A data module as a program that places the application context holds it: login, database
// component, request processor and TAPP linked to the database component, on the base schema
// with the action-log table.
class AppTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        exec(w260db::kSchemaScript);
        exec("CREATE TABLE SYL_Logging (SYL_ID INTEGER NOT NULL, SYL_Aktion VARCHAR(20), "
             "SYL_ClientProgramm VARCHAR(20), SYL_ClientVersion VARCHAR(20), "
             "SYL_Standkorr DATETIME, SYL_KrzKorr VARCHAR(20), SYL_Computer VARCHAR(50), "
             "SYL_MacAdresse VARCHAR(20), SYL_Tabelle VARCHAR(50), SYL_Record_ID INTEGER, "
             "SYL_Variable VARCHAR(50), SYL_Wert_Alt VARCHAR(80), SYL_Wert_Neu VARCHAR(80), "
             "SYL_Memo LONGTEXT, PRIMARY KEY (SYL_ID))");
        srv = new TRpcSrv(&owner);
        srv->SetUserLogin(login);
        app = new TAPP(&owner);
        app->SetSQX(sqx);
        app->SetSQXConnection();
        sqx->Fini();  // the link takes effect from the next connection on
    }
    void TearDown() override { SetSystemLogFileName("", false); }

    // Serves a request with these log parameters for a method nobody offers, as the client
    // would send it for this test's database.
    void Serve(const std::string& sLogParameter) {
        TParamRpc doc;
        doc.SetPr_Crypted(true);
        auto& rq = *doc.Pr_Request();
        rq.SetRq_DbType(engine);
        rq.SetRq_DatabaseFile(login->DbDatabaseFile());
        rq.SetRq_DbServer(login->DbServer());
        rq.SetRq_Database(login->DbDatabase());
        rq.SetRq_DbUser(login->User());
        rq.SetRq_DbPassword(login->Password());
        rq.SetRq_DbPort(login->DbPort());
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode("KEINER");
        rm.SetRm_TransferTyp("INIFILE");
        rm.SetRm_LogParameter(sLogParameter);
        const std::string file = tmp.path() + "REPO0001.REP";
        ASSERT_TRUE(doc.SaveIni(file));
        EXPECT_EQ(srv->WorkOnIniDatei(file), "Report mit Namen \"KEINER\" nicht vorgesehen");
    }

    TRpcSrv* srv = nullptr;
    TAPP* app = nullptr;
};

TEST_P(AppTest, RequestLogSwitchesDecideWhereInformationAndErrorsGo) {
    struct Case {
        std::string param;
        bool info_to_file, error_to_file, row, debug;
    };
    const std::vector<Case> cases = {
        {"", false, false, false, false},
        {"LOGAUFFILE;LOGINFO", true, true, false, false},
        {" logaufdb ; loginfo ", false, false, true, false},
        {"LOGAUFDB", false, false, false, false},  // information is not let through
        {"LOGAUFFILE", false, true, false, false},
        {"LOGAUFDEBUG;LOGINFO", false, false, false, true},
        {"LOGAUFDB;LOGAUFFILE;LOGINFO;LOGAUFDEBUG", true, true, true, true},
    };
    int n = 0;
    const auto check = [&](const Case& c, bool dbLogging) {
        SCOPED_TRACE("\"" + c.param + "\", DB/LOGGING " + std::to_string(dbLogging));
        const std::string logFile = tmp.path() + "app" + std::to_string(++n) + ".log";
        app->SetLogFileName(logFile);
        Serve(c.param);
        EXPECT_EQ(app->MitLogFile(), c.error_to_file);
        EXPECT_EQ(app->MitLogDb(), c.param.find("db") != std::string::npos ||
                                       c.param.find("DB") != std::string::npos);

        testing::internal::CaptureStderr();
        app->LogInfo("Bericht KEINER angefordert", true);
        const std::string error = sqx->QueryOpen("SELECT * FROM Tabelle_fehlt");
        sqx->QueryClose();
        const std::string debug = testing::internal::GetCapturedStderr();
        ASSERT_EQ(StrLeft(error, 7), "APPLOG;");

        // The file is a series of entries, each a time stamp and one of the two texts (an error
        // text may hold line breaks of its own). The error comes from the provider and again
        // from the database component, so it may stand more than once.
        const std::string infoEntry = " : Bericht KEINER angefordert\r\n";
        const std::string errorEntry = " : " + error + "\r\n";
        const std::string content = testsupport::readFile(logFile);
        std::set<std::string> got;
        for (std::size_t pos = 0; pos < content.size();) {
            pos += 14;
            if (content.compare(pos, infoEntry.size(), infoEntry) == 0) {
                got.insert("info");
                pos += infoEntry.size();
            } else if (content.compare(pos, errorEntry.size(), errorEntry) == 0) {
                got.insert("error");
                pos += errorEntry.size();
            } else {
                ADD_FAILURE() << "unexpected log content: " << content.substr(pos - 14);
                break;
            }
        }
        std::set<std::string> expected;
        if (c.info_to_file) expected.insert("info");
        if (c.error_to_file) expected.insert("error");
        EXPECT_EQ(got, expected);

        EXPECT_EQ(scalar("SELECT count(*) FROM SYL_Logging WHERE SYL_Aktion='APPLOG' AND "
                         "SYL_Memo='Bericht KEINER angefordert'"),
                  c.row && dbLogging ? "1" : "0");
        EXPECT_EQ(debug.find("Bericht KEINER angefordert") != std::string::npos, c.debug);
        exec("DELETE FROM SYL_Logging");
    };
    // The database log also needs the installation's switch DB/LOGGING: without it no row is
    // written, whatever the request asks for.
    for (const Case& c : cases) check(c, false);
    exec(
        "INSERT INTO syi_systemini (SYI_ID, SYI_MA_ID, SYI_Group, SYI_Code, SYI_Value) "
        "VALUES (3, 0, 'DB', 'LOGGING', '1')");
    for (const Case& c : cases) check(c, true);
}

TEST_P(AppTest, LogLinesAndApplicationMode) {
    const std::string program = os::programPath();
    const std::string line = app->LogFormat("Text", "cprg_Test", "TTest.Lauf");
    ASSERT_EQ(line.back(), ';');
    const TStringList fields = SplitToList(";", line, 0);
    ASSERT_EQ(fields.size(), 9u) << line;
    EXPECT_EQ(fields[0], "APPLOG");
    EXPECT_EQ(fields[1].size(), 14u);
    EXPECT_EQ(fields[2], program);
    EXPECT_EQ(fields[4], FileDateText(program));
    EXPECT_EQ(fields[5], GetComputerNameText());
    EXPECT_EQ(fields[6] + "|" + fields[7] + "|" + fields[8], "cprg_Test|TTest.Lauf|Text");
    EXPECT_EQ(app->LogFormat(line, "x", "y"), line);

    // The database component formats its errors through the context.
    app->SetDelim("|");
    const std::string error = sqx->QueryOpen("SELECT * FROM Tabelle_fehlt");
    ASSERT_GT(error.size(), 22u);
    EXPECT_EQ(error.substr(21, 1), "|") << error;  // after "APPLOG;" and the stamp
    sqx->QueryClose();

    exec("INSERT INTO syi_systemini (SYI_ID, SYI_MA_ID, SYI_Group, SYI_Code, SYI_Value) "
         "VALUES (2, 0, 'QEL', 'SAPMODUS', 'PROD')");
    // Read before the database component is linked, the mode is empty and read again later.
    auto* late = new TAPP(&owner);
    EXPECT_EQ(late->AppModus(), "");
    late->SetSQX(sqx);
    EXPECT_EQ(late->AppModus(), "PROD");
    EXPECT_EQ(app->AppModus(), "PROD");
    exec("UPDATE syi_systemini SET SYI_Value='TEST' WHERE SYI_ID=2");
    EXPECT_EQ(app->AppModus(), "PROD");  // read once

    // A context that goes is no longer used by the database component.
    delete app;
    app = nullptr;
    EXPECT_EQ(sqx->AppConnection(), nullptr);
    EXPECT_EQ(StrLeft(sqx->QueryOpen("SELECT * FROM Tabelle_fehlt"), 7), "APPLOG;");
    sqx->QueryClose();
}

INSTANTIATE_OVER_ENGINES(AppTest);

}  // namespace
}  // namespace vq
