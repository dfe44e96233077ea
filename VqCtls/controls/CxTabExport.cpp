/*
 * Writes the rows a grid model shows into a file, choosing the writer by the lowercased file
 * extension. Each writer walks the model's grid rows in their present order and, for every entry
 * of the column list, reads the field type and cell through that entry's model column, so column
 * order, hiding and captions come from the list and not from the model. The two spreadsheet
 * writers sort each cell into a kind through kindOf so that numbers, dates and Booleans stay
 * typed, while HTML and text use the grid's display text. Every writer answers an error text, or
 * an empty string on success.
 */
#include "CxTabExport.h"

#include <xlsxwriter.h>

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CxTabModel.h"
#include "biff8_writer.h"
#include "cmod_string.h"

namespace vq {

namespace {

// How a cell goes into a spreadsheet; None leaves the cell unwritten, so it stays empty.
enum class CellKind { None, Number, Date, DateTime, Time, Bool, Text };

// Missing values are tested first, so a Null in a numeric or date column never reaches asReal or
// asDateTime.
CellKind kindOf(const Variant& v, TFieldType type) {
    if (v.isEmpty() || v.isNull()) return CellKind::None;
    if (type == TFieldType::ftBoolean) return CellKind::Bool;
    if (TCxTabModel::IsNumeric(type)) return CellKind::Number;
    if (type == TFieldType::ftDate) return CellKind::Date;
    if (type == TFieldType::ftTime) return CellKind::Time;
    if (type == TFieldType::ftDateTime) {
        const double d = v.asDateTime();
        // A date-time with no fraction of a day is written as a date only: 45000.0 gives Date,
        // while 45000.25 (06:00) gives DateTime.
        return d == std::floor(d) ? CellKind::Date : CellKind::DateTime;
    }
    // An empty text gives an empty cell instead of a cell holding an empty string.
    if (v.kind() == Variant::Kind::Text && v.asText().empty()) return CellKind::None;
    return CellKind::Text;
}

// Column width in characters of the standard font from the grid's pixels.
double widthChars(int px) { return px > 0 ? std::max(4.0, px / 7.0) : 12.0; }

// Splits the rows over as many sheets as needed, each with its own caption row; with perSheet at
// 100, 250 rows would give three sheets holding model rows 0–99, 100–199 and 200–249.
std::string writeXls(const TCxTabModel& m, const std::vector<TCxTabExportColumn>& cols,
                     const std::string& path) {
    sheet::Biff8Writer book;
    const int rows = m.rowCount();
    const int perSheet = sheet::Biff8Sheet::kMaxRows - 1;  // one row for the captions
    // This is a rounded-up division with at least one sheet, so an empty model still yields one
    // sheet holding only the captions.
    const int sheets = std::max(1, (rows + perSheet - 1) / perSheet);
    // The column limit is checked before any sheet is added or the file is saved, so a too-wide
    // table leaves no file behind.
    if (static_cast<int>(cols.size()) > sheet::Biff8Sheet::kMaxColumns)
        return "Die Tabelle hat mehr Spalten, als das XLS-Format aufnehmen kann.";
    for (int s = 0; s < sheets; ++s) {
        sheet::Biff8Sheet& sh = book.addSheet("Tabelle" + std::to_string(s + 1));
        for (size_t c = 0; c < cols.size(); ++c) {
            const int col = static_cast<int>(c);
            sh.setText(0, col, cols[c].caption.toStdString(), true);
            sh.setColumnWidth(col, widthChars(cols[c].widthPx));
        }
        const int first = s * perSheet;
        const int last = std::min(rows, first + perSheet);
        for (int r = first; r < last; ++r) {
            // Sheet row 0 holds the captions, so model row first goes to row 1 of its sheet.
            const int out = r - first + 1;
            for (size_t c = 0; c < cols.size(); ++c) {
                const int col = static_cast<int>(c);
                const TFieldType type = m.FieldType(cols[c].column);
                const Variant& v = m.Cell(r, cols[c].column);
                switch (kindOf(v, type)) {
                    case CellKind::None:
                        break;
                    case CellKind::Number:
                        sh.setNumber(out, col, v.asReal());
                        break;
                    case CellKind::Date:
                        sh.setDate(out, col, v.asDateTime(), false);
                        break;
                    case CellKind::DateTime:
                        sh.setDate(out, col, v.asDateTime(), true);
                        break;
                    case CellKind::Time:
                        // A time is the fraction of a day, written as a plain number with a time
                        // format.
                        sh.setNumber(out, col, v.asDateTime(), "hh:mm:ss");
                        break;
                    case CellKind::Bool:
                        sh.setBool(out, col, v.asBoolean());
                        break;
                    case CellKind::Text:
                        sh.setText(out, col, v.asText());
                        break;
                }
            }
        }
    }
    // Nothing is written to disk before this call; its answer is passed on as the error text.
    return book.save(path);
}

// Writes everything onto one sheet; the limits are checked before the workbook, and with it the
// file, is created.
std::string writeXlsx(const TCxTabModel& m, const std::vector<TCxTabExportColumn>& cols,
                      const std::string& path) {
    // The +1 counts the caption row, and the long casts keep the comparison from overflowing int.
    if (static_cast<long>(m.rowCount()) + 1 > static_cast<long>(LXW_ROW_MAX))
        return "Die Tabelle hat mehr Zeilen, als das XLSX-Format aufnehmen kann.";
    if (static_cast<long>(cols.size()) > static_cast<long>(LXW_COL_MAX))
        return "Die Tabelle hat mehr Spalten, als das XLSX-Format aufnehmen kann.";
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) return "Die Datei \"" + path + "\" kann nicht angelegt werden.";
    lxw_worksheet* ws = workbook_add_worksheet(book, "Tabelle1");
    // The formats are made once per workbook and shared by every cell that uses them.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm:ss");

