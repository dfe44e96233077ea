// Uses the report engine as the report server does, in a process the test starts without a
// display: asks for the preview and the designer, then exports the report to PDF, and prints
// each result text on a line of its own.
#include <cstdio>

#include "pdf_export.h"
#include "report_fixture.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    reporttest::ReportFixture f;
    std::string err = f.report.loadFromFile(argv[1]);
    if (!err.empty()) {
        std::printf("load: %s\n", err.c_str());
        return 1;
    }
    std::printf("preview: %s\n", f.report.showPreview().c_str());
    std::printf("designer: %s\n", f.report.designReport().c_str());
    report::PdfExport pdf;
    pdf.setFileName(argv[2]);
    std::printf("export: %s\n", f.report.exportTo(pdf).c_str());
    return 0;
}
