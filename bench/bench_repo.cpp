// Benchmark of the report server W260Repo (not a test), each figure the median of a few runs of
// a child process, beside a baseline measured in the same run:
//   - the small request: QEB91 as PDF on the demo database, end to end (start, request, PDF,
//     answer, end), beside a bare Qt program that starts, writes a one-page PDF and ends;
//   - QEB91 as PDF on a generated catalogue of about 100,000 rules (or the thousands given),
//     beside the bare Qt program writing as many lines.
// The bare program draws with the server's fonts, resolution and text settings; the first row
// of each request is the fair one, against the bare program with the heap set up as the server
// sets it up, the second against the bare program with the default heap. Server and baselines
// run by turns; each figure is a whole child process, its processor and elapsed time from its
// start to its end; peak memory is each child's own.
// The server runs from a folder of its own (W260Repo and Qel103 linked there, its own login
// file), as it is installed. With W260_BENCH_REFERENCE set, the PDFs' text (dates masked) is
// kept in / compared with that folder, and so are the outputs of QEB91, QEB94 and QEB81 in every
// output type on the demo database (PDF text, workbook cells read by xlrd and openpyxl, the
// other files as written). With W260_BENCH_KEEP set, the folder stays (for a profile
// of the server on the same request).
//
//   bench_repo [<rules in thousands, default 100>] [<runs, default 5>]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "bench_catalogue.h"
#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

void linkOrCopy(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A request for a report (QEB91 as PDF unless told) on the database file; answers the request
// file's path.
std::string writeRequest(const std::string& dir, const std::string& db, const std::string& name,
                         const std::string& reportName = "QEB91", const std::string& type = "PDF") {
    const std::string file = dir + name + ".REP";
    std::string text;
    for (const std::string& line :
         {std::string("[ParamRpcRequest]"), std::string("Rq_DbType=ADOMDB"),
          "Rq_DatabaseFile=" + db, std::string(), std::string("[ParamRpcMethode]"),
          "Rm_Methode=" + reportName, "Rm_ReportName=" + reportName,
          "Rm_ReportDir=" + std::string(W260_REPORTS_DIR) + "/", "Rm_OutputClientDir=" + dir,
          "Rm_OutputFilePattern=" + name, "Rm_OutputFileType=" + type,
          std::string("Rm_ViewerModus=OUTPUT"), std::string("Rm_TransferTyp=INIFILE")})
        text += line + "\r\n";
    bench::writeFile(file, text);
    chmod(file.c_str(), 0600);
    return file;
}

// The newest PDF whose name begins with the pattern, "" when there is none.
std::string newestPdf(const std::string& dir, const std::string& pattern) {
    std::string best;
    fs::file_time_type when{};
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(pattern, 0) != 0 || e.path().extension() != ".pdf") continue;
        if (best.empty() || e.last_write_time() > when) {
            best = e.path().string();
            when = e.last_write_time();
        }
    }
    return best;
}

// The text of a PDF with dates, times and user names masked, so that runs compare.
std::string pdfText(const std::string& pdf) {
    std::string text = bench::outputOf({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    text = std::regex_replace(text, std::regex(R"(\d\d\.\d\d\.\d\d\d\d( \d\d:\d\d(:\d\d)?)?)"),
                              "<Datum>");
    text = std::regex_replace(text, std::regex(R"(erstellt am <Datum>( · \S*)?)"),
                              "erstellt am <Datum>");
    return bench::comparableText(text);
}

// The content of an output file as text that compares across runs (dates masked): a PDF's text,
// the cells of a workbook (read by xlrd or openpyxl), other files as they are.
std::string outputText(const std::string& file) {
    static const char* script = R"(
import sys, re
f = sys.argv[1]
if f.endswith('.xls'):
    import xlrd
    b = xlrd.open_workbook(f)
    cells = [f'{s.name}|{r}|{c}|{s.cell_type(r, c)}|{s.cell_value(r, c)}'
             for s in b.sheets() for r in range(s.nrows) for c in range(s.ncols)]
else:
    import openpyxl
    b = openpyxl.load_workbook(f)
    cells = [f'{ws.title}|{c.coordinate}|{c.value}'
             for ws in b for row in ws.iter_rows() for c in row if c.value is not None]
print('\n'.join(cells))
)";
    std::string text;
    const std::string ext = fs::path(file).extension().string();
    if (ext == ".pdf")
        text = bench::outputOf({"/usr/bin/pdftotext", "-layout", file, "-"});
    else if (ext == ".xls" || ext == ".xlsx")
        text = bench::outputOf({"/usr/bin/python3", "-c", script, file});
    else
        text = bench::readFile(file);
    return std::regex_replace(text, std::regex(R"(\d\d\.\d\d\.\d\d\d\d( \d\d:\d\d(:\d\d)?)?)"),
                              "<Datum>");
}

}  // namespace

