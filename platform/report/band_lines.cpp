/*
 * Sorts a band's non-empty texts stably by top, then groups them into lines, widening each line's
 * bottom as texts join.
 */
#include "band_lines.h"

#include <algorithm>

namespace report {

std::vector<BandLine> SplitIntoLines(const PageBand& band) {
    std::vector<const PageItem*> texts;
    for (const auto& it : band.items)
        if (it.kind == ReportObject::Kind::Text && !it.text.empty()) texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem* a, const PageItem* b) { return a->y < b->y; });
    std::vector<BandLine> lines;
    double firstBottom = 0;
    for (const PageItem* it : texts) {
        // A zero height counts as 0.1 mm, so texts sharing a top stay together; e.g. a first text
        // at y=2, h=5 gives 7, so y=6.9 joins and y=7 starts a line.
        if (lines.empty() || it->y >= firstBottom - 1e-6) {
            lines.push_back(BandLine{it->y, it->y, {}});
            firstBottom = it->y + std::max(it->h, 0.1);
        }
        BandLine& line = lines.back();
        line.bottom = std::max(line.bottom, it->y + it->h);
        line.texts.push_back(it);
    }
    return lines;
}

}  // namespace report
