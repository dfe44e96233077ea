// Measures how fast a large report goes to PDF: builds a memory table of 100,000 rows (or the
// count given as first argument), prepares a catalogue-like template over it and exports it,
// then prints the times and rows per second. Not a test; run it by hand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string out = argc > 2 ? argv[2] : "/tmp/bench_report.pdf";
    std::string tmpl = out + ".fr3";
    if (FILE* f = std::fopen(tmpl.c_str(), "w")) {
        std::fputs(kTemplate, f);
        std::fclose(f);
    }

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
    if (err.empty()) err = rep.prepareReport();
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
    double total = prepare + write;
    std::printf("rows: %d, pages: %zu\n", rows, rep.preparedPages().pages.size());
    std::printf("fill table: %.2f s\nprepare:    %.2f s\nwrite PDF:  %.2f s\n", fill, prepare,
                write);
    std::printf("rows per second (prepare + PDF): %.0f\n", rows / total);
    std::printf("seconds per 10,000 rows: %.2f\n", total * 10000.0 / rows);
    return 0;
}
