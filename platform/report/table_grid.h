#pragma once

#include <string>
#include <vector>

#include "Variant.h"
#include "page_document.h"

namespace report {

struct GridCell {
    int column = 0;
    std::string text;
    vq::Variant value;  // a number or date-time when the text shows one value; else Empty
    std::string format;
    bool bold = false;
    bool italic = false;
};

struct GridRow {
    double height = 0;            // millimetres
    std::vector<GridCell> cells;  // by column, each column at most once
};

// The page document as a table, for the spreadsheet formats: one row per printed band that
// holds text, in page order (page headers and footers included, as they stand on the pages);
// one column per distinct left edge of the template's text objects, so that a field stays in
// its column even where the text is indented.
struct TableGrid {
    std::vector<double> columnWidths;  // millimetres
    std::vector<GridRow> rows;

    static TableGrid build(const PageDocument& doc);
};

}  // namespace report
