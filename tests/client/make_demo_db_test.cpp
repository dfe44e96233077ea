#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "mariadb_fixture.h"
#include "pas_W260_Konvert.h"
#include "pas_W260_Psr.h"
#include "process.h"

namespace vq {
namespace {

// Runs the demo-database tool with the arguments; its exit code, -1 when it did not end.
int runTool(const std::vector<std::string>& args) {
    int pid = 0;
    std::string error = os::startDetached(W260_MAKE_DEMO_DB, args, "", pid);
    if (!error.empty()) {
        ADD_FAILURE() << error;
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Rule {
    int id, level, code, lfd, parent, textId;
    std::string text;
};

// A new database of each engine for the tool to fill.
class DemoDatabase : public testsupport::EngineTest {
protected:
    // Runs the tool on this test's database: a new file beside the empty one of the fixture,
    // or the fixture's empty scratch database on the server, named in a connection file.
    int makeDemo() {
        if (!onServer()) {
            const std::string demo = tmp.path() + "demo.db";
            login->SetDbDatabaseFile(demo);
            return runTool({demo});
        }
        return runTool({"--mysql", tmp.write("verbindung.env", connectionFile())});
    }
    // The fixture's login data in the keys of the login file.
    std::string connectionFile() {
        return "DBSERVER=" + login->DbServer() + "\nDBPORT=" + std::to_string(login->DbPort()) +
               "\nDBDATABASE=" + login->DbDatabase() + "\nUSER=" + login->User() +
               "\nPASSWORD=" + login->Password() + "\n";
    }

    // Every row of a query, its columns as integers or texts through the reader.
    template <typename Read>
    void rows(const std::string& sql, Read read) {
        ASSERT_EQ(sqx->QueryOpen(sql), "") << sql;
        for (; !sqx->Eof(); sqx->Next()) read();
        sqx->QueryClose();
    }
};

TEST_P(DemoDatabase, ToolMakesACurrentDatabaseWithAConsistentCatalogue) {
    ASSERT_EQ(makeDemo(), 0);

    EXPECT_TRUE(DbCheckVersion(sqx));
    EXPECT_EQ(sqx->SyiGetS("DB", "VERSION", "", 0), kDbVersionCurrent);
    // A server whose tables keep texts in latin1 is named as such, once, at the start.
    const std::string hinweis = DbZeichensatzHinweis(sqx);
    EXPECT_EQ(hinweis.find("speichern Texte im Zeichensatz latin1") != std::string::npos, oldServer)
        << hinweis;
    if (!oldServer) {
        EXPECT_EQ(hinweis, "");
    }
    EXPECT_NE(sqx->SyiGetS("DB", "BETREIBER", "", 0), "");

    std::map<int, std::tuple<int, int, std::string>> texts;  // MST_ID -> level, code, text
    rows("SELECT * FROM MST_MasterTexte WHERE MST_Nr_Struktur=1", [&] {
        texts[sqx->gI("MST_ID")] = {sqx->gI("MST_Ebene"), sqx->gI("MST_Code"), sqx->gS("MST_Text")};
    });
    std::vector<Rule> rules;
    rows("SELECT * FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1", [&] {
        rules.push_back({sqx->gI("MSR_ID"), sqx->gI("MSR_Ebene"), sqx->gI("MSR_MST_IX"),
                         sqx->gI("MSR_Lfd"), sqx->gI("MSR_MST_IX_Parent"), sqx->gI("MSR_MST_ID"),
                         sqx->gS("MSR_Text")});
    });

    // Every rule carries its standard text and hangs below a rule of the level above; the
    // running numbers of each sibling group are 1, 2, 3 ... without gaps.
    std::set<int> levels;
    std::map<std::pair<int, int>, std::set<int>> codesOf;  // (level, parent) -> codes
    std::map<std::pair<int, int>, std::vector<int>> lfdOf;
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.text);
        levels.insert(r.level);
        ASSERT_EQ(texts.count(r.textId), 1u);
        EXPECT_EQ(texts[r.textId], std::make_tuple(r.level, r.code, r.text));
        codesOf[{r.level, r.parent}].insert(r.code);
        lfdOf[{r.level, r.parent}].push_back(r.lfd);
    }
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5}));
    for (auto& [group, lfds] : lfdOf) {
        std::sort(lfds.begin(), lfds.end());
        for (std::size_t i = 0; i < lfds.size(); ++i)
            EXPECT_EQ(lfds[i], static_cast<int>(i) + 1) << group.first << "/" << group.second;
    }
    for (const Rule& r : rules) {
        if (r.level == 1) {
            EXPECT_EQ(r.parent, 0) << r.text;
            continue;
        }
        bool parentFound = false;
        for (const auto& [group, codes] : codesOf)
            parentFound = parentFound || (group.first == r.level - 1 && codes.count(r.parent));
        EXPECT_TRUE(parentFound) << r.text;
    }

    // The dotted codes of the tree, walked as the client walks it.
    std::set<std::string> tree;
    std::vector<std::vector<int>> paths;
    std::function<void(int, int, std::vector<int>)> walk = [&](int level, int parent,
                                                               std::vector<int> path) {
        for (int code : codesOf[{level, parent}]) {
            std::vector<int> p = path;
            p.push_back(code);
            std::string dotted;
            for (int c : p) dotted += (dotted.empty() ? "" : ".") + std::to_string(c);
            tree.insert(dotted);
            paths.push_back(p);
            walk(level + 1, code, p);
        }
    };
    walk(1, 0, {});
    EXPECT_GT(tree.size(), 100u);  // the level-5 groups are shared by many parts

    // Each filter hides an element that is really below its group for that part.
    std::set<std::tuple<int, int, int>> hidden;  // level-3, level-4, level-5 code
    rows("SELECT * FROM FLT_Filter", [&] {
        EXPECT_EQ(sqx->gI("FLT_Ebene"), 4);
        EXPECT_EQ(sqx->gI("FLT_ErgebnisEbene"), 5);
        EXPECT_EQ(sqx->gI("FLT_FilterEbene"), 3);
        EXPECT_EQ(sqx->gI("FLT_Wert"), 1);
        hidden.insert(
            {sqx->gI("FLT_FilterCode"), sqx->gI("FLT_Code"), sqx->gI("FLT_ErgebnisCode")});
    });
    EXPECT_GE(hidden.size(), 3u);
    for (const auto& [c3, c4, c5] : hidden) {
        bool used = false;
        for (const auto& p : paths)
            used = used || (p.size() == 5 && p[2] == c3 && p[3] == c4 && p[4] == c5);
        EXPECT_TRUE(used) << c3 << "/" << c4 << "/" << c5;
    }

    // The project structure names visible elements of the tree.
    TPsr psr(sqx);
    psr.Execute();
    ASSERT_GT(psr.Count(), 5);
    for (int i = 0; i < psr.Count(); ++i) {
        const TPsrCode* e = psr.GetPsrCodeByIndex(i);
        EXPECT_EQ(tree.count(e->Code()), 1u) << e->Code();
        EXPECT_EQ(hidden.count({e->ICode3(), e->ICode4(), e->ICode5()}), 0u) << e->Code();
    }
    EXPECT_EQ(psr.BetragSumme().Text(), "1107400.00");
}

