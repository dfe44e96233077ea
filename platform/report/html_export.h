#pragma once

#include "export_filter.h"

namespace report {

// Writes the pages into one HTML file in UTF-8: each page a sheet of fixed width, centred in
// the window, each text placed where it stands on the page, with every text escaped.
class HtmlExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "HTML"; }
    const char* extension() const override { return "html"; }

    bool writesPageByPage() const override { return true; }

protected:
    std::unique_ptr<PageWriter> pageWriter(QIODevice& out) override;
};

// The text with &, <, >, " and ' written as character references.
std::string HtmlEscape(const std::string& text);

}  // namespace report
