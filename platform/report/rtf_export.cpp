#include "rtf_export.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <map>

#include "Utf8.h"
#include "band_lines.h"

namespace report {

namespace {

long twips(double mm) {
    return std::lround(mm * 1440.0 / 25.4);
}

// RTF text: 7-bit, with the special characters escaped and every other character as \uN.
std::string rtfText(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = vq::utf8::next(text, i);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp == '\r') {
            continue;
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp >= 0x20 && cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp >= 0x80) {
            auto unit = [&](unsigned v) {
                out += "\\u" + std::to_string(static_cast<int16_t>(v)) + "?";
            };
            if (cp > 0xffff) {
                unsigned c = static_cast<unsigned>(cp) - 0x10000;
                unit(0xd800 + (c >> 10));
                unit(0xdc00 + (c & 0x3ff));
            } else {
                unit(static_cast<unsigned>(cp));
            }
        }
    }
    return out;
}

// A cell of an RTF row: its edges in twips from the left margin and its text, none for the
// cells before, between and after the texts.
struct Cell {
    long left = 0, right = 0;
    const PageItem* text = nullptr;
};

// An empty text with a fill or a frame: a background, shown by the cells it lies under.
bool isBackground(const PageItem& it) {
    return it.kind == ReportObject::Kind::Text && it.text.empty() &&
           ((it.fill >> 24) != 0 || it.frame != 0);
}

// The cells of the texts of one line, in rows: each text a cell from its left edge to its right
// edge. A text that begins inside the cell of the text before ends that cell where it begins,
// so that both keep their place in the line; one that begins where the text before begins (the
// two stand on top of each other) goes to a further row of the line. No text is left out.
std::vector<std::vector<Cell>> textCells(std::vector<const PageItem*> texts, double margin) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem* a, const PageItem* b) { return a->x < b->x; });
    std::vector<std::vector<Cell>> rows;
    for (const PageItem* it : texts) {
        const long left = std::max(0L, twips(it->x - margin));
        const long right = std::max(left + 1, twips(it->x - margin + it->w));
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const std::vector<Cell>& r) { return r.back().left < left; });
        if (row == rows.end()) {
            rows.push_back({});
            row = rows.end() - 1;
        } else {
            row->back().right = std::min(row->back().right, left);
        }
        row->push_back(Cell{left, right, it});
    }
    return rows;
}

// A background as it lies under the rows of one line.
struct Background {
    const PageItem* item;
    long left, right;
    bool first, last;  // the line is the first or the last one it lies under
};

}  // namespace

