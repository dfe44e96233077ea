#include "page_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace report {

namespace {

int alignFlags(const PageItem& it) {
    int f = it.align == HAlign::Center  ? Qt::AlignHCenter
            : it.align == HAlign::Right ? Qt::AlignRight
                                        : Qt::AlignLeft;
    f |= it.valign == VAlign::Center   ? Qt::AlignVCenter
         : it.valign == VAlign::Bottom ? Qt::AlignBottom
                                       : Qt::AlignTop;
    return f;
}

// Qt's word wrap keeps a word that is wider than the box on one line and cuts it at the box's
// edge (a long code has no place to break); a text with such a word is wrapped anywhere
// instead, so that all of it is shown. Painting and measuring decide alike.
int wrapFlag(const QFont& font, double innerWidth, const QString& text) {
    QFontMetricsF fm(font);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = from;
        while (to < text.size() && !text[to].isSpace()) ++to;
        if (to > from && fm.horizontalAdvance(text.mid(from, to - from)) > innerWidth)
            return Qt::TextWrapAnywhere;
        from = to + 1;
    }
    return Qt::TextWordWrap;
}

QColor argb(std::uint32_t c) {
    return QColor::fromRgba(c);
}

}  // namespace

PagePainter::PagePainter(const PageDocument& doc) : doc_(doc) {
    for (const auto& f : doc.fonts) fonts_.push_back(makeFont(f));
}

QFont PagePainter::makeFont(const FontStyle& style) {
    QFont f(QString::fromStdString(style.family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * 25.4 / 72.0 * kUnits))));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // The same glyph widths on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Latin text without ligatures, so that a PDF's text is copied and searched letter for
    // letter ("Zuluftfilter", not a "fi" glyph); scripts that need shaping keep it.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

double PagePainter::measureTextHeight(const QFont& font, double widthMm, const std::string& text) {
    QFontMetricsF fm(font);
    double w = std::max(1.0, (widthMm - 2 * kPadX) * kUnits);
    const QString qtext = QString::fromStdString(text);
    QRectF r =
        fm.boundingRect(QRectF(0, 0, w, 1e9), wrapFlag(font, w, qtext) | Qt::AlignLeft, qtext);
    return r.height() / kUnits + 2 * kPadY;
}

void PagePainter::paint(QPainter& p, int index, double pixelsPerMm) const {
    if (index < 0 || index >= static_cast<int>(doc_.pages.size())) return;
    paint(p, doc_.pages[static_cast<size_t>(index)], pixelsPerMm);
}

void PagePainter::paint(QPainter& p, const Page& page, double pixelsPerMm) const {
    p.save();
    p.scale(pixelsPerMm / kUnits, pixelsPerMm / kUnits);
    const double u = kUnits;
    // Pen and font change only where a text needs others than the text before: setting them
    // costs more than drawing a short text.
    int textFont = -1;            // the font set for texts, -1 none yet
    std::uint32_t textColor = 0;  // the pen set for texts, once textFont is set
    // Lines, fills and frames first, then the texts: no fill covers a text, whatever objects
    // and bands overlap.
    for (const auto& band : page.bands) {
        for (const auto& it : band.items) {
            auto linePen = [&] {
                QPen pen(argb(it.color));
                pen.setWidthF(std::max(1.0, it.lineWidth * u));
                p.setPen(pen);
            };
            if (it.kind == ReportObject::Kind::Line) {
                linePen();
                p.drawLine(QPointF(it.x * u, it.y * u),
                           QPointF((it.x + it.w) * u, (it.y + it.h) * u));
                continue;
            }
            QRectF box(it.x * u, it.y * u, it.w * u, it.h * u);
            if ((it.fill >> 24) != 0) p.fillRect(box, argb(it.fill));
            if (it.frame) {
                linePen();
                if (it.frame & FrameLeft) p.drawLine(box.topLeft(), box.bottomLeft());
                if (it.frame & FrameTop) p.drawLine(box.topLeft(), box.topRight());
                if (it.frame & FrameRight) p.drawLine(box.topRight(), box.bottomRight());
                if (it.frame & FrameBottom) p.drawLine(box.bottomLeft(), box.bottomRight());
            }
        }
    }
    for (const auto& band : page.bands) {
        for (const auto& it : band.items) {
            if (it.kind != ReportObject::Kind::Text || it.text.empty()) continue;
            if (textColor != it.color || textFont < 0) {
                p.setPen(argb(it.color));
                textColor = it.color;
            }
            if (textFont != it.font) {
                p.setFont(fonts_[static_cast<size_t>(it.font)]);
                textFont = it.font;
            }
            QRectF inner = QRectF(it.x * u, it.y * u, it.w * u, it.h * u)
                               .adjusted(kPadX * u, kPadY * u, -kPadX * u, -kPadY * u);
            const QString text = QString::fromStdString(it.text);
            int flags = alignFlags(it);
            if (it.wrap)
                flags |= wrapFlag(fonts_[static_cast<size_t>(it.font)], inner.width(), text);
            p.drawText(inner, flags, text);
        }
    }
    p.restore();
}

}  // namespace report
