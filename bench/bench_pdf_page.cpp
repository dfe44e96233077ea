// The baseline of the report server's benchmark: a bare Qt program that starts, writes a PDF
// with QPdfWriter and ends. With a line count it writes that many text lines (45 a page, each
// a code, a text and a number, and a page footer), else one page with a title and a few lines.
// It draws as the report engine does (1200 dpi, DejaVu Sans by pixel size, no hinting, no
// text shaping, the catalogue's sizes and bold rules), so that the comparison is of the work
// around the drawing. With --heap it sets the heap up as the report server does (heap_setup.h).
//
//   bench_pdf_page <out.pdf> [<lines>] [--heap]
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>
#include <cstring>

#include "bench_fonts.h"
#include "heap_setup.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int lines = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--heap") == 0)
            report::KeepFreedMemoryForReuse();
        else
            lines = std::atoi(argv[i]);
    }
    static char name[] = "bench_pdf_page";
    static char platformOpt[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* args[] = {name, platformOpt, offscreen, nullptr};
    int n = 3;
    QGuiApplication app(n, args);
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p(&writer);
    const double mm = 1200 / 25.4;
    auto font = [&](double pt, bool bold) { return bench::engineFont(pt, bold, mm); };
    const QFont title = font(14, true), normal = font(8, false), bold = font(8, true),
                footer = font(7, false);
    const QFont* current = nullptr;
    auto text = [&](double x, double y, double w, const QFont& f, const QString& s, int align) {
        if (current != &f) {
            p.setFont(f);
            current = &f;
        }
        p.drawText(QRectF(x * mm, y * mm, w * mm, 4.5 * mm), align | Qt::AlignVCenter, s);
    };
    if (lines <= 0) {
        text(20, 12, 180, title, QStringLiteral("Katalog der Kostenregeln"), Qt::AlignLeft);
        for (int i = 0; i < 10; ++i)
            text(20, 40 + 5 * i, 130, normal, QStringLiteral("Kostenregel %1").arg(i + 1),
                 Qt::AlignLeft);
        text(20, 280, 180, footer, QStringLiteral("Seite 1 von 1"), Qt::AlignRight);
        return 0;
    }
    const int perPage = 45;
    const int pages = (lines + perPage - 1) / perPage;
    for (int i = 0; i < lines; ++i) {
        const int row = i % perPage;
        if (row == 0 && i > 0) writer.newPage();
        const double y = 43 + 5 * row;
        const QFont& f = i % 5 < 2 ? bold : normal;
        text(20, y, 25, f, QStringLiteral("%1.%2").arg(i / 50 + 1).arg(i % 50 + 1), Qt::AlignLeft);
        text(45 + (i % 5) * 5, y, 130 - (i % 5) * 5, f,
             QStringLiteral("Kostenregel Nummer %1 für Größe und Maß").arg(i), Qt::AlignLeft);
        text(175, y, 25, normal, QString::number(i % 7), Qt::AlignRight);
        if (row == perPage - 1 || i == lines - 1)
            text(140, 281, 60, footer,
                 QStringLiteral("Seite %1 von %2").arg(i / perPage + 1).arg(pages), Qt::AlignRight);
    }
    return 0;
}
