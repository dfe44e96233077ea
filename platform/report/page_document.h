#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Variant.h"
#include "report_template.h"

namespace report {

// One text or line placed on a page. Positions are millimetres from the page's top left corner.
struct PageItem {
    ReportObject::Kind kind = ReportObject::Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;    // the finished text
    vq::Variant value;   // the typed value when the text is one expression, for tables
    std::string format;  // the object's number or date format
    int font = 0;        // index into PageDocument::fonts
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;
    unsigned frame = 0;
    double lineWidth = 0.2;
    std::uint32_t color = 0xff000000;  // ARGB
    std::uint32_t fill = 0;            // ARGB; alpha 0 = no background
    double column = 0;                 // the object's left edge in the template, for table outputs
};

// One printed band instance: where it stands on its page and what it holds.
struct PageBand {
    BandType type = BandType::MasterData;
    double top = 0, height = 0;
    std::vector<PageItem> items;
    bool repeated = false;  // a group header printed again at the top of a following page
};

struct Page {
    double width = 210, height = 297;
    std::vector<PageBand> bands;
};

// The prepared report: what the preview shows and every writer writes. It holds no reference to
// the template or the data it was made from.
struct PageDocument {
    std::string title;
    PageSetup setup;
    std::vector<FontStyle> fonts;
    std::vector<Page> pages;

    int fontIndex(const FontStyle& f) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == f) return static_cast<int>(i);
        fonts.push_back(f);
        return static_cast<int>(fonts.size()) - 1;
    }
};

// Takes the pages of a preparation one by one, each complete: its page header and footer are
// in place and its page total is right. A writer that takes them so needs to hold one page at a
// time, however long the report.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Once, before the first page: the document without its pages (title, page setup, fonts)
    // and how many pages follow. A non-empty text stops the preparation with that error.
    virtual std::string begin(const PageDocument& frame, int pageCount) = 0;
    // Each page in order; the sink may take its content. A non-empty text stops the preparation.
    virtual std::string page(Page& page) = 0;
};

}  // namespace report
