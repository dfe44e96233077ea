#include "xls_export.h"

#include <cmath>

#include "biff8_writer.h"
#include "table_grid.h"

namespace report {

namespace {
// Millimetres per character of the sheet's standard font.
constexpr double kMmPerChar = 1.9;
}  // namespace

std::string XlsExport::writeFile(const PageDocument& doc, const std::string& path) {
    TableGrid grid = TableGrid::build(doc);
    sheet::Biff8Writer book;
    sheet::Biff8Sheet* sh = nullptr;
    int row = 0;
    auto startSheet = [&] {
        sh = &book.addSheet("Bericht");
        row = 0;
        for (size_t c = 0; c < grid.columnWidths.size() && c < sheet::Biff8Sheet::kMaxColumns; ++c)
            (void)sh->setColumnWidth(static_cast<int>(c), grid.columnWidths[c] / kMmPerChar);
    };
    startSheet();
    for (const auto& r : grid.rows) {
        if (row >= sheet::Biff8Sheet::kMaxRows) startSheet();
        for (const auto& c : r.cells) {
            std::string err;
            // Columns beyond what the format holds are left out rather than failing the export.
            if (c.column >= sheet::Biff8Sheet::kMaxColumns) continue;
            switch (c.value.kind()) {
                case vq::Variant::Kind::Integer:
                case vq::Variant::Kind::Real:
                // The cell holds a double: an amount beyond 2^53 cents as the nearest one.
                case vq::Variant::Kind::Money:
                    err = sh->setNumber(row, c.column, c.value.asReal(), c.format, c.bold);
                    break;
                case vq::Variant::Kind::DateTime: {
                    double d = c.value.asDateTime();
                    err = sh->setDate(row, c.column, d, d != std::floor(d), c.bold);
                    break;
                }
                default:
                    err = sh->setText(row, c.column, c.text, c.bold);
            }
            if (!err.empty()) return err;
        }
        ++row;
    }
    std::string err = book.save(path);
    if (!err.empty()) return "Die XLS-Datei \"" + path + "\" kann nicht geschrieben werden: " + err;
    return {};
}

}  // namespace report
