// Benchmark of the foundation's INI and exchange files and of the keyed list (not a test):
// writes and reads back an exchange file with one large value and an INI text of many lines,
// plain and enciphered, and fills and searches a keyed list. Every figure is printed beside a
// baseline measured in the same run on the same bytes (a plain read of the file and a copy of
// its bytes), so that a step that is not linear in the size shows as a growing ratio. Each step
// and its baseline run by turns, three rounds; printed are the medians of processor and elapsed
// time, both of the same work. It runs in one process (no child), so no peak memory is printed.
//
//   bench_foundation [<megabytes of the large file, default 60>]
// Its files go to a new folder in $TMPDIR (else /tmp), removed at the end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TIniFile.h"
#include "bench_support.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "pas_ParamRpc.h"
#include "pas_XList.h"

namespace {

constexpr int kRounds = 3;

// Processor and elapsed time of one piece of work.
struct Times {
    double cpu = 0;
    double wall = 0;
};

template <class F>
Times measure(F&& work) {
    const bench::Clock clock;
    work();
    return {clock.cpu(), clock.wall()};
}

// The medians of several measurements, each time on its own.
Times medianOf(const std::vector<Times>& all) {
    std::vector<double> cpu, wall;
    for (const Times& t : all) {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    return {bench::median(cpu), bench::median(wall)};
}

// Reads the file and copies its bytes: what any reader of the file must at least do.
void baselineRead(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string copy = bytes;
    volatile char sink = copy.empty() ? 0 : copy[copy.size() / 2];
    (void)sink;
}

void report(const char* step, const Times& t, const char* baseName, const Times& base) {
    std::printf("%-50s %7.3f s %7.3f s | %-18s %7.3f s %7.3f s | %7.1fx %7.1fx\n", step, t.cpu,
                t.wall, baseName, base.cpu, base.wall, base.cpu > 0 ? t.cpu / base.cpu : 0.0,
                base.wall > 0 ? t.wall / base.wall : 0.0);
    std::fflush(stdout);
}

long long fileSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return in ? static_cast<long long>(in.tellg()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 60;
    const char* tmpEnv = std::getenv("TMPDIR");
    std::string dir = std::string(tmpEnv && *tmpEnv ? tmpEnv : "/tmp") + "/bench_foundation.XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    dir += "/";

    std::printf(
        "each step and its baseline by turns, medians of %d rounds; cpu: processor "
        "time, elapsed: time on the clock, of the same work\n",
        kRounds);
    std::printf("%-50s %9s %9s | %-18s %9s %9s | %8s %8s\n", "step", "cpu", "elapsed", "baseline",
                "cpu", "elapsed", "cpu", "elapsed");

    // 1. An exchange file whose filter is one value of a sixth of the size (the case of a large
    //    free filter), written enciphered and read back as the server does.
    {
        const std::string file = dir + "REPO0001.REP";
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.Pr_Filter()->SetRf_Filter(
            std::string(static_cast<std::size_t>(megabytes) * 1024 * 1024 / 6, 'x'));
        doc.Pr_Request()->SetRq_DbPassword("geheim");
        std::vector<Times> writes, reads, bases;
        bool ok = true;
        for (int round = 0; round < kRounds; ++round) {
            writes.push_back(measure([&] { ok = doc.SaveIni(file) && ok; }));
            bases.push_back(measure([&] { baselineRead(file); }));
            vq::TParamRpc back;
            reads.push_back(measure([&] { ok = back.LoadIni(file) && ok; }));
            ok = ok && back.Pr_Filter()->Rf_Filter().size() == doc.Pr_Filter()->Rf_Filter().size();
        }
        char step[80];
        std::snprintf(step, sizeof step, "exchange file, one value, write (%lld MB)",
                      fileSize(file) / (1024 * 1024));
        report(step, medianOf(writes), "read + copy", medianOf(bases));
        report("exchange file, one value, read", medianOf(reads), "read + copy", medianOf(bases));
        if (!ok) std::printf("  ERROR: the value did not read back\n");
    }

    // 2. An INI text of many short lines (keys of one section), enciphered through the INI
    //    class, read back by the INI class and by the request document; and the same text plain.
    {
        const std::string file = dir + "viele.ini";
        std::string text = "[ParamRpcFilter]\r\n";
        const std::size_t target = static_cast<std::size_t>(megabytes) * 1024 * 1024;
        for (long long i = 0; text.size() < target; ++i)
            text += "Schluessel" + std::to_string(i) + "=Wert mit Umlauten äöü Nr. " +
                    std::to_string(i) + " und etwas mehr Text, damit die Zeile lang wird\r\n";
        text += "[ParamRpcMethode]\r\nRm_Methode=QEB91\r\n";
        const std::string plain = dir + "viele_plain.ini";
        {
            std::ofstream out(plain, std::ios::binary);
            out << text;
        }
        std::vector<Times> writes, iniReads, docReads, plainReads, bases, plainBases;
        bool ok = true;
        for (int round = 0; round < kRounds; ++round) {
            writes.push_back(measure([&] {
                std::unique_ptr<vq::TCryIniFile> ini(vq::TCryIniFile::CreateNoRead(file));
                ini->SetText(text);
                ok = ini->UpdateFile().empty() && ok;
            }));
            bases.push_back(measure([&] { baselineRead(file); }));
            iniReads.push_back(measure([&] {
                vq::TCryIniFile ini(file, vq::cymBlowfish, 1);
                ok = ini.ReadString("ParamRpcMethode", "Rm_Methode", "") == "QEB91" && ok;
            }));
            docReads.push_back(measure([&] {
                vq::TParamRpc doc;
                ok = doc.LoadIni(file) && doc.Pr_Methode()->Rm_Methode() == "QEB91" && ok;
            }));
            plainBases.push_back(measure([&] { baselineRead(plain); }));
            plainReads.push_back(measure([&] {
                vq::TIniFile plainIni(plain);
                ok = plainIni.ReadString("ParamRpcMethode", "Rm_Methode", "") == "QEB91" && ok;
            }));
        }
        char step[80];
        std::snprintf(step, sizeof step, "INI of many lines, enciphered write (%lld MB)",
                      fileSize(file) / (1024 * 1024));
        report(step, medianOf(writes), "read + copy", medianOf(bases));
        report("INI of many lines, read by the INI class", medianOf(iniReads), "read + copy",
               medianOf(bases));
        report("INI of many lines, read by the request document", medianOf(docReads), "read + copy",
               medianOf(bases));
        report("INI of many lines, plain, one read by the plain INI", medianOf(plainReads),
               "read + copy", medianOf(plainBases));
        if (!ok) std::printf("  ERROR: a file was not written or did not read back\n");
    }

    // 3. The keyed list as a map from ids to rows: appends with a lookup after each, then
    //    deletes from the middle. Its baseline: the same number of appends to a plain vector.
    {
        const int n = 200000;
        std::vector<Times> lists, bases;
        long long sum = 0;
        for (int round = 0; round < kRounds; ++round) {
            lists.push_back(measure([&] {
                vq::TXList l;
                for (int id = 1; id <= n; ++id) {
                    l.AddIdAndInteger(id, id * 2);
                    sum += l.GetInteger1ById(id);
                }
                for (int i = 1; i <= 20; ++i) {
                    l.Delete(n / 2);
                    sum += l.GetIndexById(n);
                }
            }));
            bases.push_back(measure([&] {
                std::vector<std::pair<int, int>> plain;
                for (int id = 1; id <= n; ++id) plain.emplace_back(id, id * 2);
                sum += plain.back().second;
            }));
        }
        report("keyed list, 200000 appends and lookups, 20 deletes", medianOf(lists),
               "vector append", medianOf(bases));
        std::printf("(checksum %lld)\n", sum % 10);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
