// The program W260Repo on a planning database of a MariaDB server: the demo database made by the
// project's tool in a scratch database of the test server, a catalogue report asked for by the
// report-server client with the server's connection data (database type "MYSQL"), and the PDF
// read back with pdftotext. Database servers that cannot be reached (a port nobody serves, one
// that takes the connection and stays silent) and a server that goes down in the middle of the
// computation are answered in German, the database's own words under "Details".
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "cmod_TypCodes.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "mariadb_fixture.h"
#include "pas_ParamRpc.h"
#include "repo_fixture.h"
#include "test_values.h"

namespace {

using repotest::FileThere;

const std::string kReports = std::string(W260_REPORTS_DIR) + "/";

// The planners' side of a report request: the catalogue QEB91 as PDF from a database of type
// "MYSQL", asked of the real W260Repo (in a folder of its own) through the report-server
// client, with the client's own folders.
struct Katalogbericht {
    Katalogbericht(const std::string& host, unsigned port, const std::string& database,
                   const std::string& user, const std::string& password) {
        client = new vq::TUserLogin(&owner);
        client->SetRepServer(repo.program);
        client->SetDirTemp("$" + clientTemp.path());
        client->SetDirRepo("$" + kReports);
        client->SetDbType("MYSQL");
        client->SetDbServer(host);
        client->SetDbPort(static_cast<int>(port));
        client->SetDbDatabase(database);
        client->SetUser(user);
        client->SetPassword(password);
        rpc = new vq::TRpcClient(&owner);
        rpc->SetUserLogin(client);
        rpc->SetReportModus(vq::rmOutput);
        rpc->Rm_Methode = "QEB91";
        rpc->Rm_ReportName = "QEB91";
        rpc->SetReportTypAusgabe(vq::atPDF);
    }
    const vq::TParamRpcResponse& Antwort() const { return *rpc->ParamRpc()->Pr_Response(); }

    repotest::ServerFolder repo;
    testsupport::TempDir clientTemp;
    vq::TComponent owner{nullptr};
    vq::TUserLogin* client = nullptr;
    vq::TRpcClient* rpc = nullptr;
};

// An answer of the server to a failure of the database: the German sentence the client's own
// boxes say, then " Details: " and the database layer's whole log line with the engine's words,
// all in the one line an INI value holds. Read here without the program's helpers.
::testing::AssertionResult AufDeutsch(const vq::TParamRpcResponse& rc, const std::string& satz,
                                      const std::string& worte) {
    const std::string text = rc.Rc_Text();
    const std::string marke = " Details: ";
    const std::size_t at = text.find(marke);
    if (rc.Rc_Code() != 1 || at == std::string::npos || text.substr(0, at) != satz)
        return ::testing::AssertionFailure() << "Rc_Code " << rc.Rc_Code() << ", Rc_Text:\n"
                                             << text;
    const std::string details = text.substr(at + marke.size());
    if (details.rfind("APPLOG;", 0) != 0 || details.find(worte) == std::string::npos)
        return ::testing::AssertionFailure() << "details without \"" << worte << "\": " << details;
    if (!rc.Rc_FileName().empty())
        return ::testing::AssertionFailure() << "an output: " << rc.Rc_FileName();
    return ::testing::AssertionSuccess();
}

// A port of 127.0.0.1 the test holds while it lives. Not listening, the kernel refuses every
// connection (nobody serves the port); listening, it takes them, and nobody ever says a word (a
// server that is stopped or hangs).
class Port {
public:
    explicit Port(bool bLauschen) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            (bLauschen && ::listen(m_fd, 8) != 0) ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        nummer = ntohs(a.sin_port);
    }
    ~Port() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    unsigned nummer = 0;

private:
    int m_fd = -1;
};

// A database server that cannot be reached: the answer names the failure as the client does,
// in German, and keeps the client library's words as details. No server of the tests is
// needed for this.
TEST(W260RepoUnreachableDatabaseServer, IsAnsweredInGermanWithTheClientLibrarysWords) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    struct Fall {
        const char* name;
        bool lauschen;
        std::string satz;
        std::string worte;
    };
    const Fall faelle[] = {
        {"a port nobody serves", false, "Der Datenbankserver ist nicht zu erreichen.",
         "Can't connect to server on '127.0.0.1'"},
        // The connection gives up after its connect time-out.
        {"a server that stays silent", true,
         "Der Datenbankserver antwortet nicht. Bitte versuchen Sie es in einem Augenblick noch "
         "einmal; gelingt es weiterhin nicht, fragen Sie Ihren System-Administrator.",
         "(no answer within 10 s)"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Port port(f.lauschen);
        ASSERT_NE(port.nummer, 0u);
        Katalogbericht bericht("127.0.0.1", port.nummer, "w260", "planer", "geheim");
        const std::string fehler = bericht.rpc->Execute();
        EXPECT_TRUE(AufDeutsch(bericht.Antwort(), f.satz, f.worte));
        // What the client hands on is the answer's text.
        EXPECT_EQ(fehler, bericht.Antwort().Rc_Text());
        EXPECT_TRUE(repotest::FilesIn(bericht.clientTemp.path()).size() <= 1u);  // the request
    }
}

