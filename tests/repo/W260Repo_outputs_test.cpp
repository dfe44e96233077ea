// The program W260Repo and its numbered output files: runs started at the same moment into one
// output folder, the sweep of old outputs next to the users' own files, and an unusable key
// file. Requests are written as the client writes them; the answers are read from the exchange
// files, the PDFs with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <latch>
#include <set>
#include <thread>

#include "pas_ParamRpc.h"
#include "repo_fixture.h"

namespace {

using repotest::FileThere;
using repotest::ReadResponse;
using repotest::ServerFolder;
using testsupport::TempDir;

const std::string kReports = std::string(W260_REPORTS_DIR) + "/";

class W260RepoOutputsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ServerFolder();
        (void)repotest::DemoDatabase();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // A request for the catalogue report QEB91 as PDF into sOutDir, asked by sUser.
    static std::string WriteRequest(const std::string& file, const std::string& sOutDir,
                                    const std::string& sUser, int iLifetime = 0) {
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.SetPr_UserName(sUser);
        doc.Pr_Request()->SetRq_DbType("ADOMDB");
        doc.Pr_Request()->SetRq_DatabaseFile(repotest::DemoDatabase());
        doc.Pr_Request()->SetRq_DbUser(sUser);
        doc.Pr_Request()->SetRq_DbPassword("geheim-" + sUser);
        auto& rm = *doc.Pr_Methode();
        rm.SetRm_Methode("QEB91");
        rm.SetRm_ReportName("QEB91");
        rm.SetRm_ReportDir(kReports);
        rm.SetRm_OutputClientDir(sOutDir);
        rm.SetRm_OutputFileType("PDF");
        rm.SetRm_OutputFileLifetime(iLifetime);
        rm.SetRm_ViewerModus("OUTPUT");
        rm.SetRm_TransferTyp("INIFILE");
        doc.Pr_Response()->SetRc_Code(9999);
        EXPECT_TRUE(doc.SaveIni(file));
        return file;
    }

    static ServerFolder* server;
    TempDir tmp;
};

ServerFolder* W260RepoOutputsTest::server = nullptr;

TEST_F(W260RepoOutputsTest, RunsStartedTogetherEachAnswerWithTheirOwnFile) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    const std::string out = tmp.path() + "Ausgabe/";
    std::filesystem::create_directories(out);
    constexpr int kRuns = 20;
    std::vector<std::string> files, users;
    for (int i = 0; i < kRuns; ++i) {
        char user[16];
        std::snprintf(user, sizeof user, "Planer%02d", i + 1);
        users.push_back(user);
        files.push_back(WriteRequest(tmp.path() + "Anfrage" + user + ".REP", out, user));
    }
    std::vector<int> exitCodes(kRuns, -1);
    {
        std::latch start(kRuns);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRuns; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                exitCodes[i] = server->Run({files[i]}).exitCode;
            });
        for (auto& t : threads) t.join();
    }
    std::set<std::string> outputs;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(users[i]);
        EXPECT_EQ(exitCodes[i], 0);
        auto rc = ReadResponse(files[i]);
        ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
        const std::string pdf = rc.Rc_FileName();
        EXPECT_EQ(pdf.rfind(out + "QEB91", 0), 0u) << pdf;
        outputs.insert(pdf);
        ASSERT_TRUE(FileThere(pdf)) << pdf;
        // The file the answer names is this user's report.
        EXPECT_NE(repotest::PdfText(pdf).find(users[i]), std::string::npos) << pdf;
    }
    EXPECT_EQ(outputs.size(), static_cast<std::size_t>(kRuns));
    EXPECT_EQ(repotest::FilesIn(out).size(), static_cast<std::size_t>(kRuns));
}

// Only names of the form the server writes itself (report name, four digits, extension) are
// swept; the users' own files in the output folder stay, however old.
TEST_F(W260RepoOutputsTest, SweepLeavesTheUsersFilesAlone) {
    ASSERT_TRUE(repotest::TemplatesIn(kReports, {"QEB91.fr3"}));
    const std::string out = tmp.path() + "Ausgabe/";
    std::filesystem::create_directories(out);
    const std::vector<std::string> users = {"QEB91 Angebot.pdf", "QEB91_final.pdf",
                                            "QEB91_final.xlsx", "QEB91.pdf", "QEB9100012.pdf",
                                            "QEB910001 Kopie.pdf"};
    for (const auto& name : users) {
        tmp.write("Ausgabe/" + name, "Datei des Nutzers");
        testsupport::ageFile(out + name, 86400);
    }
    tmp.write("Ausgabe/QEB910001.pdf", "alte Ausgabe");
    testsupport::ageFile(out + "QEB910001.pdf", 86400);
    // Written by another run just now: a negative lifetime must not sweep it.
    tmp.write("Ausgabe/QEB910002.pdf", "eben geschrieben");

    const std::string req = WriteRequest(tmp.path() + "REPO0001.REP", out, "Planer01", -3600);
    EXPECT_EQ(server->Run({req}).exitCode, 0);
    auto rc = ReadResponse(req);
    ASSERT_EQ(rc.Rc_Code(), 0) << rc.Rc_Text();
    EXPECT_EQ(rc.Rc_FileName(), out + "QEB910001.pdf");
    EXPECT_NE(repotest::PdfText(rc.Rc_FileName()).find("Planer01"), std::string::npos);
    for (const auto& name : users) EXPECT_EQ(testsupport::readFile(out + name), "Datei des Nutzers") << name;
    EXPECT_EQ(testsupport::readFile(out + "QEB910002.pdf"), "eben geschrieben");
}

// A key file that is named but cannot be used: the request cannot be deciphered, and the answer
// (which cannot be enciphered either) says so in a plain response that carries no password.
TEST_F(W260RepoOutputsTest, UnusableKeyFileIsAnsweredNotFallenBackFrom) {
    const std::string req =
        WriteRequest(tmp.path() + "REPO0001.REP", tmp.path(), "Planer01");
    const std::string keys = tmp.path() + "fehlt.keys";
    auto run = testsupport::runProgram(server->program, {req}, {{"W260_KEY_FILE", keys}});
    EXPECT_EQ(run.exitCode, 0);
    auto rc = ReadResponse(req);
    EXPECT_EQ(rc.Rc_Code(), 1);
    EXPECT_NE(rc.Rc_Text().find("W260_KEY_FILE"), std::string::npos) << rc.Rc_Text();
    EXPECT_NE(rc.Rc_Text().find(keys), std::string::npos) << rc.Rc_Text();
    const std::string bytes = testsupport::readFile(req);
    EXPECT_EQ(bytes.find("geheim"), std::string::npos) << bytes;
    EXPECT_EQ(repotest::FileMode(req), 0600);
}

}  // namespace
