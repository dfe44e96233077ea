/*
 * Writes the report as an XML spreadsheet with one worksheet: the rows and columns of TableGrid
 * become Row and Cell elements, typed as numbers, dates or strings. The body is built first
 * because styleOf gathers each distinct mix of bold, italic and number format while the cells are
 * written. Only then is the header with the Styles section put together, each style under the id
 * it was given, and the body appended to it. Column widths and row heights go from millimetres to
 * points, and a short write to the device returns an error message instead of the empty string.
 */
#include "xml_export.h"

#include <QIODevice>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "cmod_string.h"
#include "table_grid.h"

namespace report {

namespace {

// Works byte by byte, so UTF-8 sequences pass unchanged (their bytes are all 0x80 or above).
// Carriage returns are dropped, and newlines and tabs become character references so that they
// survive in attributes too.
std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                // Control characters cannot stand in XML 1.0.
                if (u >= 0x20) out += c;
        }
    }
    return out;
}

// A number cell's text: the shortest digits that read back as the same double, so that a
// spreadsheet reads the value that was written (15 digits would make 10000000008499.99 into
// 10000000008500).
std::string number(double v) {
    char buf[40];
    // Without a precision, to_chars writes the shortest form that reads back as the same double,
    // and 40 bytes hold any such form.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A number cell's text; whole numbers and amounts with all their digits, exact whatever the
// size.
std::string number(const vq::Variant& v) {
    // Integers as decimal digits keep every digit, where a double would round those beyond 2^53.
    if (v.kind() == vq::Variant::Kind::Integer) return std::to_string(v.asInteger());
    if (v.kind() == vq::Variant::Kind::Money && v.asMoney().Exact()) {
        // Without the zeros at the end of the cents, as a real is written ("35", "1234.5").
        std::string text = v.asMoney().Text('.');
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
        return text;
    }
    // Reals and amounts that are not exact go through the shortest round-trip form.
    return number(v.asReal());
}

std::string points(double mm) {
    char buf[40];
    // 72 points to the inch of 25.4 mm, so 25.4 mm gives "72.00".
    std::snprintf(buf, sizeof buf, "%.2f", mm * 72.0 / 25.4);
    return buf;
}

// A date pattern of the system ("dd.mm.yyyy hh:nn") in the spreadsheet's spelling.
std::string spreadsheetDateFormat(const std::string& pattern, bool withTime) {
    if (pattern.empty()) return withTime ? "dd/mm/yyyy\\ hh:mm:ss" : "dd/mm/yyyy";
    // "nn" becomes "mm" before the dots become slashes, so "dd.mm.yyyy hh:nn" turns into
    // "dd/mm/yyyy hh:mm".
    return vq::ReplaceAll(vq::ReplaceAll(pattern, "nn", "mm"), ".", "/");
}

}  // namespace

std::string XmlExport::write(const PageDocument& doc, QIODevice& out) {
    TableGrid grid = TableGrid::build(doc);
    using StyleKey = std::tuple<bool, bool, std::string>;
    std::map<StyleKey, std::string> styles;
    // Plain cells get no style and fall back to Default. A number format counts only for number
    // and date cells, and ids run s1, s2, … in the order each combination is first met.
    auto styleOf = [&](const GridCell& c) -> std::string {
        std::string fmt;
        auto kind = c.value.kind();
        if (kind == vq::Variant::Kind::DateTime) {
            double d = c.value.asDateTime();
            // A fractional day means a time part: 45000.5 takes the pattern with the time, 45000.0
            // the date-only one.
            fmt = spreadsheetDateFormat(c.format, d != std::floor(d));
        } else if (kind == vq::Variant::Kind::Integer || kind == vq::Variant::Kind::Real ||
                   kind == vq::Variant::Kind::Money) {
            fmt = c.format;
        }
        if (!c.bold && !c.italic && fmt.empty()) return {};
        StyleKey k{c.bold, c.italic, fmt};
        auto it = styles.find(k);
        if (it != styles.end()) return it->second;
        std::string id = "s" + std::to_string(styles.size() + 1);
        styles.emplace(k, id);
        return id;
    };

    std::string body;
    body.reserve(1 << 20);
    for (double w : grid.columnWidths) body += "   <Column ss:Width=\"" + points(w) + "\"/>\n";
    for (const auto& row : grid.rows) {
        body += "   <Row ss:Height=\"" + points(row.height) + "\">\n";
        // The column the next cell would take if none were skipped. Cells come sorted by column,
        // and ss:Index (counted from 1) is written only after a gap: cells at columns 0 and 3 give
        // no index, then ss:Index="4".
        int next = 0;
        for (const auto& c : row.cells) {
            body += "    <Cell";
            if (c.column != next) body += " ss:Index=\"" + std::to_string(c.column + 1) + "\"";
            next = c.column + 1;
            std::string style = styleOf(c);
            if (!style.empty()) body += " ss:StyleID=\"" + style + "\"";
            auto kind = c.value.kind();
            const bool numeric = kind == vq::Variant::Kind::Integer ||
                                 kind == vq::Variant::Kind::Real ||
                                 kind == vq::Variant::Kind::Money;
            // Integers are always finite, so only reals and amounts need the check.
            if (numeric && kind != vq::Variant::Kind::Integer && !std::isfinite(c.value.asReal())) {
                // No number of the spreadsheet holds infinity or NaN: the cell shows the error.
                body += "><Data ss:Type=\"Error\">#NUM!</Data></Cell>\n";
            } else if (numeric) {
                body += "><Data ss:Type=\"Number\">" + number(c.value) + "</Data></Cell>\n";
            } else if (kind == vq::Variant::Kind::DateTime) {
                // The data is always written in ISO form with milliseconds; the cell's style
                // decides how it is shown.
                std::string iso =
                    vq::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", c.value.asDateTime());
                body += "><Data ss:Type=\"DateTime\">" + iso + "</Data></Cell>\n";
            } else {
                body += "><Data ss:Type=\"String\">" + xmlEscape(c.text) + "</Data></Cell>\n";
            }
        }
        body += "   </Row>\n";
    }

    std::string x;
    x.reserve(body.size() + 4096);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
         " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
         " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
         " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
         " <Styles>\n  <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"DejaVu "
         "Sans\" "
         "ss:Size=\"9\"/></Style>\n";
    // The map runs in key order, not id order; each Style element names its own id, which the
    // cells refer to.
    for (const auto& [k, id] : styles) {
        x += "  <Style ss:ID=\"" + id + "\">";
        if (std::get<0>(k) || std::get<1>(k)) {
            x += "<Font";
            if (std::get<0>(k)) x += " ss:Bold=\"1\"";
            if (std::get<1>(k)) x += " ss:Italic=\"1\"";
            x += "/>";
        }
        if (!std::get<2>(k).empty())
            x += "<NumberFormat ss:Format=\"" + xmlEscape(std::get<2>(k)) + "\"/>";
        x += "</Style>\n";
    }
    x += " </Styles>\n <Worksheet ss:Name=\"Bericht\">\n  <Table>\n";
    x += body;
    x += "  </Table>\n </Worksheet>\n</Workbook>\n";
    // The whole workbook goes out in a single write; anything less than its full size counts as
    // failure.
    if (out.write(x.data(), static_cast<qint64>(x.size())) != static_cast<qint64>(x.size()))
        return "Die XML-Datei kann nicht geschrieben werden.";
    return {};
}

}  // namespace report
