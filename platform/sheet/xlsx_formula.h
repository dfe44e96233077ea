#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Formulas and cell ranges of a workbook as the engine keeps them in memory: the text with a
// mark where each cell reference stood, and the references apart from it. A reference names its
// row not by number but by the row's identity in its sheet, so that inserting or deleting rows
// moves every reference at once without touching the formulas; the number is looked up when a
// formula is written out or copied. Internal to the workbook engine.
namespace sheet::detail {

inline constexpr std::int64_t kMaxRow = 1048576;
inline constexpr int kMaxCol = 16384;

// A row as a reference sees it: a row of the sheet's row list (by identity), a row below the
// rows the sheet holds (by its number less the rows inserted or deleted since), or a row that
// was deleted ("#REF!").
struct RowRef {
    enum Kind : std::uint8_t { None, Id, Tail, Error };
    Kind kind = None;
    std::uint32_t id = 0;
    std::int32_t tail = 0;
};

// One end of a reference: column (0 for a whole-row reference) and row, each relative or
// absolute ("$").
struct RefPart {
    std::int32_t col = 0;
    bool colAbs = false;
    bool rowAbs = false;
    RowRef row;
};

// A cell, a cell range (a:b) or a row range of one sheet (index into the workbook's sheets).
struct Ref {
    std::int32_t sheet = -1;
    bool range = false;
    RefPart a, b;
    bool isError() const {
        return a.row.kind == RowRef::Error || (range && b.row.kind == RowRef::Error);
    }
};

// What the references need from the workbook: sheets by name, and row identities and numbers.
class RowSpace {
public:
    virtual ~RowSpace() = default;
    // Index of the worksheet of that name (compared without regard to case); -1 when none.
    virtual int sheetIndex(std::string_view name) const = 0;
    // The reference for row number (1-based) of the sheet as it stands now.
    virtual RowRef rowAt(int sheet, std::int64_t number) = 0;
    // The row number (1-based) the reference stands for now; 0 for a deleted row.
    virtual std::int64_t rowNumber(int sheet, const RowRef& row) = 0;
};

// Marks the place of a reference in a formula's text (a byte XML cannot carry).
inline constexpr char kRefMark = '\x01';

// A formula (or a range list item) as text with marks and its references. Copies share the
// text; each has its own references.
class Formula {
public:
    Formula() = default;
    // Splits formula text (without "=") into text and references. References without a sheet
    // name belong to ownSheet (-1: such references are kept as plain text); references to
    // unknown sheets, other workbooks, whole columns and names stay plain text.
    static Formula parse(std::string_view text, int ownSheet, RowSpace& space);

    // The formula text with every reference at its current place ("#REF!" for deleted rows).
    void render(RowSpace& space, std::string& out) const;
    std::string text(RowSpace& space) const {
        std::string s;
        render(space, s);
        return s;
    }
    // The formula as copied dRow rows down and dCol columns right: relative parts move, absolute
    // parts keep their cell.
    Formula translated(std::int64_t dRow, int dCol, RowSpace& space) const;

    std::vector<Ref>& refs() { return refs_; }
    const std::vector<Ref>& refs() const { return refs_; }
    bool empty() const { return !pattern_ || pattern_->empty(); }
    bool hasErrorRef() const;

private:
    std::shared_ptr<const std::string> pattern_;
    std::vector<Ref> refs_;
};

// "A", "Z", "AA", ... for column 1, 26, 27, ...
void appendColumnName(std::string& out, int col);
// "B5" / "$B$5" style text of a single cell (used for cell addresses and plain ranges).
std::string cellName(int row, int col);
// Row and column of a plain cell address such as "C12"; false for anything else.
bool parseCellName(std::string_view text, std::int64_t& row, int& col);

}  // namespace sheet::detail
