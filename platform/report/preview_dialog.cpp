/*
 * Shows a prepared page document in a modal dialog, one page at a time. PageView paints the
 * current page on grey, scaled by its zoom, and resizes itself to the sheet plus a margin, so the
 * surrounding scroll area does the scrolling. PreviewDialog builds the toolbar and keeps the page
 * spin box and the "von N" label in step with the view. It also turns zoom choices into factors,
 * prints a page range through a QPrinter and exports through the chosen filter. Pages are 0-based
 * inside and 1-based in the spin box.
 */
#include "preview_dialog.h"

#include "save_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "html_export.h"
#include "page_painter.h"
#include "pdf_export.h"
#include "rtf_export.h"
#include "xls_export.h"
#include "xml_export.h"

namespace report {

// The page on screen: a white sheet on grey, painted at the chosen zoom.
class PageView : public QWidget {
public:
    // The document is held by reference, so it must outlive the view; the page painter is built
    // over the same document.
    explicit PageView(const PageDocument& doc) : doc_(doc), painter_(doc) {
        // The widget promises to paint its whole area itself, which paintEvent does by filling it
        // grey first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setPage(int index) {
        page_ = index;
        resizeToPage();
        update();
    }
    int page() const { return page_; }
    void setZoom(double z) {
        zoom_ = z;
        resizeToPage();
        update();
    }
    double zoom() const { return zoom_; }
    // Screen pixels per millimetre at the current zoom: at 96 dpi and zoom 1.0 this is 96 / 25.4 ≈
    // 3.78.
    double pixelsPerMm() const { return zoom_ * logicalDpiX() / 25.4; }
    QSizeF pageSize() const {
        // Without pages the size falls back to 210 × 297 mm, so the view still gets a size.
        if (doc_.pages.empty()) return {210, 297};
        const Page& p = doc_.pages[static_cast<size_t>(page_)];
        return {p.width, p.height};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (doc_.pages.empty()) return;
        const double ppm = pixelsPerMm();
        // The sheet starts kMargin pixels in from the top left. A copy offset by 3 pixels is
        // filled dark first and shows as a shadow.
        QRectF sheet(kMargin, kMargin, pageSize().width() * ppm, pageSize().height() * ppm);
        p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Coordinates move to the sheet's corner and are clipped to the sheet, so the page painter
        // draws in sheet coordinates and nothing spills onto the grey.
        p.translate(sheet.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), sheet.size()));
        painter_.paint(p, page_, ppm);
    }

private:
    static constexpr int kMargin = 12;
    // The widget is the sheet plus kMargin on each side. At 96 dpi and zoom 1.0, an A4 page gives
    // 793 + 24 by 1122 + 24 pixels.
    void resizeToPage() {
        const double ppm = pixelsPerMm();
        resize(static_cast<int>(pageSize().width() * ppm) + 2 * kMargin,
               static_cast<int>(pageSize().height() * ppm) + 2 * kMargin);
    }

    const PageDocument& doc_;
    PagePainter painter_;
    int page_ = 0;
    double zoom_ = 1.0;
};

namespace {
// The zoom box's entries in item order; zoomChosen reads this table by the box's index, so the two
// must stay in step.
const struct {
    const char* label;
    double factor;  // 0: fit width, -1: whole page
} kZooms[] = {{"Seitenbreite", 0}, {"Ganze Seite", -1}, {"50 %", 0.5}, {"75 %", 0.75},
              {"100 %", 1.0},      {"150 %", 1.5},      {"200 %", 2.0}};
}  // namespace

PreviewDialog::PreviewDialog(const PageDocument& doc, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setObjectName("ReportPreview");
    setWindowTitle(doc.title.empty()
                       ? QString("Vorschau")
                       : QString("Vorschau - %1").arg(QString::fromStdString(doc.title)));
    setModal(true);
    resize(900, 1000);

    auto* bar = new QToolBar(this);
    bar->addAction("|<", this, [this] { setCurrentPage(0); })->setToolTip("Erste Seite");
    bar->addAction("<", this, [this] { setCurrentPage(currentPage() - 1); })
        ->setToolTip("Vorherige Seite");
    pageBox_ = new QSpinBox(bar);
    // The range is at least 1, even for a document without pages.
    pageBox_->setRange(1, std::max(1, pageCount()));
    bar->addWidget(pageBox_);
    ofLabel_ = new QLabel(bar);
    bar->addWidget(ofLabel_);
    bar->addAction(">", this, [this] { setCurrentPage(currentPage() + 1); })
        ->setToolTip("Nächste Seite");
    bar->addAction(">|", this, [this] { setCurrentPage(pageCount() - 1); })
        ->setToolTip("Letzte Seite");
    bar->addSeparator();
    zoomBox_ = new QComboBox(bar);
    for (const auto& z : kZooms) zoomBox_->addItem(z.label);
    bar->addWidget(zoomBox_);
    bar->addSeparator();
    bar->addAction("Drucken...", this, [this] { print(); });
    auto* exportButton = new QToolButton(bar);
    exportButton->setText("Exportieren");
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(exportButton);
    // Each entry passes its format name to exportAs, which picks the filter by these same names;
    // any name it does not know gets XLS.
    for (const char* f : {"PDF", "RTF", "HTML", "XML", "XLS"})
        menu->addAction(QString("%1...").arg(f), this, [this, f] { exportAs(f); });
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    bar->addSeparator();
    bar->addAction("Schließen", this, &QDialog::accept);

    view_ = new PageView(doc_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_);

    // The spin box is 1-based; its value becomes the 0-based page index here.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { zoomChosen(i); });
    // Index 4 is "100 %". Setting it fires the connection just made, so the view has its zoom
    // before the first page is set.
    zoomBox_->setCurrentIndex(4);
    view_->setPage(0);
    updatePageControls();
}

