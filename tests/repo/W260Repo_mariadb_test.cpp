// The program W260Repo on a planning database of a MariaDB server: the demo database made by the
// project's tool in a scratch database of the test server, a catalogue report asked for by the
// report-server client with the server's connection data (database type "MYSQL"), and the PDF
// read back with pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "cmod_TypCodes.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "mariadb_fixture.h"
#include "pas_ParamRpc.h"
#include "repo_fixture.h"

namespace {

using repotest::FileThere;

const std::string kReports = std::string(W260_REPORTS_DIR) + "/";

// A fresh database on the test server, filled by w260_make_demo_db --mysql.
class W260RepoMariaDbTest : public ::testing::Test, public testsupport::MariaDbFixture {
protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_EQ(error, "");
        const std::string connection =
            tmp.write("verbindung.env",
                      "DBSERVER=" + server->host + "\nDBPORT=" + std::to_string(server->port) +
                          "\nDBDATABASE=" + database->name() + "\nUSER=" + server->user +
                          "\nPASSWORD=" + server->password + "\n");
        auto made = testsupport::runProgram(W260_MAKE_DEMO_DB, {"--mysql", connection});
        ASSERT_EQ(made.exitCode, 0) << made.stderrText;
    }
    testsupport::TempDir tmp;
};

TEST_F(W260RepoMariaDbTest, CataloguePdfFromTheServerDatabase) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    // A text only this database has, with an umlaut and a quote.
    exec(
        "UPDATE MSR_MasterRegeln SET MSR_Text='Rechenanlage Süd ''A''' WHERE "
        "MSR_Text='Rechenanlage'");
    exec(
        "UPDATE MST_MasterTexte SET MST_Text='Rechenanlage Süd ''A''' WHERE "
        "MST_Text='Rechenanlage'");
    repotest::ServerFolder repo;

    // The planners' side: the login data of the server database, the client's own folders.
    testsupport::TempDir clientTemp;
    vq::TComponent owner{nullptr};
    auto* client = new vq::TUserLogin(&owner);
    client->SetRepServer(repo.program);
    client->SetDirTemp("$" + clientTemp.path());
    client->SetDirRepo("$" + kReports);
    client->SetDbType("MYSQL");
    client->SetDbServer(server->host);
    client->SetDbPort(static_cast<int>(server->port));
    client->SetDbDatabase(database->name());
    client->SetUser(server->user);
    client->SetPassword(server->password);
    auto* rpc = new vq::TRpcClient(&owner);
    rpc->SetUserLogin(client);
    rpc->SetReportModus(vq::rmOutput);
    rpc->Rm_Methode = "QEB91";
    rpc->Rm_ReportName = "QEB91";
    rpc->SetReportTypAusgabe(vq::atPDF);
    ASSERT_EQ(rpc->Execute(), "");

    const auto& rc = *rpc->ParamRpc()->Pr_Response();
    EXPECT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_FileName(), clientTemp.path() + "QEB910001.pdf");
    ASSERT_TRUE(FileThere(rc.Rc_FileName()));
    // The operator from the settings table, then the catalogue in tree order, umlauts whole.
    EXPECT_TRUE(
        repotest::InOrder(repotest::PdfText(rc.Rc_FileName()),
                          {"Abwasserverband Musterstadt", "Kläranlage", "Mechanische Reinigung",
                           "Rechenanlage Süd 'A'", "Sand- und Fettfang", "Biologische Reinigung",
                           "Belebungsbecken", "Abwasserpumpwerk", "Pumpstation", "Druckleitung"}));
    // The request went out with the server's data; the exchange file is enciphered and private.
    vq::TParamRpc sent;
    ASSERT_TRUE(sent.LoadIni(rpc->Rm_IniFilename));
    EXPECT_EQ(sent.Pr_Request()->Rq_DbType(), "MYSQL");
    EXPECT_EQ(sent.Pr_Request()->Rq_Database(), database->name());
    EXPECT_EQ(repotest::FileMode(rpc->Rm_IniFilename), 0600);
    EXPECT_EQ(testsupport::readFile(rpc->Rm_IniFilename).find(server->password), std::string::npos);
}

}  // namespace
