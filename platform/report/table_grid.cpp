#include "table_grid.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

namespace {
long long key(double column) {
    return std::llround(column * 10);
}
}  // namespace

TableGrid TableGrid::build(const PageDocument& doc) {
    std::map<long long, double> widths;  // column key -> widest object
    for (const auto& page : doc.pages)
        for (const auto& band : page.bands)
            for (const auto& it : band.items)
                if (it.kind == ReportObject::Kind::Text) {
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
    for (const auto& page : doc.pages) {
        for (const auto& band : page.bands) {
            GridRow row;
            row.height = band.height;
            bool hasText = false;
            for (const auto& it : band.items) {
                if (it.kind != ReportObject::Kind::Text) continue;
                hasText = true;
                if (it.text.empty()) continue;
                int col = index[key(it.column)];
                auto same = std::find_if(row.cells.begin(), row.cells.end(),
                                         [&](const GridCell& c) { return c.column == col; });
                if (same != row.cells.end()) {
                    same->text += " " + it.text;
                    same->value = vq::Variant();
                    continue;
                }
                const FontStyle& f = doc.fonts[static_cast<size_t>(it.font)];
                row.cells.push_back({col, it.text, it.value, it.format, f.bold, f.italic});
            }
            if (!hasText) continue;
            std::sort(row.cells.begin(), row.cells.end(),
                      [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
            grid.rows.push_back(std::move(row));
        }
    }
    return grid;
}

}  // namespace report
