/*
 * Turns report pages into one HTML document. begin writes the head, whose style sheet defines the
 * short classes page, t, w, b and l, and keeps the font table. Each page call then adds one div
 * per page holding absolutely placed divs measured in millimetres, and finish closes the document.
 * Every call writes what h_ has gathered to the device, so only one page is held at a time; a
 * failed write becomes a German error text. The title, the texts and the font names all pass
 * through HtmlEscape.
 */
#include "html_export.h"

#include <QIODevice>
#include <cstdio>

namespace report {

namespace {

// A CSS length in millimetres with two decimals, e.g. 7.5 gives "7.50mm".
std::string mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fmm", v);
    return buf;
}

// Drops the top (alpha) byte and writes the low 24 bits as six hex digits, e.g. 0x80ff0000 gives
// "#ff0000".
std::string css(std::uint32_t argb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", argb & 0xffffffu);
    return buf;
}

}  // namespace

// Works byte by byte; the bytes of a multibyte UTF-8 character never equal these five ASCII
// characters, so they pass unchanged. Escaping both quote kinds lets the result also stand inside
// attribute values, as the font family does in page.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

class HtmlPageWriter : public ExportFilter::PageWriter {
public:
    explicit HtmlPageWriter(QIODevice& out) : out_(out) {}

    // The fonts are copied because text items name their font only by an index into this table.
    std::string begin(const PageDocument& frame, int /*pageCount*/) override {
        fonts_ = frame.fonts;
        h_.reserve(1 << 20);
        h_ += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
              HtmlEscape(frame.title) +
              "</title>\n<style>\n"
              "body{background:#e0e0e0;margin:0;padding:8px 0}\n"
              ".page{position:relative;margin:8px auto;background:#fff;overflow:hidden;"
              "box-shadow:0 1px 4px #888}\n"
              ".t{position:absolute;overflow:hidden;box-sizing:border-box;padding:0.3mm 0.5mm;"
              "white-space:pre;line-height:1.15}\n"
              ".w{white-space:pre-wrap;overflow-wrap:anywhere}\n"
              ".b{position:absolute;box-sizing:border-box}\n.l{position:absolute}\n"
              "</style>\n</head>\n<body>\n";
        return {};
    }

    std::string page(const Page& page) override;

    // Closes the document and writes out the rest; without this call the file ends inside the
    // body.
    std::string finish() override {
        h_ += "</body>\n</html>\n";
        return flush();
    }

private:
    // Writes what has gathered; called after each page, so that little is held.
    std::string flush() {
        // A short write counts as a failure; h_ is then left as it was.
        if (out_.write(h_.data(), static_cast<qint64>(h_.size())) != static_cast<qint64>(h_.size()))
            return "Die HTML-Datei kann nicht geschrieben werden.";
        h_.clear();
        return {};
    }

    QIODevice& out_;
    std::vector<FontStyle> fonts_;
    std::string h_;
};

std::string HtmlPageWriter::page(const Page& page) {
    std::string& h = h_;
    h += "<div class=\"page\" style=\"width:" + mm(page.width) + ";height:" + mm(page.height) +
         "\">\n";
    // Lines, fills and frames first, then the texts, as the PDF paints them: no fill covers a
    // text, whatever objects and bands overlap.
    for (const auto& band : page.bands) {
        for (const auto& it : band.items) {
            // A line may have a negative width or height, so the box starts at the smaller corner,
            // e.g. x=10 and w=-4 give left 6 and width 4. A line of height 0 is drawn as the top
            // border of a flat div, any other as a left border.
            if (it.kind == ReportObject::Kind::Line) {
                double x = std::min(it.x, it.x + it.w), y = std::min(it.y, it.y + it.h);
                std::string border = css(it.color);
                h += "<div class=\"l\" style=\"left:" + mm(x) + ";top:" + mm(y) +
                     ";width:" + mm(std::abs(it.w)) + ";height:" + mm(std::abs(it.h)) +
                     (it.h == 0 ? ";border-top:" : ";border-left:") + mm(it.lineWidth) + " solid " +
                     border + "\"></div>\n";
                continue;
            }
            // Nothing visible: the fill has alpha 0 and no edge is framed.
            if ((it.fill >> 24) == 0 && it.frame == 0) continue;
            std::string style = "left:" + mm(it.x) + ";top:" + mm(it.y) + ";width:" + mm(it.w) +
                                ";height:" + mm(it.h);
            // Any non-zero alpha paints the fill in its full colour; partial transparency is not
            // carried over.
            if ((it.fill >> 24) != 0) style += ";background:" + css(it.fill);
            const std::string edge = mm(it.lineWidth) + " solid " + css(it.color);
            if (it.frame & FrameLeft) style += ";border-left:" + edge;
            if (it.frame & FrameTop) style += ";border-top:" + edge;
            if (it.frame & FrameRight) style += ";border-right:" + edge;
            if (it.frame & FrameBottom) style += ";border-bottom:" + edge;
            h += "<div class=\"b\" style=\"" + style + "\"></div>\n";
        }
    }
    for (const auto& band : page.bands) {
        for (const auto& it : band.items) {
            if (it.kind != ReportObject::Kind::Text || it.text.empty()) continue;
            // it.font is an index into the table taken in begin.
            const FontStyle& f = fonts_[static_cast<size_t>(it.font)];
            char size[32];
            std::snprintf(size, sizeof size, "%.1fpt", f.size);
            std::string style = "left:" + mm(it.x) + ";top:" + mm(it.y) + ";width:" + mm(it.w) +
                                ";height:" + mm(it.h) + ";font-family:'" + HtmlEscape(f.family) +
                                "',sans-serif;font-size:" + size;
            if (f.bold) style += ";font-weight:bold";
            if (f.italic) style += ";font-style:italic";
            if (f.underline) style += ";text-decoration:underline";
            if (it.align != HAlign::Left)
                style += it.align == HAlign::Center ? ";text-align:center" : ";text-align:right";
            // A colour whose RGB part is 0 (black) is not written, so the page's default text
            // colour applies.
            if ((it.color & 0xffffffu) != 0) style += ";color:" + css(it.color);
            // CSS has no vertical alignment for a plain block, so the div becomes a flex column;
            // Bottom maps to flex-end.
            if (it.valign != VAlign::Top) {
                style += ";display:flex;flex-direction:column;justify-content:";
                style += it.valign == VAlign::Center ? "center" : "flex-end";
            }
            // Only wrapping texts get class w (pre-wrap); the others keep white-space:pre and stay
            // on their lines, clipped by overflow:hidden.
            h += std::string("<div class=\"t") + (it.wrap ? " w" : "") + "\" style=\"" + style +
                 "\">" + HtmlEscape(it.text) + "</div>\n";
        }
    }
    h += "</div>\n";
    return flush();
}

}  // namespace

std::unique_ptr<ExportFilter::PageWriter> HtmlExport::pageWriter(QIODevice& out) {
    return std::make_unique<HtmlPageWriter>(out);
}

}  // namespace report
