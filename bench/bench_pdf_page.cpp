// The baseline of the report server's benchmark: a bare Qt program that starts, writes a PDF
// with QPdfWriter and ends. With a line count it writes that many text lines (45 a page, each
// a code, a text and a number, and a page footer), else one page with a title and a few lines.
//
//   bench_pdf_page <out.pdf> [<lines>]
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    static char name[] = "bench_pdf_page";
    static char platformOpt[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* args[] = {name, platformOpt, offscreen, nullptr};
    int n = 3;
    QGuiApplication app(n, args);
    const int lines = argc > 2 ? std::atoi(argv[2]) : 0;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter p(&writer);
    QFont font("DejaVu Sans");
    font.setPointSizeF(9);
    p.setFont(font);
    const double mm = 300 / 25.4;
    auto text = [&](double x, double y, double w, const QString& s, int align) {
        p.drawText(QRectF(x * mm, y * mm, w * mm, 5 * mm), align | Qt::AlignVCenter, s);
    };
    if (lines <= 0) {
        text(15, 10, 120, QStringLiteral("Katalog der Kostenregeln"), Qt::AlignLeft);
        for (int i = 0; i < 10; ++i)
            text(15, 20 + 5 * i, 120, QStringLiteral("Kostenregel %1").arg(i + 1), Qt::AlignLeft);
        text(15, 280, 185, QStringLiteral("Seite 1 von 1"), Qt::AlignHCenter);
        return 0;
    }
    const int perPage = 45;
    const int pages = (lines + perPage - 1) / perPage;
    for (int i = 0; i < lines; ++i) {
        const int row = i % perPage;
        if (row == 0 && i > 0) writer.newPage();
        const double y = 20 + 5 * row;
        text(15, y, 30, QStringLiteral("%1.%2").arg(i / 50 + 1).arg(i % 50 + 1), Qt::AlignLeft);
        text(45, y, 120, QStringLiteral("Kostenregel Nummer %1 für Größe und Maß").arg(i),
             Qt::AlignLeft);
        text(165, y, 35, QString::number((i % 997) * 12.5, 'f', 2), Qt::AlignRight);
        if (row == perPage - 1 || i == lines - 1)
            text(15, 280, 185, QStringLiteral("Seite %1 von %2").arg(i / perPage + 1).arg(pages),
                 Qt::AlignHCenter);
    }
    return 0;
}
