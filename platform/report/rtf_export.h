#pragma once

#include "export_filter.h"

namespace report {

// Writes the pages into an RTF document: each line of a printed band (SplitIntoLines) a table
// row of exact height whose cells stand where its texts stand, backgrounds as the fill of the
// cells they lie under, empty rows for the gaps between bands, and a page break after each
// page, so that word processors show the pages as laid out. Every text of a band gets a cell,
// however the texts and backgrounds overlap.
class RtfExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "RTF"; }
    const char* extension() const override { return "rtf"; }

protected:
    std::string write(const PageDocument& doc, QIODevice& out) override;
};

}  // namespace report
