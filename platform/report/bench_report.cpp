// Measures how fast a large report goes to PDF (not a test; run it by hand): builds a memory
// table of 100,000 rows (or the count given), prepares a catalogue-like template over it and
// exports it, once page by page as the report server does and once prepared whole first as for
// a preview (the two PDFs' texts are compared). Each side runs in a child process of its own,
// so that its peak memory is its own, and the four children run by turns; the figures are
// medians of processor and elapsed time. The baseline is a bare QPdfWriter program drawing the
// same texts, lines and fills at the same places with the same page breaks, fonts and
// resolution; the headline compares with the baseline whose heap is set up as the engine's
// (heap_setup.h). Both sides' clocks start at the same point of the same work: with nothing but
// the rows' values to come (the engine fills its memory table, the bare writer makes its texts
// as it draws) and end with the PDF written. With W260_BENCH_REFERENCE set, the PDF's text
// (date masked) is kept in / compared with that folder.
//
//   bench_report [<rows, default 100000>] [<out.pdf>] [<runs, default 3>]
#include <unistd.h>

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "bench_support.h"
#include "gui_environment.h"
#include "heap_setup.h"

#include "mem_table.h"
#include "pdf_export.h"
#include "report.h"
#include "report_dataset.h"

namespace {

const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Benchmark">
  <page width="210" height="297" left="15" top="10" right="10" bottom="10"/>
  <band type="PageHeader" height="10">
    <text left="0" top="0" width="120" height="6" size="12" bold="true">Katalog der Kostenregeln</text>
    <text left="120" top="0" width="65" height="6" align="right">[Date]</text>
    <line left="0" top="8" width="185" height="0" lineWidth="0.3"/>
  </band>
  <band type="GroupHeader" name="GH1" height="7" condition='DS1."Gruppe"'>
    <text left="0" top="1" width="185" height="5.5" size="10" bold="true" fill="#e8eef8">Gruppe [DS1."Gruppe"]</text>
  </band>
  <band type="MasterData" height="5" dataset="DS1">
    <text left="0" top="0" width="30" height="5">[DS1."CALC_Code"]</text>
    <text left="30" top="0" width="120" height="5" indent='(DS1."MSR_Ebene" - 1) * 4' boldIf='DS1."MSR_Ebene" = 1'>[DS1."MSR_Text"]</text>
    <text left="150" top="0" width="35" height="5" align="right" format="#,##0.00">[DS1."CALC_Wert"]</text>
  </band>
  <band type="GroupFooter" group="GH1" height="6">
    <text left="100" top="0" width="85" height="5" align="right" bold="true" format="#,##0.00" frame="top">[SUM(DS1."CALC_Wert")]</text>
  </band>
  <band type="PageFooter" height="6">
    <text left="0" top="1" width="185" height="5" align="center" size="8">Seite [Page] von [TotalPages]</text>
  </band>
</report>
)";

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The bare writer: the page layout of the template above drawn straight with QPainter (A4, 1200
// dpi, the same band heights, page breaks, texts, fill and lines), numbers in the German format.
// With keepHeap the program sets the heap up as the report programs do (heap_setup.h), so that
// it pays no more for handing memory back and taking it again than the engine does.
int bareWriter(int rows, const std::string& out, bool keepHeap) {
    if (keepHeap) report::KeepFreedMemoryForReuse();
    const bench::Clock clock;
    report::EnsurePaintingApplication();
    QPdfWriter writer(QString::fromStdString(out));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 297), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    QPainter p(&writer);
    const double u = 1200 / 25.4;
    // Latin text without ligatures, as the engine writes it (the same glyphs in the file).
    auto font = [&](double pt, bool bold) { return bench::engineFont(pt, bold, u); };
    const QFont normal = font(10, false), bold = font(10, true), title = font(12, true),
                small = font(8, false);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The font is set only when it changes, as the engine does.
    const QFont* fontSet = nullptr;
    auto text = [&](double x, double y, double w, double h, const QFont& f, int align,
                    const QString& s) {
        if (fontSet != &f) {
            p.setFont(f);
            fontSet = &f;
        }
        p.drawText(QRectF((x + 0.5) * u, (y + 0.3) * u, (w - 1) * u, (h - 0.6) * u),
                   align | Qt::AlignTop, s);
    };
    const double left = 15, top = 10, bottom = 297 - 10 - 6;
    // The page count first, as the engine's second pass has it.
    auto layoutPages = [&](auto&& onBand) {
        int page = 1;
        double y = top;
        auto band = [&](double h, int kind, int i) {
            if (y + h > bottom) {
                onBand(page, bottom, 9, i);
                ++page;
                y = top;
            }
            if (y == top) {
                onBand(page, y, 0, i);
                y += 10;
            }
            onBand(page, y, kind, i);
            y += h;
        };
        for (int i = 0; i < rows; ++i) {
            if (i % 50 == 0) band(7, 1, i);
            band(5, 2, i);
            if (i % 50 == 49 || i == rows - 1) band(6, 3, i);
        }
        onBand(page, bottom, 9, rows);
        return page;
    };
    const int pages = layoutPages([](int, double, int, int) {});
    double sum = 0;
    layoutPages([&](int page, double y, int kind, int i) {
        switch (kind) {
            case 0:
                if (page > 1) writer.newPage();
                text(left, y, 120, 6, title, Qt::AlignLeft, "Katalog der Kostenregeln");
                text(left + 120, y, 65, 6, normal, Qt::AlignRight, "01.01.2025");
                p.setPen(QPen(Qt::black, 0.3 * u));
                p.drawLine(QPointF(left * u, (y + 8) * u), QPointF((left + 185) * u, (y + 8) * u));
                break;
            case 1:
                p.fillRect(QRectF(left * u, (y + 1) * u, 185 * u, 5.5 * u), QColor("#e8eef8"));
                text(left, y + 1, 185, 5.5, bold, Qt::AlignLeft,
                     QStringLiteral("Gruppe %1").arg(i / 50 + 1));
                sum = 0;
                break;
            case 2: {
                const double v = (i % 997) * 12.5;
                sum += v;
                text(left, y, 30, 5, normal, Qt::AlignLeft,
                     QStringLiteral("%1.%2").arg(i / 50 + 1).arg(i % 50 + 1));
                text(left + 30 + (i % 5) * 4, y, 120 - (i % 5) * 4, 5, i % 5 == 0 ? bold : normal,
                     Qt::AlignLeft,
                     QStringLiteral("Kostenregel Nummer %1 für Größe und Maß").arg(i));
                text(left + 150, y, 35, 5, normal, Qt::AlignRight, german.toString(v, 'f', 2));
                break;
            }
            case 3:
                p.setPen(QPen(Qt::black, 0.2 * u));
                p.drawLine(QPointF((left + 100) * u, y * u), QPointF((left + 185) * u, y * u));
                text(left + 100, y, 85, 5, bold, Qt::AlignRight, german.toString(sum, 'f', 2));
                break;
            case 9:
                text(left, y + 1, 185, 5, small, Qt::AlignHCenter,
                     QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
                break;
        }
    });
    p.end();
    clock.report();
    return 0;
}

// The engine as the report server runs it: the export prepares the report page by page into
// the file (wholeFirst false), or, as for a preview, the report is prepared whole first.
int engine(int rows, const std::string& out, bool wholeFirst) {
    // As the report server sets it up.
    report::KeepFreedMemoryForReuse();
    std::string tmpl = out + ".fr3";
    if (FILE* f = std::fopen(tmpl.c_str(), "w")) {
        std::fputs(kTemplate, f);
        std::fclose(f);
    }

    // The clocks start with the data still to be made, as the bare writer's do.
    const bench::Clock clock;
    report::MemTable table;
    table.addField("Gruppe", vq::TFieldType::ftInteger);
    table.addField("MSR_Ebene", vq::TFieldType::ftInteger);
    table.addField("CALC_Code", vq::TFieldType::ftString, 50);
    table.addField("MSR_Text", vq::TFieldType::ftString, 80);
    table.addField("CALC_Wert", vq::TFieldType::ftFloat);
    table.open();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) {
        table.append();
        table.setField(0, i / 50 + 1);
        table.setField(1, i % 5 + 1);
        table.setField(2, std::to_string(i / 50 + 1) + "." + std::to_string(i % 50 + 1));
        table.setField(3, "Kostenregel Nummer " + std::to_string(i) + " für Größe und Maß");
        table.setField(4, (i % 997) * 12.5);
        table.post();
    }
    double fill = seconds(t0);

    report::ReportDataset ds;
    ds.setUserName("DS1");
    ds.setDataSet(&table);
    report::Report rep;
    std::string err = rep.loadFromFile(tmpl);
    t0 = std::chrono::steady_clock::now();
    if (err.empty() && wholeFirst) err = rep.prepareReport();
    double prepare = seconds(t0);
    report::PdfExport pdf;
    pdf.setFileName(out);
    t0 = std::chrono::steady_clock::now();
    if (err.empty()) err = rep.exportTo(pdf);
    double write = seconds(t0);
    std::remove(tmpl.c_str());
    if (!err.empty()) {
        std::fprintf(stderr, "bench_report: %s\n", err.c_str());
        return 1;
    }
    clock.report();
    if (wholeFirst)
        std::printf("elapsed: fill table %.2f s, prepare %.2f s, write PDF %.2f s\n", fill, prepare,
                    write);
    else
        std::printf("elapsed: fill table %.2f s, prepare and write PDF %.2f s\n", fill, write);
    std::printf("rows per second (fill, prepare, PDF; elapsed): %.0f\n", rows / clock.wall());
    return 0;
}