INSTANTIATE_OVER_ENGINES(DemoDatabase);

TEST(DemoDatabaseTool, RefusesExistingFilesAndWrongCalls) {
    testsupport::TempDir tmp;
    const std::string existing = tmp.write("planung-alt.db", "keine Demo");
    EXPECT_EQ(runTool({existing}), 1);
    EXPECT_EQ(testsupport::readFile(existing), "keine Demo");

    const std::string nowhere = tmp.path() + "fehlt/demo.db";
    EXPECT_EQ(runTool({nowhere}), 1);
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    EXPECT_EQ(runTool({}), 2);
    EXPECT_EQ(runTool({""}), 2);
    EXPECT_EQ(runTool({tmp.path() + "a.db", tmp.path() + "b.db"}), 2);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "a.db"));
    EXPECT_EQ(runTool({"--mysql"}), 2);
    EXPECT_EQ(runTool({"--mysql", ""}), 2);
    EXPECT_EQ(runTool({"--mysql", tmp.path() + "a.env", "x"}), 2);
    EXPECT_EQ(runTool({"--mysql", tmp.path() + "fehlt.env"}), 1);
}

// A database on the server that holds anything is left alone, and so is a connection file
// without a database or a user; a wrong password ends with the server's refusal.
class DemoDatabaseOnServer : public ::testing::Test, public testsupport::MariaDbFixture {
protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_EQ(error, "");
    }
    std::string connectionFile(const std::string& password) {
        return "host=" + server->host + "\nport=" + std::to_string(server->port) +
               "\ndatabase=" + database->name() + "\nuser=" + server->user +
               "\npassword=" + password + "\n";
    }
    testsupport::TempDir tmp;
};

TEST_F(DemoDatabaseOnServer, RefusesAFilledDatabaseAndWrongConnections) {
    exec("CREATE TABLE eigene (A INTEGER); INSERT INTO eigene VALUES (7)");
    EXPECT_EQ(runTool({"--mysql", tmp.write("a.env", connectionFile(server->password))}), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                     "TABLE_SCHEMA=DATABASE()"),
              "1");
    EXPECT_EQ(scalar("SELECT A FROM eigene"), "7");

    exec("DROP TABLE eigene");
    EXPECT_EQ(runTool({"--mysql", tmp.write("b.env", connectionFile("falsch"))}), 1);
    EXPECT_EQ(runTool({"--mysql", tmp.write("c.env", "host=" + server->host + "\nuser=x\n")}), 1);
    EXPECT_EQ(runTool({"--mysql", "/dev/zero"}), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                     "TABLE_SCHEMA=DATABASE()"),
              "0");
}

// Either spelling of a key, in any letter case and with blanks around it, in a file as an editor
// writes it: a byte-order mark before the first key, CR LF line ends. The password is taken as
// written.
TEST_F(DemoDatabaseOnServer, ReadsTheConnectionFileAsAnEditorWritesIt) {
    const std::string file = tmp.write(
        "editor.env", "\xEF\xBB\xBF DbDatabase = " + database->name() + "\r\nHost=" + server->host +
                          "\r\n# Anmerkung\r\ndbport=" + std::to_string(server->port) +
                          "\r\nUser=" + server->user + "\r\nPassword=" + server->password + "\r\n");
    EXPECT_EQ(runTool({"--mysql", file}), 0);
    EXPECT_EQ(scalar("SELECT SYI_Value FROM syi_systemini WHERE SYI_Group='DB' AND "
                     "SYI_Code='VERSION'"),
              kDbVersionCurrent);
}

}  // namespace
}  // namespace vq
