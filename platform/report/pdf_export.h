#pragma once

#include "export_filter.h"

namespace report {

// Writes the pages into a PDF file through the same painter as the preview; the fonts are
// embedded (as subsets), so that the file shows the same on every machine.
class PdfExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "PDF"; }
    const char* extension() const override { return "pdf"; }

    bool writesPageByPage() const override { return true; }

protected:
    std::unique_ptr<PageWriter> pageWriter(QIODevice& out) override;
};

}  // namespace report