    lxw_error err = LXW_NO_ERROR;
    // Keeps only the first error; later cells are still written, so one refused cell does not stop
    // the export, and the first cause is the one reported.
    auto keep = [&err](lxw_error e) {
        if (err == LXW_NO_ERROR && e != LXW_NO_ERROR) err = e;
    };
    for (size_t c = 0; c < cols.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        // toStdString gives UTF-8, and the temporary string lives until the call returns, so the
        // pointer stays valid for it.
        keep(worksheet_write_string(ws, 0, col, cols[c].caption.toStdString().c_str(), bold));
        keep(worksheet_set_column(ws, col, col, widthChars(cols[c].widthPx), nullptr));
    }
    const int rows = m.rowCount();
    for (int r = 0; r < rows; ++r) {
        const auto out = static_cast<lxw_row_t>(r + 1);
        for (size_t c = 0; c < cols.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const TFieldType type = m.FieldType(cols[c].column);
            const Variant& v = m.Cell(r, cols[c].column);
            switch (kindOf(v, type)) {
                case CellKind::None:
                    break;
                case CellKind::Number:
                    keep(worksheet_write_number(ws, out, col, v.asReal(), nullptr));
                    break;
                case CellKind::Date:
                    keep(worksheet_write_number(ws, out, col, v.asDateTime(), date));
                    break;
                case CellKind::DateTime:
                    keep(worksheet_write_number(ws, out, col, v.asDateTime(), dateTime));
                    break;
                case CellKind::Time:
                    keep(worksheet_write_number(ws, out, col, v.asDateTime(), time));
                    break;
                case CellKind::Bool:
                    keep(worksheet_write_boolean(ws, out, col, v.asBoolean() ? 1 : 0, nullptr));
                    break;
                case CellKind::Text:
                    keep(worksheet_write_string(ws, out, col, v.asText().c_str(), nullptr));
                    break;
            }
        }
    }
    // The workbook is freed by closing it, also after a refused cell.
    const lxw_error closed = workbook_close(book);
    // The close result counts only when no cell failed before, and close runs in either case.
    keep(closed);
    if (err != LXW_NO_ERROR)
        return "Die Datei \"" + path + "\" konnte nicht geschrieben werden: " + lxw_strerror(err);
    return {};
}

// Binary mode writes the bytes unchanged, so CR LF line ends stay as given; fclose is checked as
// well because buffered data may fail only when it is flushed.
std::string writeText(const std::string& path, const QByteArray& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "Die Datei \"" + path + "\" kann nicht angelegt werden.";
    const bool ok = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f) ==
                    static_cast<size_t>(bytes.size());
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) return "Die Datei \"" + path + "\" konnte nicht geschrieben werden.";
    return {};
}

