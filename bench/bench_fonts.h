#pragma once

// The fonts of the benchmarks' bare Qt baselines, made as the report engine makes its fonts
// (page_painter.cpp): DejaVu Sans by pixel size for the page units, no hinting, no text shaping,
// so that a baseline draws the same glyphs as the engine and the comparison is of the work
// around the drawing.
#include <QFont>
#include <cmath>

namespace bench {

inline QFont engineFont(double points, bool bold, double unitsPerMm) {
    QFont f("DejaVu Sans");
    f.setPixelSize(static_cast<int>(std::lround(points * 25.4 / 72.0 * unitsPerMm)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

}  // namespace bench