int PreviewDialog::pageCount() const {
    return static_cast<int>(doc_.pages.size());
}
int PreviewDialog::currentPage() const {
    return view_->page();
}
double PreviewDialog::zoom() const {
    return view_->zoom();
}

void PreviewDialog::setCurrentPage(int index) {
    // The index is clamped to the existing pages and stays 0 when there are none. Only a real
    // change scrolls back to the top, but the controls are refreshed either way, so an
    // out-of-range spin value is put back.
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (index != view_->page()) {
        view_->setPage(index);
        scroll_->verticalScrollBar()->setValue(0);
    }
    updatePageControls();
}

void PreviewDialog::setZoom(double factor) {
    // Factors are held between 0.1 and 8.0, including those computed for page width or whole page.
    view_->setZoom(std::clamp(factor, 0.1, 8.0));
}

void PreviewDialog::zoomChosen(int index) {
    // A negative index comes when the box has no current item.
    if (index < 0) return;
    double f = kZooms[index].factor;
    const double dpmm = view_->logicalDpiX() / 25.4;
    // 30 pixels of the viewport are left over, a little more than the view's 2 × 12 margin plus
    // its 3-pixel shadow.
    QSizeF avail = scroll_->viewport()->size() - QSizeF(30, 30);
    // Page width: 830 free pixels over a 210 mm page at 96 dpi (about 794 pixels at 1.0) give a
    // factor of about 1.05.
    if (f == 0) f = avail.width() / (view_->pageSize().width() * dpmm);
    // Whole page takes the smaller of the width and height factors, so the sheet fits both ways.
    if (f < 0)
        f = std::min(avail.width() / (view_->pageSize().width() * dpmm),
                     avail.height() / (view_->pageSize().height() * dpmm));
    setZoom(f);
}

void PreviewDialog::updatePageControls() {
    // Signals are blocked, so setting the value does not feed back into setCurrentPage through
    // valueChanged.
    QSignalBlocker block(pageBox_);
    pageBox_->setValue(currentPage() + 1);
    ofLabel_->setText(QString(" von %1 ").arg(pageCount()));
}

void PreviewDialog::keyPressEvent(QKeyEvent* e) {
    // Page Down and Page Up turn the page; every other key keeps the dialog's normal handling.
    if (e->key() == Qt::Key_PageDown)
        setCurrentPage(currentPage() + 1);
    else if (e->key() == Qt::Key_PageUp)
        setCurrentPage(currentPage() - 1);
    else
        QDialog::keyPressEvent(e);
}

void PreviewDialog::print() {
    if (doc_.pages.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    // With full page, the printer's origin is the paper's corner rather than its printable area.
    printer.setFullPage(true);
    const Page& first = doc_.pages.front();
    // The printer takes the size of the first page only.
    printer.setPageSize(QPageSize(QSizeF(first.width, first.height), QPageSize::Millimeter));
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    // Without a chosen range, all pages print. A chosen range is cut to 1..pageCount, and a
    // to-page of 0 means up to the last page.
    int from = 1, to = pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(1, printer.fromPage());
        to = std::min(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        QMessageBox::warning(this, "Drucken", "Der Drucker kann nicht angesprochen werden.");
        return;
    }
    PagePainter pages(doc_);
    // Printer pixels per millimetre at whatever resolution the printer reports.
    const double ppm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        // A new page is started only between pages, because the first one exists once painting
        // begins.
        if (i > from) printer.newPage();
        // The loop counts from 1, the page painter from 0.
        pages.paint(painter, i - 1, ppm);
    }
    painter.end();
}

void PreviewDialog::exportAs(const QString& format) {
    std::unique_ptr<ExportFilter> filter;
    if (format == "PDF")
        filter = std::make_unique<PdfExport>();
    else if (format == "RTF")
        filter = std::make_unique<RtfExport>();
    else if (format == "HTML")
        filter = std::make_unique<HtmlExport>();
    else if (format == "XML")
        filter = std::make_unique<XmlExport>();
    else
        filter = std::make_unique<XlsExport>();
    // The proposed name is the title, or "Bericht" without one, plus the filter's extension, e.g.
    // "Umsatz.pdf".
    QString name = QString::fromStdString(doc_.title.empty() ? "Bericht" : doc_.title) + "." +
                   filter->extension();
    QString chosen =
        GermanSaveFileName(this, QString("Export als %1").arg(format), name,
                           QString("%1-Datei (*.%2)").arg(format, filter->extension()));
    // With an empty name nothing is exported.
    if (chosen.isEmpty()) return;
    filter->setFileName(chosen.toStdString());
    // The whole prepared document goes to the filter, even to filters that can write page by page.
    std::string err = filter->exportDocument(doc_);
    if (!err.empty()) QMessageBox::warning(this, "Export", QString::fromStdString(err));
}

}  // namespace report
