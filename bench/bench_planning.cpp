// Benchmark of the planning-table layer (not a test): generates a catalogue of about 100,000
// rules in a new database file (codes and running numbers within the three digits the tree keys
// hold), then loads it into the in-memory planning tables, looks every rule up by its key and
// walks the master-rule tree, and prints the time of each step; loading and looking up beside a
// baseline measured in the same run (the same rows read with one plain query; the same keys
// looked up in a hash map).
//
//   bench_planning [<database file>]   (default: a new file in $TMPDIR)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "TComponent.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "db_scripts.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Konvert.h"
#include "sqlite_connection.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Children per parent on each level: 9 plant types, 10 areas each, 11 parts each, one part group
// each, 100 plant elements each: 99,000 elements, 101,079 rules. Codes of levels 1 to 4 are
// unique within their level and stay below 1000, so every parent's key is its own.
constexpr int kFan[] = {0, 9, 10, 11, 1, 100};

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string file = argc > 1 ? argv[1]
                                : std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_planning_" +
                                      std::to_string(getpid()) + ".db";
    std::remove(file.c_str());
    if (std::string error = sqldrv::SqliteConnection::createDatabaseFile(file); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    vq::TComponent owner(nullptr);
    auto* login = new vq::TUserLogin(&owner);
    login->SetDbType("ADOMDB");
    login->SetDbDatabaseFile(file);
    auto* sqx = new vq::TSQX(&owner);
    sqx->SetUserLogin(login);
    if (!sqx->Init().empty() || !sqx->Connection()->executeScript(w260db::kSchemaScript).empty() ||
        !vq::DbCheckVersion(sqx)) {
        std::fprintf(stderr, "Schema konnte nicht angelegt werden: %s\n", sqx->ErrorText().c_str());
        return 1;
    }

    // Generate the catalogue in one transaction.
    auto start = Clock::now();
    sqldrv::Connection* db = sqx->Connection();
    db->beginTransaction();
    int id = 0;
    std::string batch;
    auto add = [&](int level, int ix, int parent, int lfd) {
        ++id;
        batch += "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                 "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,"
                 "MSR_MST_ID) VALUES (" +
                 std::to_string(id) + ",1," + std::to_string(level) + "," + std::to_string(ix) +
                 "," + std::to_string(lfd) + ",'Regel " + std::to_string(id) + "'," +
                 std::to_string(parent) + ",0,0,0);";
        if (batch.size() > 1 << 20) {
            db->executeScript(batch);
            batch.clear();
        }
    };
    std::vector<int> parents{0};
    for (int level = 1; level <= 5; ++level) {
        std::vector<int> next;
        int code = 0;
        for (int parent : parents) {
            for (int k = 1; k <= kFan[level]; ++k) {
                const int ix = level < 5 ? ++code : k;
                add(level, ix, parent, k);
                if (level < 5) next.push_back(ix);
            }
        }
        parents = std::move(next);
    }
    db->executeScript(batch);
    db->commit();
    std::printf("generated %d rules in %.2f s\n", id, secondsSince(start));

    start = Clock::now();
    sqldrv::ResultSet plain;
    if (std::string error = db->query("SELECT * FROM MSR_MasterRegeln", plain); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double plainRead = secondsSince(start);

    start = Clock::now();
    vq::TW260Filter filter(sqx);
    filter.Execute();
    std::printf("loaded the planning tables (%d rules) in %.3f s (baseline, one plain query: "
                "%.3f s)\n",
                filter.XMSR().Count(), secondsSince(start), plainRead);

    std::unordered_map<int, int> keys;
    for (int i = 1; i <= id; ++i) keys.emplace(i, i);
    start = Clock::now();
    long found = 0;
    for (int round = 0; round < 10; ++round)
        for (int i = 1; i <= id; ++i)
            if (keys.find(i) != keys.end()) ++found;
    const double mapLookups = secondsSince(start);
    start = Clock::now();
    for (int round = 0; round < 10; ++round)
        for (int i = 1; i <= id; ++i)
            if (filter.GetMsrById(i)) ++found;
    std::printf("looked up %d rules by key in %.3f s (baseline, a hash map: %.3f s; %ld found)\n",
                10 * id, secondsSince(start), mapLookups, found);

    start = Clock::now();
    vq::TW260 tree;
    tree.SQX = sqx;
    tree.m_oW260Filter = &filter;
    tree.MaxEbene = 5;
    tree.StrukturNr = 1;
    std::string error = tree.Execute();
    std::printf("read and walked the master-rule tree (%d rules visited, %d nodes) in %.3f s%s\n",
                tree.LfdZeile, tree.NodeCount(), secondsSince(start), error.empty() ? "" : " FEHLER");
    sqx->Fini();
    if (argc <= 1) std::remove(file.c_str());
    return error.empty() ? 0 : 1;
}
