#pragma once

#include <QFont>
#include <string>
#include <vector>

#include "page_document.h"

class QPainter;

namespace report {

// Paints the pages of a page document with QPainter. The preview, the printer and the PDF
// writer all paint through it, so that what the preview shows is what the file holds. Inside it
// works in hundredths of a millimetre, and fonts are sized in those units, so that text is laid
// out the same on every device; the layout measures wrapped text with the same rules.
class PagePainter {
public:
    explicit PagePainter(const PageDocument& doc);

    // Paints page `index` (0-based) at the painter's origin; pixelsPerMm is the number of device
    // units per millimetre at the painter's current transform.
    void paint(QPainter& painter, int index, double pixelsPerMm) const;
    // Paints a page of the document's fonts that the document need not hold (a page handed on
    // while the report is prepared).
    void paint(QPainter& painter, const Page& page, double pixelsPerMm) const;

    // The font for a font style in the painter's units.
    static QFont makeFont(const FontStyle& style);
    // Height in millimetres that `text` takes when wrapped into a box widthMm wide, padding
    // included.
    static double measureTextHeight(const QFont& font, double widthMm, const std::string& text);

    // Space between a text box's edge and its text, in millimetres.
    static constexpr double kPadX = 0.5;
    static constexpr double kPadY = 0.3;
    // Painting units per millimetre.
    static constexpr double kUnits = 100.0;

private:
    const PageDocument& doc_;
    std::vector<QFont> fonts_;
};

}  // namespace report
