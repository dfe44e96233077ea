#include "table_grid.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "band_lines.h"

namespace report {

namespace {

long long key(double column) {
    return std::llround(column * 10);
}

bool isText(const PageItem& it) {
    return it.kind == ReportObject::Kind::Text;
}

// The bands that make the table: every band in page order, the page header only where it is
// printed first and the page footer only where it is printed last, no group header that a
// page repeats.
std::vector<const PageBand*> tableBands(const PageDocument& doc) {
    const PageBand* lastFooter = nullptr;
    for (const auto& page : doc.pages)
        for (const auto& band : page.bands)
            if (band.type == BandType::PageFooter) lastFooter = &band;
    std::vector<const PageBand*> bands;
    bool headerSeen = false;
    for (const auto& page : doc.pages)
        for (const auto& band : page.bands) {
            if (band.repeated) continue;
            if (band.type == BandType::PageHeader) {
                if (headerSeen) continue;
                headerSeen = true;
            }
            if (band.type == BandType::PageFooter && &band != lastFooter) continue;
            bands.push_back(&band);
        }
    return bands;
}

}  // namespace

TableGrid TableGrid::build(const PageDocument& doc) {
    const std::vector<const PageBand*> bands = tableBands(doc);
    std::map<long long, double> widths;  // column key -> widest object
    for (const PageBand* band : bands)
        for (const auto& it : band->items)
            if (isText(it) && !it.text.empty()) {
                double& w = widths[key(it.column)];
                w = std::max(w, it.w);
            }
    std::map<long long, int> index;
    TableGrid grid;
    std::vector<long long> keys;
    for (const auto& [k, w] : widths) {
        index[k] = static_cast<int>(keys.size());
        keys.push_back(k);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        double w = i + 1 < keys.size() ? (keys[i + 1] - keys[i]) / 10.0 : widths[keys[i]];
        grid.columnWidths.push_back(std::max(w, 2.0));
    }

    for (const PageBand* band : bands) {
        const bool hasText = std::any_of(band->items.begin(), band->items.end(), isText);
        if (!hasText) continue;
        const std::vector<BandLine> lines = SplitIntoLines(*band);
        if (lines.empty()) {  // a band of empty texts keeps its place as an empty row
            grid.rows.push_back(GridRow{band->height, {}});
            continue;
        }
        for (const BandLine& line : lines) {
            GridRow& row = grid.rows.emplace_back();
            row.height = lines.size() == 1 ? band->height : line.bottom - line.top;
            for (const PageItem* it : line.texts) {
                const int col = index[key(it->column)];
                auto same = std::find_if(row.cells.begin(), row.cells.end(),
                                         [&](const GridCell& c) { return c.column == col; });
                if (same != row.cells.end()) {  // objects on top of each other share their cell
                    same->text += " " + it->text;
                    same->value = vq::Variant();
                    continue;
                }
                const FontStyle& f = doc.fonts[static_cast<size_t>(it->font)];
                row.cells.push_back({col, it->text, it->value, it->format, f.bold, f.italic});
            }
            std::sort(row.cells.begin(), row.cells.end(),
                      [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
        }
    }
    return grid;
}

}  // namespace report
