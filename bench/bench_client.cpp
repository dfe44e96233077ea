// Benchmark of the client's start (not a test): the time from starting W260Client to its main
// window shown with the first page ready (the master-structure form with its tree), on
// generated catalogues of 10,000, 100,000 and 1,000,000 rules (or the thousands given), beside
// a baseline measured in the same run: a bare Qt program (bench_client_bare) that reads the same
// rules with plain SQLite calls and opens a window with a tree of them. Both run on the
// offscreen platform and end after their first paint (W260_CLIENT_QUIT_AFTER_START); each start
// is a child process of its own, client and baseline by turns after one start of each to warm
// the file cache. Each prints a line once its window is painted: the times from the program's
// start to that line are the figures "to the window" (processor time of the child, elapsed
// time on the clock); the times to the program's end (the client ends as "&Beenden" ends it,
// its state files written and its memory freed) are printed beside them. The figures are the
// medians; peak memory is each child's own.
//
//   bench_client [<sizes in thousands, ","-separated, default 10,100,1000>] [<runs, default 5>]
//                [<work folder>]   (default: a new folder in $TMPDIR, removed afterwards)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench_catalogue.h"
#include "bench_support.h"
#include "cmod_Ini.h"

namespace {

// The lines the client and the bare program print once their window is painted begin so.
const std::vector<std::string> kPainted = {"W260Client: ", "bench_client_bare: painted"};

// A folder with a link to the client and its login file on the database.
std::string ClientFolder(const std::string& dir, const std::string& database) {
    std::filesystem::create_directories(dir + "temp");
    const std::string program = dir + "W260Client";
    std::error_code ec;
    std::filesystem::remove(program, ec);
    std::filesystem::create_hard_link(W260CLIENT_PROGRAM, program, ec);
    if (ec) std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
    vq::TCryIniFile ini(dir + "W260Client.uli", vq::cymBlowfish, 1);
    ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
    ini.WriteString("USERLOGIN", "DBDATABASEFILE", database);
    ini.WriteString("USERLOGIN", "DIRTEMP", dir + "temp/");
    return program;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    {
        std::stringstream list(argc > 1 ? argv[1] : "10,100,1000");
        for (std::string item; std::getline(list, item, ',');)
            if (std::atoi(item.c_str()) > 0) sizes.push_back(std::atoi(item.c_str()));
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = argc > 3 ? std::string(argv[3])
                               : std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_client_" +
                                     std::to_string(getpid());
    if (dir.back() != '/') dir += '/';
    std::filesystem::create_directories(dir);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("W260_CLIENT_QUIT_AFTER_START", "1", 1);

    std::printf(
        "W260Client start to its first page beside a bare Qt tree of the same rules; "
        "medians of %d runs by turns\n",
        runs);
    bench::printHeader();
    int rc = 0;
    for (int thousands : sizes) {
        const std::string db = dir + "planung" + std::to_string(thousands) + "k.db";
        int rules = 0;
        if (!std::filesystem::exists(db)) {
            rules = bench::generateCatalogue(db, thousands);
            if (rules < 0) return 1;
        }
        const std::string client = ClientFolder(dir + std::to_string(thousands) + "k/", db);
        const std::vector<std::string> bare = {BENCH_CLIENT_BARE, db};
        // One start of each first: the file cache holds the database for both alike.
        bench::runOnce({client});
        bench::runOnce(bare);
        const std::vector<bench::Figure> both = bench::runByTurns({{client}, bare}, runs, kPainted);
        if (!bench::allRan(both)) {
            std::fprintf(stderr, "bench_client: a start failed (%s)\n",
                         (both[0].exitCode != 0 ? both[0] : both[1]).output.c_str());
            rc = 1;
            continue;
        }
        // To the window: the times up to the line each prints after its first paint.
        bench::Figure client1 = both[0], bare1 = both[1];
        for (bench::Figure* f : {&client1, &bare1}) {
            f->seconds = f->markCpu;
            f->wall = f->markWall;
        }
        const std::string k = std::to_string(thousands) + "k rules";
        bench::printRow(("W260Client start to window, " + k).c_str(), client1,
                        "bare Qt tree, same rules", bare1);
        bench::printRow(("W260Client start to end, " + k).c_str(), both[0],
                        "bare Qt tree, same rules", both[1]);
        std::printf("    client: %s    bare:   %s", bench::withoutSeconds(both[0].output).c_str(),
                    bench::withoutSeconds(both[1].output).c_str());
    }
    if (argc <= 3) std::filesystem::remove_all(dir);
    return rc;
}
