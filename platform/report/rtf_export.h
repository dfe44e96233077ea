#pragma once

#include "export_filter.h"

namespace report {

// Writes the pages into an RTF document: each printed band a table row of exact height whose
// cells stand where the band's texts stand, empty rows for the gaps between bands, and a page
// break after each page, so that word processors show the pages as laid out.
class RtfExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "RTF"; }
    const char* extension() const override { return "rtf"; }

protected:
    std::string write(const PageDocument& doc, QIODevice& out) override;
};

}  // namespace report
