#pragma once

#include "export_filter.h"

namespace report {

// Writes the report as one worksheet of an XML spreadsheet (the 2003 XML format that
// spreadsheet programs open): the table of TableGrid, numbers and dates as typed cells with
// their number format, bold and italic texts as such.
class XmlExport : public ExportFilter {
public:
    using ExportFilter::ExportFilter;
    const char* formatName() const override { return "XML"; }
    const char* extension() const override { return "xml"; }

protected:
    std::string write(const PageDocument& doc, QIODevice& out) override;
};

}  // namespace report
