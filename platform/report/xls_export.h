#pragma once

#include "export_filter.h"

namespace report {

// Writes the report as a binary spreadsheet (.xls): the table of TableGrid, numbers and dates
// as typed cells with their number format, bold texts bold. A sheet holds 65,536 rows; a longer
// report goes on over further sheets.
class XlsExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "XLS"; }
    const char* extension() const override { return "xls"; }

protected:
    std::string writeFile(const PageDocument& doc, const std::string& path) override;
};

}  // namespace report