std::string pdfText(const std::string& pdf) {
    std::string text = bench::outputOf({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    return bench::comparableText(
        std::regex_replace(text, std::regex(R"(\d\d\.\d\d\.\d\d\d\d)"), "<Datum>"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        const int rows = std::atoi(argv[3]);
        if (std::strcmp(argv[2], "engine") == 0) return engine(rows, argv[4], false);
        if (std::strcmp(argv[2], "whole") == 0) return engine(rows, argv[4], true);
        if (std::strcmp(argv[2], "bare") == 0) return bareWriter(rows, argv[4], false);
        if (std::strcmp(argv[2], "bare-heap") == 0) return bareWriter(rows, argv[4], true);
        return 2;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string out = argc > 2 ? argv[2] : "/tmp/bench_report.pdf";
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 2;
    const std::string self(exe, static_cast<size_t>(n));
    const std::string count = std::to_string(rows);
    // The engine both ways and the bare writer with both heaps, by turns.
    const std::vector<bench::Figure> all =
        bench::runByTurns({{self, "--child", "engine", count, out},
                           {self, "--child", "bare-heap", count, out + ".bare.pdf"},
                           {self, "--child", "whole", count, out + ".whole.pdf"},
                           {self, "--child", "bare", count, out + ".bare.pdf"}},
                          runs);
    if (!bench::allRan(all)) {
        std::fprintf(stderr, "bench_report: a child failed\n");
        return 1;
    }
    const bench::Figure &f = all[0], &bh = all[1], &w = all[2], &b = all[3];
    std::printf("%d rows, medians of %d runs by turns, each in a child process\n", rows, runs);
    // The fair comparison first: the baseline with the heap set up as the engine sets it up.
    bench::printHeader();
    bench::printRow("report engine: PDF page by page", f, "bare QPdfWriter, heap as the engine",
                    bh);
    bench::printRow("report engine: prepared whole, then PDF", w,
                    "bare QPdfWriter, heap as the engine", bh);
    bench::printRow("report engine: PDF page by page", f, "bare QPdfWriter, default heap", b);
    std::printf("page by page:   %s", bench::withoutSeconds(f.output).c_str());
    std::printf("prepared whole: %s", bench::withoutSeconds(w.output).c_str());
    std::printf("pages: report engine %d, bare writer %d\n", bench::pdfPages(out),
                bench::pdfPages(out + ".bare.pdf"));
    // Both ways of the engine give the same document.
    const std::string text = pdfText(out);
    std::printf("page by page and prepared whole: %s PDF text\n",
                text == pdfText(out + ".whole.pdf") ? "the same" : "DIFFERENT");
    bench::checkReference("bench_report_" + count + ".txt", text);
    std::remove((out + ".bare.pdf").c_str());
    std::remove((out + ".whole.pdf").c_str());
    return 0;
}
