// Benchmark of the foundation's INI and exchange files and of the keyed list (not a test):
// writes and reads back an exchange file with one large value and an INI text of many lines,
// plain and enciphered, and fills and searches a keyed list. Every figure is printed beside a
// baseline measured in the same run on the same bytes (a plain read of the file and a copy of
// its bytes), so that a step that is not linear in the size shows as a growing ratio.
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

#include "TIniFile.h"
#include "cmod_Crypt.h"
#include "cmod_Ini.h"
#include "pas_ParamRpc.h"
#include "pas_XList.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the file and copies its bytes: what any reader of the file must at least do.
double baselineSeconds(const std::string& file) {
    auto start = Clock::now();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string copy = bytes;
    volatile char sink = copy.empty() ? 0 : copy[copy.size() / 2];
    (void)sink;
    return secondsSince(start);
}

void report(const char* step, double seconds, double baseline) {
    std::printf("%-52s %8.3f s   baseline read+copy %7.3f s   ratio %8.1f\n", step, seconds,
                baseline, baseline > 0 ? seconds / baseline : 0.0);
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

    // 1. An exchange file whose filter is one value of a sixth of the size (the case of a large
    //    free filter), written enciphered and read back as the server does.
    {
        const std::string file = dir + "REPO0001.REP";
        vq::TParamRpc doc;
        doc.SetPr_Crypted(true);
        doc.Pr_Filter()->SetRf_Filter(std::string(static_cast<std::size_t>(megabytes) * 1024 * 1024 / 6, 'x'));
        doc.Pr_Request()->SetRq_DbPassword("geheim");
        auto start = Clock::now();
        bool ok = doc.SaveIni(file);
        double write = secondsSince(start);
        double base = baselineSeconds(file);
        char step[80];
        std::snprintf(step, sizeof step, "exchange file, one value, write (%lld MB)",
                      fileSize(file) / (1024 * 1024));
        report(step, write, base);
        vq::TParamRpc back;
        start = Clock::now();
        ok = back.LoadIni(file) && ok;
        report("exchange file, one value, read", secondsSince(start), base);
        if (!ok || back.Pr_Filter()->Rf_Filter().size() != doc.Pr_Filter()->Rf_Filter().size())
            std::printf("  ERROR: the value did not read back\n");
    }

    // 2. An INI text of many short lines (keys of one section), enciphered through the INI
    //    class, read back by the INI class and by the request document.
    {
        const std::string file = dir + "viele.ini";
        std::string text = "[ParamRpcFilter]\r\n";
        const std::size_t target = static_cast<std::size_t>(megabytes) * 1024 * 1024;
        for (long long i = 0; text.size() < target; ++i)
            text += "Schluessel" + std::to_string(i) + "=Wert mit Umlauten äöü Nr. " +
                    std::to_string(i) + " und etwas mehr Text, damit die Zeile lang wird\r\n";
        text += "[ParamRpcMethode]\r\nRm_Methode=QEB91\r\n";
        auto start = Clock::now();
        {
            std::unique_ptr<vq::TCryIniFile> ini(vq::TCryIniFile::CreateNoRead(file));
            ini->SetText(text);
            if (!ini->UpdateFile().empty()) std::printf("  ERROR: not written\n");
        }
        double write = secondsSince(start);
        double base = baselineSeconds(file);
        char step[80];
        std::snprintf(step, sizeof step, "INI of many lines, enciphered write (%lld MB)",
                      fileSize(file) / (1024 * 1024));
        report(step, write, base);
        start = Clock::now();
        std::string methode;
        {
            vq::TCryIniFile ini(file, vq::cymBlowfish, 1);
            methode = ini.ReadString("ParamRpcMethode", "Rm_Methode", "");
        }
        report("INI of many lines, read by the INI class", secondsSince(start), base);
        start = Clock::now();
        vq::TParamRpc doc;
        bool ok = doc.LoadIni(file);
        report("INI of many lines, read by the request document", secondsSince(start), base);
        if (methode != "QEB91" || !ok || doc.Pr_Methode()->Rm_Methode() != "QEB91")
            std::printf("  ERROR: the last key did not read back\n");

        const std::string plain = dir + "viele_plain.ini";
        {
            std::ofstream out(plain, std::ios::binary);
            out << text;
        }
        base = baselineSeconds(plain);
        start = Clock::now();
        vq::TIniFile plainIni(plain);
        methode = plainIni.ReadString("ParamRpcMethode", "Rm_Methode", "");
        report("INI of many lines, plain, one read by the plain INI", secondsSince(start), base);
        if (methode != "QEB91") std::printf("  ERROR: the plain INI did not read back\n");
    }

    // 3. The keyed list as a map from ids to rows: appends with a lookup after each, then
    //    deletes from the middle. Its baseline: the same number of appends to a plain vector.
    {
        const int n = 200000;
        auto start = Clock::now();
        std::vector<std::pair<int, int>> plain;
        for (int id = 1; id <= n; ++id) plain.emplace_back(id, id * 2);
        double base = secondsSince(start);
        start = Clock::now();
        vq::TXList l;
        long long sum = 0;
        for (int id = 1; id <= n; ++id) {
            l.AddIdAndInteger(id, id * 2);
            sum += l.GetInteger1ById(id);
        }
        for (int i = 1; i <= 20; ++i) {
            l.Delete(n / 2);
            sum += l.GetIndexById(n);
        }
        std::printf("%-52s %8.3f s   baseline vector append %7.3f s (%lld)\n",
                    "keyed list, 200000 appends and lookups, 20 deletes", secondsSince(start),
                    base, sum % 10);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
