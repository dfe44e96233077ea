// Benchmark of the client's start (not a test): the time from starting W260Client to its main
// window shown with the first page ready, on the catalogue of about 100,000 rules that
// bench_planning generates, beside a baseline measured in the same run: the same start on the
// small demo database. The program runs on the offscreen platform and ends after its first
// paint (W260_CLIENT_QUIT_AFTER_START). Each start is measured three times; the best is shown.
//
//   bench_client [<work folder>]   (default: a new folder in $TMPDIR, removed afterwards)
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cmod_Ini.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Run(const std::string& program, const std::vector<std::string>& args) {
    const std::string error = os::startProcess(program, args, "", true);
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return error.empty();
}

// A folder with a link to the client and its login file on the database.
std::string ClientFolder(const std::string& dir, const std::string& database) {
    std::filesystem::create_directories(dir + "temp");
    const std::string program = dir + "W260Client";
    std::error_code ec;
    std::filesystem::create_hard_link(W260CLIENT_PROGRAM, program, ec);
    if (ec) std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
    vq::TCryIniFile ini(dir + "W260Client.uli", vq::cymBlowfish, 1);
    ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
    ini.WriteString("USERLOGIN", "DBDATABASEFILE", database);
    ini.WriteString("USERLOGIN", "DIRTEMP", dir + "temp/");
    return program;
}

double BestStart(const std::string& program) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        if (!Run(program, {})) return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = argc > 1 ? std::string(argv[1])
                               : std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_client_" +
                                     std::to_string(getpid());
    if (dir.back() != '/') dir += '/';
    std::filesystem::create_directories(dir);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("W260_CLIENT_QUIT_AFTER_START", "1", 1);

    const std::string demo = dir + "demo.db", big = dir + "planung100k.db";
    std::filesystem::remove(demo);
    if (!Run(W260_MAKE_DEMO_DB, {demo}) || !Run(BENCH_PLANNING_PROGRAM, {big})) return 1;
    const std::string small = ClientFolder(dir + "demo/", demo);
    const std::string large = ClientFolder(dir + "gross/", big);

    const double baseline = BestStart(small);
    const double measured = BestStart(large);
    if (baseline < 0 || measured < 0) return 1;
    std::printf("start to the main window with its first page, 100,000-rule database: %.3f s "
                "(baseline, the demo database: %.3f s)\n",
                measured, baseline);
    if (argc <= 1) std::filesystem::remove_all(dir);
    return 0;
}