std::string RtfExport::write(const PageDocument& doc, QIODevice& out) {
    const PageSetup& s = doc.setup;
    // Fonts and colours of the document.
    std::map<std::string, int> fontIds;
    std::string fontTable = "{\\fonttbl";
    for (const auto& f : doc.fonts)
        if (!fontIds.count(f.family)) {
            int id = static_cast<int>(fontIds.size());
            fontIds[f.family] = id;
            fontTable +=
                "{\\f" + std::to_string(id) + "\\fnil\\fcharset0 " + rtfText(f.family) + ";}";
        }
    if (fontIds.empty()) fontTable += "{\\f0\\fnil DejaVu Sans;}";
    fontTable += "}";
    std::map<std::uint32_t, int> colorIds;
    std::string colorTable = "{\\colortbl;";
    auto colorId = [&](std::uint32_t argb) {
        argb &= 0xffffffu;
        auto it = colorIds.find(argb);
        if (it != colorIds.end()) return it->second;
        int id = static_cast<int>(colorIds.size()) + 1;
        colorIds[argb] = id;
        colorTable += "\\red" + std::to_string((argb >> 16) & 0xff) + "\\green" +
                      std::to_string((argb >> 8) & 0xff) + "\\blue" + std::to_string(argb & 0xff) +
                      ";";
        return id;
    };

    std::string body;
    body.reserve(1 << 20);
    // One table row: its cells with the backgrounds under them, of the height given (exact, or
    // at least that where a text wraps, so that no wrapped line is cut off).
    auto writeRow = [&](const std::vector<Cell>& cells, const std::vector<Background>& backs,
                        double height, long width) {
        // The edges of the backgrounds split the cells between texts, so that each background
        // ends where it ends.
        std::vector<long> edges;
        for (const Background& b : backs) edges.insert(edges.end(), {b.left, b.right});
        std::sort(edges.begin(), edges.end());
        std::vector<Cell> row;
        long edge = 0;
        auto fillTo = [&](long to) {
            for (long e : edges)
                if (e > edge && e < to) {
                    row.push_back(Cell{edge, e, nullptr});
                    edge = e;
                }
            if (to > edge) row.push_back(Cell{edge, to, nullptr});
            edge = std::max(edge, to);
        };
        bool wraps = false;
        for (const Cell& c : cells) {
            fillTo(c.left);
            row.push_back(c);
            edge = c.right;
            wraps = wraps || c.text->wrap;
        }
        if (!edges.empty()) fillTo(edges.back());
        if (row.empty()) fillTo(width);

        std::string defs = "\\trowd\\trgaph0\\trleft0\\trrh" + std::string(wraps ? "" : "-") +
                           std::to_string(std::max(1L, twips(height)));
        std::string texts;
        for (const Cell& c : row) {
            const PageItem* it = c.text;
            unsigned frame = it ? it->frame : 0;
            const bool ownFill = it && (it->fill >> 24) != 0;
            std::uint32_t fill = ownFill ? it->fill : 0;
            for (const Background& b : backs) {  // the last one lies on top
                const long middle = (c.left + c.right) / 2;
                if (middle < b.left || middle >= b.right) continue;
                if (!ownFill && (b.item->fill >> 24) != 0) fill = b.item->fill;
                if ((b.item->frame & FrameLeft) && c.left == b.left) frame |= FrameLeft;
                if ((b.item->frame & FrameRight) && c.right == b.right) frame |= FrameRight;
                if ((b.item->frame & FrameTop) && b.first) frame |= FrameTop;
                if ((b.item->frame & FrameBottom) && b.last) frame |= FrameBottom;
            }
            if (frame & FrameLeft) defs += "\\clbrdrl\\brdrs\\brdrw10";
            if (frame & FrameTop) defs += "\\clbrdrt\\brdrs\\brdrw10";
            if (frame & FrameRight) defs += "\\clbrdrr\\brdrs\\brdrw10";
            if (frame & FrameBottom) defs += "\\clbrdrb\\brdrs\\brdrw10";
            if ((fill >> 24) != 0) defs += "\\clcbpat" + std::to_string(colorId(fill));
            if (it && it->valign == VAlign::Center) defs += "\\clvertalc";
            if (it && it->valign == VAlign::Bottom) defs += "\\clvertalb";
            defs += "\\cellx" + std::to_string(c.right);
            if (!it) {
                texts += "\\pard\\intbl\\plain\\fs2\\cell\n";
                continue;
            }
            const FontStyle& f = doc.fonts[static_cast<size_t>(it->font)];
            std::string fmt = "\\pard\\intbl";
            fmt += it->align == HAlign::Center  ? "\\qc"
                   : it->align == HAlign::Right ? "\\qr"
                                                : "\\ql";
            fmt += "\\plain\\f" + std::to_string(fontIds[f.family]) + "\\fs" +
                   std::to_string(std::lround(f.size * 2));
            if (f.bold) fmt += "\\b";
            if (f.italic) fmt += "\\i";
            if (f.underline) fmt += "\\ul";
            if ((it->color & 0xffffffu) != 0) fmt += "\\cf" + std::to_string(colorId(it->color));
            texts += fmt + " " + rtfText(it->text) + "\\cell\n";
        }
        body += defs + "\n" + texts + "\\row\n";
    };

    for (size_t pi = 0; pi < doc.pages.size(); ++pi) {
        const Page& page = doc.pages[pi];
        const long width = twips(page.width - s.left - s.right);
        double y = s.top;
        for (const auto& band : page.bands) {
            std::vector<BandLine> lines = SplitIntoLines(band);
            std::vector<const PageItem*> backgrounds;
            for (const auto& it : band.items)
                if (isBackground(it)) backgrounds.push_back(&it);
            if (lines.empty()) {
                if (backgrounds.empty()) continue;
                lines.push_back(BandLine{band.top, band.top + band.height, {}});
            }
            // The gap above the band, as an empty row of that height; the gap above a page footer
            // leaves a little room, so that rounding in the word processor cannot push the
            // footer onto a page of its own.
            double gap = band.top - y - (band.type == BandType::PageFooter ? 1.5 : 0);
            if (gap > 0.2) writeRow({}, {}, gap, width);
            // Each line a row from its top to the next line's; the first from the band's top,
            // the last to the band's bottom.
            const double bandBottom = band.top + band.height;
            std::vector<std::pair<double, double>> spans;
            for (size_t li = 0; li < lines.size(); ++li) {
                const double top = li == 0 ? band.top : lines[li].top;
                double bottom = li + 1 < lines.size() ? lines[li + 1].top : bandBottom;
                if (bottom <= top + 0.1) bottom = std::max(lines[li].bottom, top + 0.1);
                spans.emplace_back(top, bottom);
            }
            // A background lies under the rows it covers the greater part of (or that hold the
            // greater part of it), so that one reaching a little into the line above stays out.
            auto under = [&](const PageItem* b, size_t li) {
                const auto [top, bottom] = spans[li];
                const double covered = std::min(b->y + b->h, bottom) - std::max(b->y, top);
                return covered > 0.5 * std::min(bottom - top, b->h);
            };
            y = band.top;
            for (size_t li = 0; li < lines.size(); ++li) {
                const BandLine& line = lines[li];
                const auto [top, bottom] = spans[li];
                std::vector<Background> backs;
                for (const PageItem* b : backgrounds) {
                    if (!under(b, li)) continue;
                    backs.push_back(Background{
                        b, std::max(0L, twips(b->x - s.left)), twips(b->x - s.left + b->w),
                        li == 0 || !under(b, li - 1), li + 1 == lines.size() || !under(b, li + 1)});
                }
                const std::vector<std::vector<Cell>> rows = textCells(line.texts, s.left);
                if (rows.empty()) writeRow({}, backs, bottom - top, width);
                for (size_t r = 0; r < rows.size(); ++r) {
                    double height = bottom - top;
                    if (r > 0) {  // a further row of texts that stand on top of others
                        height = 0.1;
                        for (const Cell& c : rows[r]) height = std::max(height, c.text->h);
                    }
                    writeRow(rows[r], backs, height, width);
                    y += height;
                }
                if (rows.empty()) y += bottom - top;
            }
        }
        if (pi + 1 < doc.pages.size()) body += "\\pard\\plain\\fs2\\page\n";
    }
    colorTable += "}";

    std::string r =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + fontTable + "\n" + colorTable + "\n";
    r += "\\paperw" + std::to_string(twips(s.width)) + "\\paperh" +
         std::to_string(twips(s.height)) + "\\margl" + std::to_string(twips(s.left)) + "\\margr" +
         std::to_string(twips(s.right)) + "\\margt" + std::to_string(twips(s.top)) + "\\margb" +
         std::to_string(twips(s.bottom)) + (s.width > s.height ? "\\landscape" : "") + "\n";
    r += body;
    r += "\\pard\\plain\\fs2\\par\n}\n";
    if (out.write(r.data(), static_cast<qint64>(r.size())) != static_cast<qint64>(r.size()))
        return "Die RTF-Datei kann nicht geschrieben werden.";
    return {};
}

}  // namespace report
