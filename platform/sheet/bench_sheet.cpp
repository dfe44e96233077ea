// Measures how fast the .xls writer takes a sheet of 100,000 cells (5,000 rows of 20 columns,
// texts and formatted numbers, or the row count given as first argument), beside a baseline:
// the same values written as plain text lines. Each side runs in a child process of its own (its
// peak memory its own), the two by turns; the figures are medians of processor and elapsed
// time, both taken from the start of the same work (the values still to be made) to the file
// written. Not a test; run it by hand.
//
//   bench_sheet [<rows, default 5000>] [<out.xls>] [<runs, default 5>]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "biff8_writer.h"

namespace {

constexpr int kCols = 20;

std::string text(int r, int c) {
    return "Zeile " + std::to_string(r) + " Größe " + std::to_string(c);
}

int plainText(int rows, const std::string& out) {
    const bench::Clock clock;
    {
        std::ofstream plain(out, std::ios::binary);
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (int c = 0; c < kCols; ++c) {
                line += c % 2 == 0 ? text(r, c) : std::to_string(r * 1000 + c + 0.25);
                line += c + 1 < kCols ? '\t' : '\n';
            }
            plain << line;
        }
    }
    clock.report();
    std::remove(out.c_str());
    return 0;
}

int xls(int rows, const std::string& out) {
    const bench::Clock clock;
    sheet::Biff8Writer book;
    sheet::Biff8Sheet& s = book.addSheet("Liste");
    std::string err;
    for (int r = 0; r < rows && err.empty(); ++r)
        for (int c = 0; c < kCols && err.empty(); ++c)
            err = c % 2 == 0 ? s.setText(r, c, text(r, c))
                             : s.setNumber(r, c, r * 1000 + c + 0.25, "#,##0.00");
    if (err.empty()) err = book.save(out);
    if (!err.empty()) {
        std::fprintf(stderr, "bench_sheet: %s\n", err.c_str());
        return 1;
    }
    clock.report();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        const int rows = std::atoi(argv[3]);
        return std::strcmp(argv[2], "xls") == 0 ? xls(rows, argv[4]) : plainText(rows, argv[4]);
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;
    const std::string out = argc > 2 ? argv[2] : "/tmp/bench_sheet.xls";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string self = bench::ownProgram();
    const std::string count = std::to_string(rows);
    const std::vector<bench::Figure> both = bench::runByTurns(
        {{self, "--child", "xls", count, out}, {self, "--child", "text", count, out + ".txt"}},
        runs);
    if (!bench::allRan(both)) {
        std::fprintf(stderr, "bench_sheet: a child failed\n");
        return 1;
    }
    std::printf("%d cells; medians of %d runs by turns, each in a child process\n", rows * kCols,
                runs);
    bench::printHeader();
    bench::printRow("write .xls", both[0], "the same values as text lines", both[1]);
    return 0;
}
