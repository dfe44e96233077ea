#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xlsx_formula.h"

// One worksheet of an open workbook in memory. The cell table is kept apart from the rest of the
// sheet's XML: rows in a list of row identities (position = row number - 1), cells per row in
// column order, formulas as parsed references. Everything else in the sheet's XML (columns,
// views, page set-up, conditional formats, ...) stays in the XML tree as read; the places in it
// that name rows are bound to parsed references and rewritten when the sheet is written back.
// Internal to the workbook engine; errors are texts.
namespace sheet::detail {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

enum class CellType : std::uint8_t { Blank, Number, Shared, Inline, Boolean, Error, FormulaText };

struct Cell {
    std::uint32_t col = 0;
    std::uint32_t style = 0;
    std::uint32_t formula = kNone;  // index into the sheet's formulas
    std::uint32_t extra = kNone;    // index into texts: further attributes, already escaped
    std::uint32_t str = kNone;      // shared-string index, or index into texts
    CellType type = CellType::Blank;
    bool hasStyle = false;
    double num = 0;
};

struct RowData {
    std::vector<Cell> cells;      // ascending columns
    std::uint32_t attrs = kNone;  // index into texts: the row's attributes, already escaped
    std::uint32_t style = kNone;  // the row's own format, which new cells in it take
};

struct CellFormula {
    enum Kind : std::uint8_t { Normal, Array, Raw };
    Kind kind = Normal;
    bool dead = false;  // the cell no longer holds it
    // Index into texts: further attributes of <f>, already escaped; for Raw the whole <f>
    // element as read (data tables).
    std::uint32_t text = kNone;
    std::uint32_t arrayRange = kNone;  // Array: index into arrayRanges, the range it fills
    Formula formula;
};

// A place in the kept XML that holds a formula or a list of ranges.
struct XmlBinding {
    enum Kind : std::uint8_t { Formula, RangeList, PageBreak };
    Kind kind = Formula;
    pugi::xml_node node;         // element whose text or attribute is bound
    const char* attr = nullptr;  // attribute name; nullptr: the element's text
    std::vector<sheet::detail::Formula> items;
    bool removed = false;
    bool removable = true;  // false: kept as it was when all its ranges are gone
};

class Worksheet {
public:
    Worksheet(int index, std::string name) : index_(index), name_(std::move(name)) {}

    // Phase one of reading: the XML tree and the cell table; formulas are kept as text until
    // every sheet knows its rows (they may name rows of other sheets).
    std::string load(std::string_view xml);
    // A table part of the sheet (phase one): its range moves with the sheet's rows.
    std::string loadTablePart(const std::string& partName, std::string_view xml);
    // Phase two: formulas, merged ranges and the bound places of the XML tree.
    void parseReferences(RowSpace& space);

    int index() const { return index_; }
    const std::string& name() const { return name_; }

    // --- rows -------------------------------------------------------------------------------
    std::int64_t rowCount() const { return static_cast<std::int64_t>(order_.size()); }
    std::uint32_t idAt(std::int64_t pos) const { return order_[static_cast<std::size_t>(pos)]; }
    RowRef rowAt(std::int64_t number);
    std::int64_t rowNumber(const RowRef& r);
    // Extends the row list to at least count rows (new, empty rows at the end).
    void growTo(std::int64_t count);
    // Inserts an empty row at position pos (0-based) and returns its identity.
    std::uint32_t insertRow(std::int64_t pos);
    // Removes count rows from position pos; their identities are marked deleted.
    void eraseRows(std::int64_t pos, std::int64_t count);
    bool isDeleted(std::uint32_t id) const { return posOf_[id] == kDeletedPos; }
    // Whether references to rows below the row list may exist (counted when made, recounted by
    // the workbook when it looks at them all).
    bool mayHaveTailRefs() const { return tailRefs_ > 0; }
    void setTailRefCount(std::size_t n) { tailRefs_ = n; }
    void renumberAll();

    RowData& row(std::uint32_t id) { return rows_[id]; }
    Cell* findCell(std::uint32_t id, int col);
    Cell& cellFor(std::uint32_t id, int col);

    // --- contents ---------------------------------------------------------------------------
    std::vector<CellFormula>& formulas() { return formulas_; }
    std::vector<std::string>& texts() { return texts_; }
    std::uint32_t addText(std::string text);
    std::vector<Ref>& merges() { return merges_; }
    std::vector<Ref>& arrayRanges() { return arrayRanges_; }
    std::vector<XmlBinding>& bindings() { return bindings_; }
    // Sheets that this sheet's formulas and ranges name.
    const std::set<int>& referencedSheets() const { return referencedSheets_; }

    // Copies the content of row srcId into row dstId (dRow rows further down).
    void copyRow(std::uint32_t srcId, std::uint32_t dstId, std::int64_t dRow, RowSpace& space);
    // Drops the formulas of a row's cells (the row is going away).
    void dropRowFormulas(std::uint32_t id);

    bool contentChanged = false;    // cells written, rows inserted or deleted
    bool structureChanged = false;  // rows inserted or deleted

    // The sheet's XML with the current cells and references; cached formula results are left
    // out, the workbook recalculates on opening.
    std::string serialize(RowSpace& space);
    // The sheet's table parts as they stand after serialize: part name and XML.
    std::vector<std::pair<std::string, std::string>> tableParts();

private:
    static constexpr std::uint32_t kDeletedPos = 0xFFFFFFFFu;

    void bindRangeList(pugi::xml_node node, const char* attr, RowSpace& space);
    void bindFormulaText(pugi::xml_node node, RowSpace& space);
    void writeRows(std::string& out, RowSpace& space);
    void updateXmlTree(RowSpace& space);

    int index_;
    std::string name_;
    pugi::xml_document doc_;
    pugi::xml_node sheetData_;

    std::vector<std::uint32_t> order_;  // position -> row identity
    std::vector<std::uint32_t> posOf_;  // row identity -> position (valid below validBelow_)
    std::vector<RowData> rows_;         // by row identity
    std::size_t validBelow_ = 0;
    std::int64_t netShift_ = 0;  // rows inserted less rows deleted, for Tail references
    std::size_t tailRefs_ = 0;

    std::vector<CellFormula> formulas_;
    std::vector<std::string> texts_;
    std::vector<Ref> merges_;
    std::vector<Ref> arrayRanges_;
    std::vector<XmlBinding> bindings_;
    std::set<int> referencedSheets_;
    // Merged ranges lying in one row, by row identity (for copying rows).
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> mergeIndex_;
    bool mergeIndexValid_ = false;

    // Formula texts read in phase one, parsed in phase two.
    struct PendingFormula {
        std::uint32_t rowId;
        std::uint32_t col;
        std::uint32_t formula;
        std::string text;
        std::string arrayRef;
        int sharedIndex = -1;  // shared formula group
        bool sharedMaster = false;
    };
    std::vector<PendingFormula> pending_;
    struct TablePart {
        std::string name;
        pugi::xml_document doc;
    };
    std::vector<std::unique_ptr<TablePart>> tables_;
    std::vector<std::string> pendingMerges_;
};

}  // namespace sheet::detail
