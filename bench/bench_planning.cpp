// Benchmark of the planning-table layer (not a test): generates a catalogue of about 100,000
// rules in a new database file (codes and running numbers of up to three digits), then
// measures, each in a child process of its own and beside a plain read of the same tables with
// the SQLite C interface (figure and baseline run by turns):
//   - loading the planning tables (TW260Filter::Execute),
//   - looking every rule up by its key ten times (TW260Filter::GetMsrById), beside the same keys
//     looked up in a plain hash map,
//   - loading them and reading and walking the master-rule tree (TW260::Execute).
// It then lists what the layer read (every loaded rule by key, every node of the tree in display
// order with its code, text and navigation) and prints a digest of the listing; with
// W260_BENCH_REFERENCE set the listing is kept there and later runs say whether it is the same.
//
//   bench_planning [<rules in thousands, default 100>] [<runs, default 3>] [<database file>]
//   bench_planning <database file>
// (a database file named is made when missing and kept)
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_catalogue.h"
#include "bench_support.h"
#include "cprg_VQ_SQX.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"

namespace {

// The planning tables as TW260Filter reads them, and the rule query of the tree.
const char* const kTableQueries[] = {
    "SELECT * FROM FLT_Filter ORDER BY FLT_ID",
    "SELECT * FROM MSR_MasterRegeln ORDER BY MSR_ID",
    "SELECT * FROM MST_MasterTexte ORDER BY MST_ID",
    "SELECT * FROM MSV_Verweise ORDER BY MSV_ID",
    "SELECT * FROM PSR_ProjektStruktur ORDER BY PSR_ID",
};
const char* const kTreeQuery =
    "SELECT * FROM MSR_MasterRegeln WHERE MSR_Nr_Struktur=1 "
    "ORDER BY MSR_Ebene,MSR_MST_IX_Parent,MSR_Lfd";

// The plain read: every row of the queries stepped through with the SQLite C interface, every
// value copied out (numbers as they are, texts into memory of their own), as a program without
// any layer in between would read them.
struct Cell {
    int type;
    long long i;
    double r;
    char* s;
};

int plainRead(const std::string& file, bool withTree) {
    const bench::Clock start;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    std::vector<const char*> queries(std::begin(kTableQueries), std::end(kTableQueries));
    if (withTree) queries.push_back(kTreeQuery);
    std::vector<std::deque<Cell>> tables;
    long long rows = 0;
    for (const char* sql : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return 1;
        auto& cells = tables.emplace_back();
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c) {
                Cell cell{sqlite3_column_type(st, c), 0, 0, nullptr};
                if (cell.type == SQLITE_INTEGER) {
                    cell.i = sqlite3_column_int64(st, c);
                } else if (cell.type == SQLITE_FLOAT) {
                    cell.r = sqlite3_column_double(st, c);
                } else if (cell.type == SQLITE_TEXT) {
                    const int len = sqlite3_column_bytes(st, c);
                    cell.s = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
                    std::memcpy(cell.s, sqlite3_column_text(st, c), static_cast<size_t>(len) + 1);
                }
                cells.push_back(cell);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    start.report();
    std::printf("%lld rows\n", rows);
    return 0;
}

// The master-rule tree over the loaded tables, as the client loads it.
bool LoadTree(vq::TW260& tree, vq::TSQX* sqx, vq::TW260Filter& filter) {
    tree.SQX = sqx;
    tree.m_oW260Filter = &filter;
    tree.MaxEbene = 5;
    tree.StrukturNr = 1;
    return tree.Execute().empty();
}

int layer(const std::string& file, bool withTree) {
    const bench::Clock start;
    vq::TSQX* sqx = bench::openDatabase(file);
    if (!sqx) return 1;
    vq::TW260Filter filter(sqx);
    filter.Execute();
    int visited = 0, nodes = 0;
    if (withTree) {
        vq::TW260 tree;
        if (!LoadTree(tree, sqx, filter)) return 1;
        visited = tree.LfdZeile;
        nodes = tree.NodeCount();
    }
    start.report();
    std::printf("%d rules loaded, %d visited, %d nodes\n", filter.XMSR().Count(), visited, nodes);
    sqx->Fini();
    return 0;
}

// FNV-1a over a text: the digest printed for the listing.
unsigned long long digest(const std::string& text) {
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The loaded tables and the walked tree as text: one line per loaded rule (position, key, id,
// text), then one line per node in display order (code, rule id, text, marked, expanded, has
// children, parent, first child and next sibling codes, level-1 text and cost type).
int listing(const std::string& file) {
    vq::TSQX* sqx = bench::openDatabase(file);
    if (!sqx) return 1;
    vq::TW260Filter filter(sqx);
    filter.Execute();
    vq::TW260 tree;
    if (!LoadTree(tree, sqx, filter)) return 1;
    std::string out;
    const vq::TXList& msr = filter.XMSR();
    for (int i = 0; i < msr.Count(); ++i) {
        const auto* r = filter.GetMsrById(msr.GetIdByIndex(i));
        out += "R " + std::to_string(i) + " " + msr.GetKeyByIndex(i) + " " +
               (r ? std::to_string(r->MSR_ID()) + " " + r->MSR_Text() : std::string("-")) + "\n";
    }
    auto code = [](const vq::TNodeInfo* n) { return n ? n->Code() : std::string("-"); };
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const vq::TNodeInfo* n = tree.NodeAt(i);
        out += "N " + n->Code() + " " + std::to_string(n->m_oMSR ? n->m_oMSR->MSR_ID() : 0) + " " +
               (n->Marked ? "M" : "-") + (n->Expanded ? "E" : "-") +
               (n->HasChildren() ? "C" : "-") + " " + code(tree.GetParentNodeInfo(n)) + " " +
               code(tree.GetFirstChildNodeInfo(n)) + " " + code(tree.GetNextNodeInfo(n)) + " " +
               n->TextProEbene(1) + "|" + std::to_string(n->KostenartProEbene(5, 1)) + "|" +
               (n->m_oMSR ? n->m_oMSR->MSR_Text() : std::string()) + "\n";
    }
    out += "visited " + std::to_string(tree.LfdZeile) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    sqx->Fini();
    return 0;
}

// Ten rounds of lookups of every rule id: in the loaded planning tables, or (baseline) in a hash
// map from the same ids; only the lookups are timed.
int lookups(const std::string& file, bool plain) {
    vq::TSQX* sqx = bench::openDatabase(file);
    if (!sqx) return 1;
    vq::TW260Filter filter(sqx);
    filter.Execute();
    const int count = filter.XMSR().Count();
    std::unordered_map<int, int> keys;
    for (int i = 1; i <= count; ++i) keys.emplace(i, i);
    long found = 0;
    const bench::Clock start;
    for (int round = 0; round < 10; ++round)
        for (int i = 1; i <= count; ++i)
            if (plain ? keys.find(i) != keys.end() : filter.GetMsrById(i) != nullptr) ++found;
    start.report();
    std::printf("%ld of %d lookups found\n", found, 10 * count);
    sqx->Fini();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const std::string what = argv[2], file = argv[3];
        if (what == "plain-load") return plainRead(file, false);
        if (what == "plain-walk") return plainRead(file, true);
        if (what == "load") return layer(file, false);
        if (what == "walk") return layer(file, true);
        if (what == "lookup") return lookups(file, false);
        if (what == "map-lookup") return lookups(file, true);
        if (what == "listing") return listing(file);
        return 2;
    }
    // "bench_planning <database file>" alone makes the catalogue there (and keeps it), as other
    // benchmarks use it.
    const bool fileOnly = argc == 2 && std::strspn(argv[1], "0123456789") != std::strlen(argv[1]);
    const int thousands = argc > 1 && !fileOnly ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* tmp = std::getenv("TMPDIR");
    const bool keep = argc > 3 || fileOnly;
    const std::string file = keep ? std::string(argv[fileOnly ? 1 : 3])
                                  : std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_planning_" +
                                        std::to_string(getpid()) + ".db";
    auto start = std::chrono::steady_clock::now();
    struct stat st {};
    const int rules = keep && stat(file.c_str(), &st) == 0
                          ? thousands * 1000
                          : bench::generateCatalogue(file, thousands);
    if (rules < 0) return 1;
    std::printf(
        "generated %d rules in %.2f s; medians of %d runs by turns, each in a child "
        "process\n",
        rules, bench::secondsSince(start), runs);
    const std::string program = bench::ownProgram();
    if (program.empty()) return 1;

    bench::printHeader();
    int rc = 0;
    // The figure and its baseline run by turns, so that a change in the load of the machine
    // meets both alike; each is the median of its runs, with the largest peak.
    auto pair = [&](const char* what, const char* mine, const char* base, const char* baseName) {
        const std::vector<bench::Figure> both =
            bench::runByTurns({{program, "--child", mine, file}, {program, "--child", base, file}},
                              std::max(runs, 1));
        const bench::Figure &f = both[0], &b = both[1];
        if (f.exitCode != 0 || b.exitCode != 0) {
            std::fprintf(stderr, "bench_planning: a child failed\n");
            rc = 1;
            return;
        }
        bench::printRow(what, f, baseName, b);
        std::string counts = f.output.substr(f.output.find('\n') + 1);
        std::printf("    %s", counts.c_str());
    };
    pair("load planning tables", "load", "plain-load", "plain SQLite read, 5 tables");
    pair("look every rule up by key, 10 rounds", "lookup", "map-lookup", "hash map, same keys");
    pair("load + read and walk master-rule tree", "walk", "plain-walk",
         "plain SQLite read, 5 tables + tree");
    const std::string listed = bench::outputOf({program, "--child", "listing", file});
    if (listed.empty()) {
        std::fprintf(stderr, "bench_planning: the listing failed\n");
        rc = 1;
    } else {
        std::printf("listing of tables and tree: %zu bytes, digest %016llx\n", listed.size(),
                    digest(listed));
        bench::checkReference("planning_" + std::to_string(rules) + ".txt", listed);
    }
    if (!keep) std::remove(file.c_str());
    return rc;
}
