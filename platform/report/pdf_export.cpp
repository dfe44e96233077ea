#include "pdf_export.h"

#include <QPainter>
#include <QPdfWriter>

#include "page_painter.h"

namespace report {

namespace {
QPageLayout layoutFor(const Page& p) {
    return QPageLayout(QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
}  // namespace

std::string PdfExport::write(const PageDocument& doc, QIODevice& out) {
    QPdfWriter writer(&out);
    writer.setCreator("W260");
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setResolution(1200);
    writer.setPageLayout(layoutFor(doc.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) return "Die PDF-Datei kann nicht angelegt werden.";
    PagePainter pages(doc);
    const double pxPerMm = writer.resolution() / 25.4;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(doc.pages[i]));
            writer.newPage();
        }
        pages.paint(painter, static_cast<int>(i), pxPerMm);
    }
    if (!painter.end()) return "Die PDF-Datei kann nicht geschrieben werden.";
    return {};
}

}  // namespace report
