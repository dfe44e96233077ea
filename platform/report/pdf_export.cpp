/*
 * Writes a report into a PDF on a given device, one page at a time. PdfExport only hands out a
 * PdfPageWriter. Its begin opens a QPdfWriter and a QPainter over it, page paints each page
 * through PagePainter, and finish ends the painter. The calls must come in that order, because
 * page uses the writer, painter and PagePainter that begin creates.
 */
#include "pdf_export.h"

#include <QPainter>
#include <QPdfWriter>

#include "page_painter.h"

namespace report {

namespace {
QPageLayout layoutFor(double width, double height) {
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

class PdfPageWriter : public ExportFilter::PageWriter {
public:
    explicit PdfPageWriter(QIODevice& out) : out_(out) {}

    std::string begin(const PageDocument& frame, int /*pageCount*/) override {
        writer_ = std::make_unique<QPdfWriter>(&out_);
        writer_->setCreator("W260");
        writer_->setTitle(QString::fromStdString(frame.title));
        writer_->setResolution(1200);
        // Every page has the size of the template's page.
        writer_->setPageLayout(layoutFor(frame.setup.width, frame.setup.height));
        if (!painter_.begin(writer_.get())) return "Die PDF-Datei kann nicht angelegt werden.";
        pages_ = std::make_unique<PagePainter>(frame);
        // Device pixels per millimetre, the scale PagePainter draws with: at 1200 dpi this is 1200
        // / 25.4 ≈ 47.24.
        pxPerMm_ = writer_->resolution() / 25.4;
        return {};
    }

    std::string page(const Page& page) override {
        // The first page already has the layout set in begin. Each later page sets its own size
        // before newPage, so pages of different sizes keep theirs.
        if (count_++ > 0) {
            writer_->setPageLayout(layoutFor(page.width, page.height));
            writer_->newPage();
        }
        pages_->paint(painter_, page, pxPerMm_);
        return {};
    }

    std::string finish() override {
        // Ending the painter completes the PDF on the device; on failure the German error text
        // replaces the empty success text.
        if (!painter_.end()) return "Die PDF-Datei kann nicht geschrieben werden.";
        return {};
    }

private:
    QIODevice& out_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    std::unique_ptr<PagePainter> pages_;
    double pxPerMm_ = 0;
    int count_ = 0;
};

}  // namespace

std::unique_ptr<ExportFilter::PageWriter> PdfExport::pageWriter(QIODevice& out) {
    return std::make_unique<PdfPageWriter>(out);
}

}  // namespace report
