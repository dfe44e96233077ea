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

// The page document as a table, for the spreadsheet formats. The rows follow the printed bands
// in page order, each band giving one row per line of texts that stand side by side (a title
// above a subtitle are two rows). Page furniture appears once: the page header where it is first
// printed, the page footer where it is last printed; group headers repeated on following pages
// are left out. One column per distinct left edge of the template's text objects, so that a
// field stays in its column even where the text is indented; one cell per text object.
struct TableGrid {
    std::vector<double> columnWidths;  // millimetres
    std::vector<GridRow> rows;

    static TableGrid build(const PageDocument& doc);
};

}  // namespace report
