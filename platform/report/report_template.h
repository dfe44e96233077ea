#pragma once

#include <string>
#include <vector>

namespace report {

enum class BandType {
    ReportTitle,
    PageHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    PageFooter,
    Summary
};
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Frame sides of a text object.
enum FrameSide : unsigned { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8 };

struct FontStyle {
    std::string family = "DejaVu Sans";
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

// A text or a line inside a band. Positions and sizes are millimetres from the band's top left
// corner; a line runs from (left, top) to (left + width, top + height).
struct ReportObject {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
    std::string text;  // with [expressions]
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;
    bool stretch = false;    // grows with its wrapped text when the band stretches
    unsigned frame = 0;      // FrameSide bits
    double lineWidth = 0.2;  // millimetres, for frames and lines
    std::string color = "#000000";
    std::string fill;     // background colour; empty = none
    std::string format;   // number picture or date pattern for the values in the text
    std::string visible;  // condition; empty = always shown
    std::string boldIf;   // condition that makes the text bold
    std::string indent;   // millimetres to move the object to the right
};

struct ReportBand {
    BandType type = BandType::MasterData;
    std::string name;
    double height = 5;             // millimetres
    std::string dataset;           // master data: the dataset whose rows it prints
    std::string condition;         // group header: the value whose change starts a group
    std::string group;             // group footer: the name of its group header
    std::string visible;           // condition; a hidden band takes no space
    bool stretch = false;          // grows with its stretching objects
    bool startNewPage = false;     // group header: each group after the first on a new page
    // group header: printed again at the top of each page its group continues on
    bool reprintOnNewPage = false;
    bool printOnFirstPage = true;  // page header and footer
    std::vector<ReportObject> objects;
};

struct PageSetup {
    double width = 210, height = 297;  // millimetres
    double left = 10, top = 10, right = 10, bottom = 10;
};

// A report template in the engine's own XML format (README.md), kept in files named like the
// system's templates ("<name>.fr3"). Loading and saving return an empty text on success, else a
// German text that names the file and, for a file that is not a valid template, the line.
class ReportTemplate {
public:
    std::string name;
    PageSetup page;
    std::vector<ReportBand> bands;

    bool empty() const { return bands.empty(); }
    std::string loadFromFile(const std::string& path);
    std::string loadFromText(const std::string& xml);
    std::string saveToFile(const std::string& path) const;
    std::string toText() const;
};

const char* BandTypeName(BandType type);

}  // namespace report