// Captions and cell texts are HTML-escaped; numeric and date columns are right-aligned as in the
// grid, and Booleans appear as Ja/Nein through DisplayText.
std::string writeHtml(const TCxTabModel& m, const std::vector<TCxTabExportColumn>& cols,
                      const std::string& path) {
    QString html;
    html += QStringLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<title>Tabelle</title>\r\n</head>\r\n<body>\r\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n<tr>");
    for (const auto& c : cols) html += "<th>" + c.caption.toHtmlEscaped() + "</th>";
    html += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    const int rows = m.rowCount();
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (const auto& c : cols) {
            const TFieldType type = m.FieldType(c.column);
            const QString text = TCxTabModel::DisplayText(m.Cell(r, c.column), type);
            const bool right = TCxTabModel::IsNumeric(type) || TCxTabModel::IsDate(type);
            html += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            html += text.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    return writeText(path, html.toUtf8());
}

// A text cell on one line: line breaks and tabs inside a value become blanks.
QString flat(QString s) {
    // CR LF is replaced first, so a two-character line break becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& ch : s)
        if (ch == u'\r' || ch == u'\n' || ch == u'\t') ch = u' ';
    return s;
}

// Tabs inside values would shift the columns, so every caption and cell passes through flat.
std::string writeTxt(const TCxTabModel& m, const std::vector<TCxTabExportColumn>& cols,
                     const std::string& path) {
    QString text;
    for (size_t c = 0; c < cols.size(); ++c) {
        if (c) text += u'\t';
        text += flat(cols[c].caption);
    }
    text += QStringLiteral("\r\n");
    const int rows = m.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < cols.size(); ++c) {
            if (c) text += u'\t';
            text += flat(TCxTabModel::DisplayText(m.Cell(r, cols[c].column),
                                                  m.FieldType(cols[c].column)));
        }
        text += QStringLiteral("\r\n");
    }
    return writeText(path, text.toUtf8());
}

}  // namespace

// Walks the header in visual order and maps each position back to its model column. The caption
// comes from the model's display header, and the width from the section size. Without a model or a
// header the list is empty.
std::vector<TCxTabExportColumn> GridExportColumns(const QTableView& grid) {
    std::vector<TCxTabExportColumn> cols;
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    if (!model || !header) return cols;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // logicalIndex answers -1 for a position it does not know.
        if (logical < 0 || header->isSectionHidden(logical)) continue;
        cols.push_back({logical, model->headerData(logical, Qt::Horizontal).toString(),
                        header->sectionSize(logical)});
    }
    return cols;
}

// An empty path is refused before the extension is looked at. The extension is compared in lower
// case, so "XLSX" works, while the error text quotes the extension as given.
std::string ExportGridTable(const TCxTabModel& model, const std::vector<TCxTabExportColumn>& cols,
                            const std::string& path, const std::string& ext) {
    if (path.empty()) return "Kein Dateiname für die Tabellen-Ausgabe.";
    const std::string e = LowerCase(ext);
    if (e == "xls") return writeXls(model, cols, path);
    if (e == "xlsx") return writeXlsx(model, cols, path);
    if (e == "html") return writeHtml(model, cols, path);
    if (e == "txt") return writeTxt(model, cols, path);
    return "Unbekanntes Ausgabeformat \"" + ext + "\".";
}

}  // namespace vq