int main(int argc, char** argv) {
    const int thousands = argc > 1 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    setenv("W260_NO_SHELL_OPEN", "1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");

    char tmpl[] = "/tmp/bench_repo.XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string dir = std::string(tmpl) + "/";
    // Qt asks for a runtime folder of the user's own.
    fs::create_directories(dir + "runtime");
    fs::permissions(dir + "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (dir + "runtime").c_str(), 1);
    const std::string server = dir + "W260Repo";
    linkOrCopy(W260REPO_PROGRAM, server);
    linkOrCopy(QEL103_LIBRARY, dir + "Qel103.so");
    fs::create_directories(dir + "temp");
    bench::writeFile(dir + "W260Repo.uli", "[USERLOGIN]\r\nDIRTEMP=$" + dir + "temp/\r\nDIRREPO=$" +
                                               std::string(W260_REPORTS_DIR) + "/\r\n");
    const std::string demo = dir + "demo.mdb";
    if (bench::outputOf({W260_MAKE_DEMO_DB, demo}).empty() && !fs::exists(demo)) {
        std::fprintf(stderr, "bench_repo: demo database not made\n");
        return 2;
    }
    const std::string big = dir + "catalogue.mdb";
    const int rules = bench::generateCatalogue(big, thousands);
    if (rules < 0) return 2;
    std::printf(
        "W260Repo from %s; demo database and a catalogue of %d rules; medians of %d runs by "
        "turns\n",
        dir.c_str(), rules, runs);

    bench::printHeader();
    int rc = 0;
    auto request = [&](const char* what, const std::string& db, const std::string& name,
                       const std::vector<std::string>& base, const std::string& baseName) {
        const std::string req = writeRequest(dir, db, name);
        // The fair baseline sets the heap up as the server does; the server, it and the baseline
        // with the default heap run by turns.
        std::vector<std::string> fair = base;
        fair.push_back("--heap");
        std::vector<bench::Figure> all, fairRuns, plainRuns;
        for (int i = 0; i < runs; ++i) {
            // The server answers into the request file, so each run gets the request anew.
            writeRequest(dir, db, name);
            all.push_back(bench::runOnce({server, req}));
            fairRuns.push_back(bench::runOnce(fair));
            plainRuns.push_back(bench::runOnce(base));
            if (all.back().exitCode != 0 || fairRuns.back().exitCode != 0 ||
                plainRuns.back().exitCode != 0) {
                std::fprintf(stderr, "bench_repo: a run failed (W260Repo %d)\n",
                             all.back().exitCode);
                rc = 1;
                return;
            }
        }
        const bench::Figure f = bench::medianOf(all);
        const bench::Figure bh = bench::medianOf(fairRuns);
        const bench::Figure b = bench::medianOf(plainRuns);
        const std::string pdf = newestPdf(dir, name);
        if (pdf.empty()) {
            std::fprintf(stderr, "bench_repo: no PDF written\n");
            rc = 1;
            return;
        }
        bench::printRow(what, f, (baseName + ", server heap").c_str(), bh);
        bench::printRow(what, f, (baseName + ", default heap").c_str(), b);
        std::printf("    %d pages\n", bench::pdfPages(pdf));
        bench::checkReference(name + "_" + std::to_string(db == demo ? 0 : rules) + ".txt",
                              pdfText(pdf));
    };
    request("QEB91 PDF, demo database, end to end", demo, "Demo",
            {BENCH_PDF_PAGE, dir + "page.pdf"}, "bare Qt, 1 page");
    request("QEB91 PDF, generated catalogue, end to end", big, "Katalog",
            {BENCH_PDF_PAGE, dir + "lines.pdf", std::to_string(rules)}, "bare Qt, as many lines");
    // The outputs of the three reports in every type on the demo database, each kept in / compared
    // with the reference folder, so that a change that alters what the server writes shows.
    if (std::getenv("W260_BENCH_REFERENCE")) {
        const std::string out = dir + "ausgaben/";
        fs::create_directories(out);
        for (const char* report : {"QEB91", "QEB94", "QEB81"})
            for (const char* type : {"PDF", "XLS", "XML", "HTML", "RTF", "XLSX"}) {
                if (std::string(report) == "QEB94" && std::string(type) == "XLSX") continue;
                const std::string name = std::string(report) + "_" + type;
                const std::string req = writeRequest(out, demo, name, report, type);
                const bench::Figure f = bench::runOnce({server, req});
                std::string written;
                for (const auto& e : fs::directory_iterator(out)) {
                    const std::string n = e.path().filename().string();
                    if (e.path().extension() != ".REP" &&
                        (n.rfind(name, 0) == 0 || (std::string(type) == "XLSX" &&
                                                   n.rfind(std::string(report) + "_0", 0) == 0)))
                        written = e.path().string();
                }
                if (f.exitCode != 0 || written.empty()) {
                    std::printf("output %s: NOT WRITTEN\n", name.c_str());
                    rc = 1;
                    continue;
                }
                bench::checkReference("output_" + name + ".txt", outputText(written));
            }
    }
    if (std::getenv("W260_BENCH_KEEP"))
        std::printf("kept: %s (request %sKatalog.REP)\n", dir.c_str(), dir.c_str());
    else
        fs::remove_all(dir);
    return rc;
}
