// Measures how fast the .xls writer takes a sheet of 100,000 cells (5,000 rows of 20 columns,
// texts and formatted numbers, or the row count given as first argument), and prints the time
// beside a baseline measured in the same run: the same values written as plain text lines.
// Not a test; run it by hand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "biff8_writer.h"

namespace {

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::string text(int r, int c) {
    return "Zeile " + std::to_string(r) + " Größe " + std::to_string(c);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000, cols = 20;
    const std::string out = argc > 2 ? argv[2] : "/tmp/bench_sheet.xls";

    auto t0 = std::chrono::steady_clock::now();
    {
        std::ofstream plain(out + ".txt", std::ios::binary);
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (int c = 0; c < cols; ++c) {
                line += c % 2 == 0 ? text(r, c) : std::to_string(r * 1000 + c + 0.25);
                line += c + 1 < cols ? '\t' : '\n';
            }
            plain << line;
        }
    }
    const double baseline = seconds(t0);
    std::remove((out + ".txt").c_str());

    t0 = std::chrono::steady_clock::now();
    sheet::Biff8Writer book;
    sheet::Biff8Sheet& s = book.addSheet("Liste");
    std::string err;
    for (int r = 0; r < rows && err.empty(); ++r)
        for (int c = 0; c < cols && err.empty(); ++c)
            err = c % 2 == 0 ? s.setText(r, c, text(r, c))
                             : s.setNumber(r, c, r * 1000 + c + 0.25, "#,##0.00");
    if (err.empty()) err = book.save(out);
    const double xls = seconds(t0);
    if (!err.empty()) {
        std::fprintf(stderr, "bench_sheet: %s\n", err.c_str());
        return 1;
    }
    std::printf("cells: %d\n", rows * cols);
    std::printf("write .xls:              %.3f s\n", xls);
    std::printf("baseline, as text lines: %.3f s\n", baseline);
    return 0;
}
