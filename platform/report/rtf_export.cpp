#include "rtf_export.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <map>

#include "Utf8.h"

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
    const long rowLeft = 0;
    for (size_t pi = 0; pi < doc.pages.size(); ++pi) {
        const Page& page = doc.pages[pi];
        double y = s.top;
        for (const auto& band : page.bands) {
            std::vector<const PageItem*> texts;
            for (const auto& it : band.items)
                if (it.kind == ReportObject::Kind::Text) texts.push_back(&it);
            if (texts.empty()) continue;
            // The gap above the band, as an empty row of that height; the gap above a page footer
            // leaves a little room, so that rounding in the word processor cannot push the
            // footer onto a page of its own.
            double gap = band.top - y - (band.type == BandType::PageFooter ? 1.5 : 0);
            if (gap > 0.2) {
                body += "\\trowd\\trgaph0\\trleft0\\trrh-" + std::to_string(twips(gap)) +
                        "\\cellx" + std::to_string(twips(page.width - s.left - s.right)) +
                        "\n\\pard\\intbl\\plain\\fs2\\cell\\row\n";
            }
            std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->x < b->x; });
            std::string defs = "\\trowd\\trgaph0\\trleft" + std::to_string(rowLeft) + "\\trrh-" +
                               std::to_string(std::max(1L, twips(band.height)));
            std::string cells;
            long edge = 0;  // right edge of the last cell, from the left margin
            for (const PageItem* it : texts) {
                long left = twips(it->x - s.left), right = twips(it->x - s.left + it->w);
                if (right <= edge) continue;  // overlapped by an earlier cell
                if (left > edge) {
                    defs += "\\cellx" + std::to_string(left);
                    cells += "\\pard\\intbl\\plain\\fs2\\cell\n";
                }
                if (it->frame & FrameLeft) defs += "\\clbrdrl\\brdrs\\brdrw10";
                if (it->frame & FrameTop) defs += "\\clbrdrt\\brdrs\\brdrw10";
                if (it->frame & FrameRight) defs += "\\clbrdrr\\brdrs\\brdrw10";
                if (it->frame & FrameBottom) defs += "\\clbrdrb\\brdrs\\brdrw10";
                if ((it->fill >> 24) != 0) defs += "\\clcbpat" + std::to_string(colorId(it->fill));
                if (it->valign == VAlign::Center) defs += "\\clvertalc";
                if (it->valign == VAlign::Bottom) defs += "\\clvertalb";
                defs += "\\cellx" + std::to_string(right);
                edge = right;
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
                if ((it->color & 0xffffffu) != 0)
                    fmt += "\\cf" + std::to_string(colorId(it->color));
                cells += fmt + " " + rtfText(it->text) + "\\cell\n";
            }
            body += defs + "\n" + cells + "\\row\n";
            y = band.top + band.height;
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