// A fresh database on the test server, filled by w260_make_demo_db --mysql.
class W260RepoMariaDbTest : public ::testing::Test, public testsupport::MariaDbFixture {
protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_EQ(error, "");
        const std::string connection =
            tmp.write("verbindung.env", server->loginKeys(database->name()));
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
    Katalogbericht bericht(server->host, server->port, database->name(), server->user,
                           server->password);
    vq::TRpcClient* rpc = bericht.rpc;
    const testsupport::TempDir& clientTemp = bericht.clientTemp;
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

// A read of the computation that the database refuses (the catalogue's table is gone) gets the
// general sentence; the engine's words and the statement are the details.
TEST_F(W260RepoMariaDbTest, AReadTheDatabaseRefusesIsAnsweredWithTheGeneralSentence) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    exec("DROP TABLE MSR_MasterRegeln");
    Katalogbericht bericht(server->host, server->port, database->name(), server->user,
                           server->password);
    (void)bericht.rpc->Execute();
    EXPECT_TRUE(AufDeutsch(bericht.Antwort(),
                           "Die Datenbank hat einen Fehler gemeldet. Ihre Meldung steht unter "
                           "„Details“; bitte geben Sie sie bei einer Rückfrage an Ihren "
                           "System-Administrator weiter.",
                           "bei SQL:SELECT * FROM MSR_MasterRegeln"));
}

// A server of the test's own goes down while the computation reads the catalogue: the read,
// held by a lock the test keeps, is waiting on the server when it ends. The answer says in
// German that the connection broke and cannot be made again.
class W260RepoServerDownTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { eigener = new testsupport::PrivateMariaDbServer(); }
    static void TearDownTestSuite() {
        delete eigener;
        eigener = nullptr;
    }
    void SetUp() override {
        if (!eigener->skipReason.empty()) GTEST_SKIP() << eigener->skipReason;
        ASSERT_EQ(eigener->error, "");
        db = std::make_unique<testsupport::MariaDbFixture>(*eigener->server);
        ASSERT_EQ(db->error, "");
        const std::string connection =
            tmp.write("verbindung.env", eigener->server->loginKeys(db->database->name()));
        auto made = testsupport::runProgram(W260_MAKE_DEMO_DB, {"--mysql", connection});
        ASSERT_EQ(made.exitCode, 0) << made.stderrText;
    }
    void TearDown() override {
        // The scratch database is dropped on the running server.
        if (eigener) (void)eigener->resume();
        db.reset();
    }

    static testsupport::PrivateMariaDbServer* eigener;
    std::unique_ptr<testsupport::MariaDbFixture> db;
    testsupport::TempDir tmp;
};

testsupport::PrivateMariaDbServer* W260RepoServerDownTest::eigener = nullptr;

TEST_F(W260RepoServerDownTest, AServerThatGoesDownDuringTheComputationIsSaidInGerman) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    // The catalogue is read through a view that waits for a lock the test holds.
    db->exec(
        "RENAME TABLE MSR_MasterRegeln TO MSR_Regeln_Echt;"
        "CREATE VIEW MSR_MasterRegeln AS SELECT * FROM MSR_Regeln_Echt "
        "WHERE GET_LOCK('w260_bericht', 3600) >= 0");
    ASSERT_EQ(db->scalar("SELECT GET_LOCK('w260_bericht', 0)"), "1");

    const testsupport::MariaDbServer& s = *eigener->server;
    Katalogbericht bericht(s.host, s.port, db->database->name(), s.user, s.password);
    std::atomic<bool> fertig{false};
    std::thread lauf([&] {
        (void)bericht.rpc->Execute();
        fertig = true;
    });
    // The report server's read waits for the lock.
    bool wartet = false;
    testsupport::waitFor(
        [&] {
            wartet = db->scalar(
                         "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                         "INFO LIKE '%MSR_MasterRegeln%' AND ID <> CONNECTION_ID()") != "0";
            return wartet || fertig;
        },
        std::chrono::seconds(120));
    const std::string halt = wartet ? eigener->halt() : std::string("the read never came");
    lauf.join();
    ASSERT_EQ(halt, "");
    EXPECT_TRUE(AufDeutsch(
        bericht.Antwort(),
        "Die Verbindung zum Datenbankserver ist abgebrochen und lässt sich zurzeit nicht wieder "
        "aufbauen. Bitte versuchen Sie es in einem Augenblick noch einmal; gelingt es weiterhin "
        "nicht, fragen Sie Ihren System-Administrator.",
        "dede_VQ_SQX_MYSQL"));
}

}  // namespace
