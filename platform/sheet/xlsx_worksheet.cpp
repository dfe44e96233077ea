/*
 * Holds one worksheet in memory: rows live in rows_ under stable row ids, order_ gives their
 * current sequence and posOf_ caches each id's position, renumbered lazily from validBelow_. load
 * moves every row and cell out of the XML tree and leaves a comment mark in sheetData; formulas,
 * merges and bound XML places are parsed later in parseReferences, once the whole workbook is
 * loaded. Row edits (growTo, insertRow, eraseRows, copyRow) change order_ and the ids, never the
 * stored references, which name rows by id, or by a Tail number shifted by netShift_ for rows past
 * the end. serialize renumbers positions, rewrites the tree's dimension, merges and bound places,
 * and splices freshly written rows in at the mark.
 */
#include "xlsx_worksheet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "DateTime.h"
#include "xlsx_text.h"

namespace sheet::detail {

namespace {

// Comment text that load leaves in the emptied sheetData; serialize finds "<!--" + this + "-->" in
// the saved tree and writes the rows there.
constexpr const char* kRowsMark = "W260:ROWS";

// Element and attribute names without their namespace prefix.
const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), name) == 0;
}

pugi::xml_node child(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (isNamed(n, name)) return n;
    return {};
}

// The text of an inline or shared string item: its <t> or the <t> of its runs.
std::string stringItemText(pugi::xml_node item) {
    // Runs are joined in order; children other than <t> and <r> are ignored.
    std::string out;
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (isNamed(n, "t")) {
            out += n.child_value();
        } else if (isNamed(n, "r")) {
            pugi::xml_node t = child(n, "t");
            if (t) out += t.child_value();
        }
    }
    return decodeCellText(out);
}

// Accepts only a complete run of decimal digits: "", "12a", "-1" and "+1" fail, and so does a
// value too large for 64 bits.
bool parseUInt(const char* s, std::uint64_t& out) {
    const char* end = s + std::strlen(s);
    auto res = std::from_chars(s, end, out);
    return res.ec == std::errc() && res.ptr == end && res.ptr != s;
}

// Only spaces around the number are trimmed; from_chars takes no leading "+", while "0.5" and
// "1e3" read as usual.
bool parseDouble(const char* s, double& out) {
    while (*s == ' ') ++s;
    const char* end = s + std::strlen(s);
    while (end > s && end[-1] == ' ') --end;
    auto res = std::from_chars(s, end, out);
    return res.ec == std::errc() && res.ptr == end && res.ptr != s;
}

// ISO 8601 date-time of a "d" cell as a serial date.
bool parseIsoDate(const char* s, double& out) {
    // A date alone is enough (n >= 3) and missing time fields stay 0. Seconds are read as a real:
    // whole seconds go to the encoder and the fraction is added as part of a day, so 45.5 seconds
    // adds 0.5 / 86400.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    int n = std::sscanf(s, "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &sec);
    if (n < 3) return false;
    vq::TDateTime v = 0;
    int whole = static_cast<int>(sec);
    if (!vq::TryEncodeDateTime(vq::DateParts{y, mo, d, h, mi, whole, 0}, v)) return false;
    out = v + (sec - whole) / 86400.0;
    return true;
}

// Writes each attribute as ' name="value"', escaped, except those named in skip; the match is on
// the full name including any prefix. load stores the result as text so attributes it does not
// interpret are written back as read.
void appendAttributes(std::string& out, pugi::xml_node n, std::initializer_list<const char*> skip) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        bool skipped = false;
        for (const char* s : skip) skipped = skipped || std::strcmp(a.name(), s) == 0;
        if (skipped) continue;
        out.push_back(' ');
        out.append(a.name());
        out.append("=\"");
        appendXmlEscaped(out, a.value(), true);
        out.push_back('"');
    }
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Where a new child element goes in a worksheet: before the first sibling that the schema puts
// after it.
const char* const kWorksheetOrder[] = {"sheetPr",
                                       "dimension",
                                       "sheetViews",
                                       "sheetFormatPr",
                                       "cols",
                                       "sheetData",
                                       "sheetCalcPr",
                                       "sheetProtection",
                                       "protectedRanges",
                                       "scenarios",
                                       "autoFilter",
                                       "sortState",
                                       "dataConsolidate",
                                       "customSheetViews",
                                       "mergeCells",
                                       "phoneticPr",
                                       "conditionalFormatting",
                                       "dataValidations",
                                       "hyperlinks",
                                       "printOptions",
                                       "pageMargins",
                                       "pageSetup",
                                       "headerFooter",
                                       "rowBreaks",
                                       "colBreaks",
                                       "customProperties",
                                       "cellWatches",
                                       "ignoredErrors",
                                       "smartTags",
                                       "drawing",
                                       "legacyDrawing",
                                       "legacyDrawingHF",
                                       "drawingHF",
                                       "picture",
                                       "oleObjects",
                                       "controls",
                                       "webPublishItems",
                                       "tableParts",
                                       "extLst"};

// Position of a local name in kWorksheetOrder; names not in the list rank after every listed one.
int schemaRank(const char* name) {
    for (std::size_t i = 0; i < std::size(kWorksheetOrder); ++i)
        if (std::strcmp(kWorksheetOrder[i], localName(name)) == 0) return static_cast<int>(i);
    return static_cast<int>(std::size(kWorksheetOrder));
}

// Creates the element with the root's prefix, before the first element child that ranks higher,
// otherwise at the end. Example: adding mergeCells to a sheet that has sheetData and pageMargins
// puts it between the two.
pugi::xml_node insertInOrder(pugi::xml_node root, const char* name) {
    int rank = schemaRank(name);
    std::string prefixed = name;
    const char* rootName = root.name();
    if (const char* colon = std::strchr(rootName, ':'))
        prefixed = std::string(rootName, colon + 1) + name;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && schemaRank(n.name()) > rank)
            return root.insert_child_before(prefixed.c_str(), n);
    return root.append_child(prefixed.c_str());
}

// Writes any integer in decimal; also used for style and shared-string indexes.
void appendRowNumber(std::string& out, std::int64_t n) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

// Reduces a count attribute of a container by one, where it has one.
void decrementCount(pugi::xml_node container, const char* attr) {
    // A missing attribute or a count of 0 is left as it is.
    pugi::xml_attribute a = container.attribute(attr);
    if (a && a.as_int() > 0) a.set_value(a.as_int() - 1);
}

}  // namespace

// Moves every row and cell from sheetData into rows_, keeping the row, cell and formula attributes
// it does not interpret as texts; formulas are only collected in pending_ and merges as text, for
// parseReferences to resolve once all sheets are loaded.
std::string Worksheet::load(std::string_view xml) {
    pugi::xml_parse_result res = doc_.load_buffer(
        xml.data(), xml.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
        pugi::encoding_auto);
    if (!res) return std::string("XML-Fehler: ") + res.description();
    // pugixml accepts any detected encoding, but the sheet is saved in UTF-8, so a declared
    // encoding is changed to match.
    if (pugi::xml_node decl = doc_.first_child();
        decl.type() == pugi::node_declaration && decl.attribute("encoding"))
        decl.attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc_.document_element();
    if (!isNamed(root, "worksheet")) return "Das Blatt ist kein Tabellenblatt.";
    sheetData_ = child(root, "sheetData");
    // Every sheet holds its cells there; a sheet without it is no sheet a program opens.
    if (!sheetData_) return "Der Abschnitt \"sheetData\" mit den Zellen fehlt.";

    std::int64_t rowNo = 0;
    // A row without a valid r attribute follows the previous row, the first such row being row 1;
    // a later row with the same number adds its cells to the same RowData.
    for (pugi::xml_node rn = sheetData_.first_child(); rn; rn = rn.next_sibling()) {
        if (!isNamed(rn, "row")) continue;
        std::uint64_t r = 0;
        if (pugi::xml_attribute ra = rn.attribute("r"); ra && parseUInt(ra.value(), r))
            rowNo = static_cast<std::int64_t>(r);
        else
            ++rowNo;
        if (rowNo < 1 || rowNo > kMaxRow) return "Ungültige Zeilennummer im Blatt.";
        // Creating every row up to rowNo gives the skipped rows empty entries, so order_ is
        // indexed by position directly.
        growTo(rowNo);
        std::uint32_t id = order_[static_cast<std::size_t>(rowNo - 1)];
        RowData& row = rows_[id];
        std::string attrs;
        // spans is not kept, and r is written afresh by writeRows.
        appendAttributes(attrs, rn, {"r", "spans"});
        if (!attrs.empty()) row.attrs = addText(std::move(attrs));
        // The row style counts only when customFormat is set; cellFor gives it to cells created
        // later in that row.
        if (rn.attribute("customFormat").as_bool() && rn.attribute("s"))
            row.style = rn.attribute("s").as_uint();

        int colNo = 0;
        bool sorted = true;
        for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
            if (!isNamed(cn, "c")) continue;
            std::int64_t cr = 0;
            int cc = 0;
            // A cell without a valid r follows the previous cell of its row; the first such cell
            // is column 1.
            if (pugi::xml_attribute ref = cn.attribute("r");
                ref && parseCellName(ref.value(), cr, cc))
                colNo = cc;
            else
                ++colNo;
            if (colNo < 1 || colNo > kMaxCol) return "Ungültige Spalte im Blatt.";
            Cell cell;
            cell.col = static_cast<std::uint32_t>(colNo);
            if (pugi::xml_attribute s = cn.attribute("s")) {
                cell.style = s.as_uint();
                cell.hasStyle = true;
            }
            std::string extra;
            // Attributes other than r, s and t are kept verbatim in extra.
            appendAttributes(extra, cn, {"r", "s", "t"});
            if (!extra.empty()) cell.extra = addText(std::move(extra));

            std::string t = cn.attribute("t").value();
            pugi::xml_node v = child(cn, "v");
            const char* vt = v ? v.child_value() : "";
            // A cell whose type is not recognised or whose value does not parse keeps the defaults
            // of Cell.
            if (t == "s") {
                std::uint64_t idx = 0;
                if (v && parseUInt(vt, idx)) {
                    cell.type = CellType::Shared;
                    cell.str = static_cast<std::uint32_t>(idx);
                }
            } else if (t == "inlineStr") {
                if (pugi::xml_node is = child(cn, "is")) {
                    cell.type = CellType::Inline;
                    cell.str = addText(stringItemText(is));
                }
            } else if (t == "b") {
                if (v) {
                    cell.type = CellType::Boolean;
                    // Only "1" and "true" read as true; anything else is false.
                    cell.num = std::strcmp(vt, "1") == 0 || std::strcmp(vt, "true") == 0;
                }
            } else if (t == "e") {
                if (v) {
                    cell.type = CellType::Error;
                    cell.str = addText(vt);
                }
            } else if (t == "str") {
                if (v) {
                    cell.type = CellType::FormulaText;
                    // A str cell holds a formula's text result; its _xHHHH_ escapes are undone
                    // like those of shared strings.
                    cell.str = addText(decodeCellText(vt));
                }
            } else if (t == "d") {
                // A "d" cell becomes a Number holding the serial date.
                if (v && parseIsoDate(vt, cell.num)) cell.type = CellType::Number;
            } else if (v && parseDouble(vt, cell.num)) {
                cell.type = CellType::Number;
            }

            if (pugi::xml_node f = child(cn, "f")) {
                std::string ft = f.attribute("t").value();
                CellFormula cf;
                PendingFormula pf;
                pf.rowId = id;
                pf.col = cell.col;
                pf.text = f.child_value();
                // A data-table formula is kept as the whole printed <f> element and written back
                // unchanged with its value; it is never parsed, so it is not added to pending_.
                if (ft == "dataTable") {
                    cf.kind = CellFormula::Raw;
                    StringWriter w;
                    f.print(w, "", pugi::format_raw);
                    cf.text = addText(std::move(w.out));
                } else {
                    std::string attrs;
                    // t, ref and si are left out because writeRows writes the array type and range
                    // itself, and shared formulas are turned into formulas of their own.
                    appendAttributes(attrs, f, {"t", "ref", "si"});
                    if (!attrs.empty()) cf.text = addText(std::move(attrs));
                    if (ft == "array") {
                        cf.kind = CellFormula::Array;
                        pf.arrayRef = f.attribute("ref").value();
                    } else if (ft == "shared") {
                        // The master of a shared group is the member with formula text or a ref
                        // attribute; the others carry only si. A missing si gives -1, which
                        // parseReferences treats as not shared.
                        pf.sharedIndex = f.attribute("si").as_int(-1);
                        pf.sharedMaster = !pf.text.empty() || f.attribute("ref");
                    }
                }
                // formulas_ only grows, so this index stays valid for the cell.
                cell.formula = static_cast<std::uint32_t>(formulas_.size());
                formulas_.push_back(std::move(cf));
                if (formulas_.back().kind != CellFormula::Raw) {
                    pf.formula = cell.formula;
                    pending_.push_back(std::move(pf));
                }
            }
            // A cell out of column order or repeating a column triggers the sort below.
            if (!row.cells.empty() && row.cells.back().col >= cell.col) sorted = false;
            row.cells.push_back(cell);
        }
        // stable_sort keeps duplicate columns in document order; unique over reverse iterators
        // then keeps the last of each run and gathers the kept cells at the back, so erasing up to
        // last.base() drops the earlier duplicates. Example: columns 3, 1, 3 sort to 1, 3 (first),
        // 3 (second) and leave 1, 3 (second).
        if (!sorted) {
            std::stable_sort(row.cells.begin(), row.cells.end(),
                             [](const Cell& x, const Cell& y) { return x.col < y.col; });
            auto last = std::unique(row.cells.rbegin(), row.cells.rend(),
                                    [](const Cell& x, const Cell& y) { return x.col == y.col; });
            row.cells.erase(row.cells.begin(), last.base());
        }
    }
    while (sheetData_.first_child()) sheetData_.remove_child(sheetData_.first_child());
    // From here the tree holds no cells and rows_ is their only copy; the mark tells serialize
    // where to put them back.
    sheetData_.append_child(pugi::node_comment).set_value(kRowsMark);

    // Merge ranges stay text until parseReferences can resolve their rows.
    if (pugi::xml_node mc = child(root, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m; m = m.next_sibling())
            if (isNamed(m, "mergeCell")) pendingMerges_.push_back(m.attribute("ref").value());
    }
    return {};
}

// Parsed without parse_ws_pcdata_single, unlike sheets; only the ref attributes of the table and
// its autoFilter are rewritten later.
std::string Worksheet::loadTablePart(const std::string& partName, std::string_view xml) {
    auto t = std::make_unique<TablePart>();
    t->name = partName;
    pugi::xml_parse_result res = t->doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
    if (!res) return std::string("XML-Fehler in \"") + partName + "\": " + res.description();
    tables_.push_back(std::move(t));
    return {};
}

// Serializes every table part of this sheet, edited or not; save replaces them whenever it
// rewrites the sheet.
std::vector<std::pair<std::string, std::string>> Worksheet::tableParts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& t : tables_) {
        StringWriter w;
        t->doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        out.emplace_back(t->name, std::move(w.out));
    }
    return out;
}

// Needs every sheet of the workbook loaded, since a formula may name rows of another sheet through
// space.
void Worksheet::parseReferences(RowSpace& space) {
    // Shared formulas become formulas of their own: each cell's copy of the group's formula.
    struct Master {
        Formula formula;
        std::int64_t row = 0;
        int col = 0;
    };
    std::map<int, Master> masters;
    for (const PendingFormula& pf : pending_) {
        // The first master of each si defines the group. Each member is the master's formula
        // translated by its row and column distance, so a member two rows below moves the master's
        // relative references down two rows, and the master itself moves by 0.
        if (pf.sharedIndex < 0 || !pf.sharedMaster || masters.count(pf.sharedIndex)) continue;
        Master m;
        m.formula = Formula::parse(pf.text, index_, space);
        m.row = rowNumber(RowRef{RowRef::Id, pf.rowId, 0});
        m.col = static_cast<int>(pf.col);
        masters.emplace(pf.sharedIndex, std::move(m));
    }
    for (PendingFormula& pf : pending_) {
        CellFormula& cf = formulas_[pf.formula];
        if (pf.sharedIndex >= 0) {
            auto it = masters.find(pf.sharedIndex);
            // A member whose group has no master has no formula to copy and is marked dead, so it
            // is not written.
            if (it == masters.end()) {
                cf.dead = true;
                continue;
            }
            std::int64_t row = rowNumber(RowRef{RowRef::Id, pf.rowId, 0});
            cf.formula = it->second.formula.translated(
                row - it->second.row, static_cast<int>(pf.col) - it->second.col, space);
        } else {
            cf.formula = Formula::parse(pf.text, index_, space);
        }
        if (cf.kind == CellFormula::Array) {
            Formula range = Formula::parse(pf.arrayRef, index_, space);
            // An array range that does not parse to exactly one reference turns the cell into a
            // normal formula, which writeRows then writes without t="array".
            if (range.refs().size() == 1) {
                cf.arrayRange = static_cast<std::uint32_t>(arrayRanges_.size());
                arrayRanges_.push_back(range.refs()[0]);
            } else {
                cf.kind = CellFormula::Normal;
            }
        }
        // Sheets named by this sheet's formulas; save rewrites this sheet when any of them changed
        // structure.
        for (const Ref& r : cf.formula.refs()) referencedSheets_.insert(r.sheet);
    }
    pending_.clear();
    pending_.shrink_to_fit();

    for (const std::string& m : pendingMerges_) {
        Formula f = Formula::parse(m, index_, space);
        // Only single ranges are kept; an unparsable or one-cell mergeCell ref is dropped.
        if (f.refs().size() == 1 && f.refs()[0].range) merges_.push_back(f.refs()[0]);
    }
    pendingMerges_.clear();

    pugi::xml_node root = doc_.document_element();
    // Bound places are XML spots that name cells: their text is parsed now, and updateXmlTree
    // writes the moved text back into the same node.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (isNamed(n, "conditionalFormatting")) {
            bindRangeList(n, "sqref", space);
            for (pugi::xml_node rule = n.first_child(); rule; rule = rule.next_sibling())
                for (pugi::xml_node f = rule.first_child(); f; f = f.next_sibling())
                    if (isNamed(f, "formula")) bindFormulaText(f, space);
        } else if (isNamed(n, "dataValidations")) {
            for (pugi::xml_node dv = n.first_child(); dv; dv = dv.next_sibling()) {
                if (!isNamed(dv, "dataValidation")) continue;
                bindRangeList(dv, "sqref", space);
                for (pugi::xml_node f = dv.first_child(); f; f = f.next_sibling())
                    if (isNamed(f, "formula1") || isNamed(f, "formula2")) bindFormulaText(f, space);
            }
        } else if (isNamed(n, "hyperlinks")) {
            for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling())
                if (isNamed(h, "hyperlink")) bindRangeList(h, "ref", space);
        } else if (isNamed(n, "autoFilter")) {
            bindRangeList(n, "ref", space);
        } else if (isNamed(n, "rowBreaks")) {
            // A row break's id is a row number; it is bound as the cell "A<id>" so it moves like a
            // reference, and updateXmlTree strips the "A" again. Breaks with an id outside
            // 1..kMaxRow stay unbound.
            for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling()) {
                std::uint64_t id = 0;
                if (!isNamed(b, "brk") || !parseUInt(b.attribute("id").value(), id) || id < 1 ||
                    id > static_cast<std::uint64_t>(kMaxRow))
                    continue;
                XmlBinding bind;
                bind.kind = XmlBinding::PageBreak;
                bind.node = b;
                bind.attr = "id";
                bind.items.push_back(Formula::parse("A" + std::to_string(id), index_, space));
                bindings_.push_back(std::move(bind));
            }
        }
    }
    // A table's range and its filter range grow and move with the rows like the sheet's own.
    for (const auto& t : tables_) {
        pugi::xml_node table = t->doc.document_element();
        if (!isNamed(table, "table")) continue;
        bindRangeList(table, "ref", space);
        // bindRangeList always pushes exactly one binding, so back() is the one just made; a table
        // keeps its ref even when all its rows are gone.
        bindings_.back().removable = false;
        if (pugi::xml_node af = child(table, "autoFilter")) {
            bindRangeList(af, "ref", space);
            bindings_.back().removable = false;
        }
    }
    for (const XmlBinding& b : bindings_)
        for (const Formula& f : b.items)
            for (const Ref& r : f.refs()) referencedSheets_.insert(r.sheet);
    // The sheet counts as referencing itself, so a row edit here makes save rewrite it even
    // without content changes.
    referencedSheets_.insert(index_);
}

// Splits the attribute on single spaces and skips empty pieces, so "A1:B2  D4" gives two items,
// all held in one binding.
void Worksheet::bindRangeList(pugi::xml_node node, const char* attr, RowSpace& space) {
    XmlBinding b;
    b.kind = XmlBinding::RangeList;
    b.node = node;
    b.attr = attr;
    std::string_view text = node.attribute(attr).value();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t sp = text.find(' ', i);
        std::string_view item = text.substr(i, sp == std::string_view::npos ? sp : sp - i);
        if (!item.empty()) b.items.push_back(Formula::parse(item, index_, space));
        if (sp == std::string_view::npos) break;
        i = sp + 1;
    }
    bindings_.push_back(std::move(b));
}

// The node's text is one formula; updateXmlTree writes its new text back, or an empty text when
// there is none.
void Worksheet::bindFormulaText(pugi::xml_node node, RowSpace& space) {
    XmlBinding b;
    b.kind = XmlBinding::Formula;
    b.node = node;
    b.items.push_back(Formula::parse(node.child_value(), index_, space));
    bindings_.push_back(std::move(b));
}

// A number inside the list maps to that row's id; one past the end becomes a Tail number stored as
// number - netShift_, so later inserts and deletes move it. Example: with netShift_ 0, row 15 of a
// 10-row sheet is stored as 15; after one insertRow netShift_ is 1 and rowNumber gives 16. Each
// Tail handed out raises tailRefs_.
RowRef Worksheet::rowAt(std::int64_t number) {
    if (number < 1 || number > kMaxRow) return RowRef{RowRef::Error, 0, 0};
    if (number <= rowCount())
        return RowRef{RowRef::Id, order_[static_cast<std::size_t>(number - 1)], 0};
    ++tailRefs_;
    return RowRef{RowRef::Tail, 0, static_cast<std::int32_t>(number - netShift_)};
}

std::int64_t Worksheet::rowNumber(const RowRef& r) {
    switch (r.kind) {
        case RowRef::Id: {
            // posOf_ may be stale; comparing with order_ confirms it before it is used.
            std::uint32_t p = posOf_[r.id];
            if (p == kDeletedPos) return 0;
            if (p < order_.size() && order_[p] == r.id) return static_cast<std::int64_t>(p) + 1;
            // Rows moved since the positions were last taken: take them again from the first
            // position that may have moved. Inserts happen near the end of the filled rows, so
            // this is short.
            for (std::size_t i = validBelow_; i < order_.size(); ++i)
                posOf_[order_[i]] = static_cast<std::uint32_t>(i);
            validBelow_ = order_.size();
            return static_cast<std::int64_t>(posOf_[r.id]) + 1;
        }
        case RowRef::Tail:
            return r.tail + netShift_;
        // Error references give row 0, which callers treat as no row.
        default:
            return 0;
    }
}

// New rows get fresh ids appended to rows_, so ids are not reused. validBelow_ moves up only when
// no stale positions lie below; otherwise the stale range still has to be renumbered.
void Worksheet::growTo(std::int64_t count) {
    if (count <= rowCount()) return;
    bool allValid = validBelow_ == order_.size();
    auto n = static_cast<std::size_t>(count);
    order_.reserve(n);
    while (order_.size() < n) {
        auto id = static_cast<std::uint32_t>(rows_.size());
        rows_.emplace_back();
        posOf_.push_back(static_cast<std::uint32_t>(order_.size()));
        order_.push_back(id);
    }
    if (allValid) validBelow_ = order_.size();
}

// Inserts a fresh id at 0-based pos, moving the rows from pos on down by one. Positions below pos
// + 1 stay valid, and netShift_ grows so Tail rows move down as well.
std::uint32_t Worksheet::insertRow(std::int64_t pos) {
    auto p = static_cast<std::size_t>(pos);
    auto id = static_cast<std::uint32_t>(rows_.size());
    rows_.emplace_back();
    posOf_.push_back(static_cast<std::uint32_t>(p));
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(p), id);
    validBelow_ = std::min(validBelow_, p + 1);
    ++netShift_;
    return id;
}

// Removes count rows from pos, clipped at the end of the list: their formulas are marked dead,
// their data freed, and their ids marked deleted so Id references to them can be recognised.
// netShift_ falls by the number removed, and the merge index is rebuilt on the next copyRow.
void Worksheet::eraseRows(std::int64_t pos, std::int64_t count) {
    auto p = static_cast<std::size_t>(pos);
    auto end = std::min(order_.size(), p + static_cast<std::size_t>(count));
    for (std::size_t i = p; i < end; ++i) {
        std::uint32_t id = order_[i];
        dropRowFormulas(id);
        rows_[id] = RowData{};
        posOf_[id] = kDeletedPos;
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(p),
                 order_.begin() + static_cast<std::ptrdiff_t>(end));
    validBelow_ = std::min(validBelow_, p);
    netShift_ -= static_cast<std::int64_t>(end - p);
    mergeIndexValid_ = false;
}

// Brings every posOf_ entry up to date; serialize needs this before it numbers rows.
void Worksheet::renumberAll() {
    for (std::size_t i = validBelow_; i < order_.size(); ++i)
        posOf_[order_[i]] = static_cast<std::uint32_t>(i);
    validBelow_ = order_.size();
}

// Binary search: each row's cells stay sorted by column without duplicates, as load and cellFor
// keep them.
Cell* Worksheet::findCell(std::uint32_t id, int col) {
    auto& cells = rows_[id].cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<std::uint32_t>(col),
                               [](const Cell& c, std::uint32_t v) { return c.col < v; });
    return it != cells.end() && it->col == static_cast<std::uint32_t>(col) ? &*it : nullptr;
}

Cell& Worksheet::cellFor(std::uint32_t id, int col) {
    auto& cells = rows_[id].cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<std::uint32_t>(col),
                               [](const Cell& c, std::uint32_t v) { return c.col < v; });
    if (it != cells.end() && it->col == static_cast<std::uint32_t>(col)) return *it;
    Cell c;
    c.col = static_cast<std::uint32_t>(col);
    // A new cell takes the format of its row where the row has one, as in the spreadsheet.
    if (rows_[id].style != kNone) {
        c.style = rows_[id].style;
        c.hasStyle = true;
    }
    // Inserting at the lower bound keeps the column order.
    return *cells.insert(it, c);
}

// Texts are only appended, so indexes stay valid; a text no longer used is not removed.
std::uint32_t Worksheet::addText(std::string text) {
    texts_.push_back(std::move(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

void Worksheet::copyRow(std::uint32_t srcId, std::uint32_t dstId, std::int64_t dRow,
                        RowSpace& space) {
    // Works on a copy so the source row keeps its own formula indexes. Each live formula gets a
    // new entry translated by dRow rows and no columns, where dRow is the distance between the two
    // rows' current positions; dead formulas are not copied.
    RowData copy = rows_[srcId];
    for (Cell& c : copy.cells) {
        if (c.formula == kNone) continue;
        const CellFormula& src = formulas_[c.formula];
        if (src.dead) {
            c.formula = kNone;
            continue;
        }
        CellFormula cf;
        cf.kind = src.kind;
        cf.text = src.text;
        if (src.kind != CellFormula::Raw) cf.formula = src.formula.translated(dRow, 0, space);
        // The array range moves with the formula, as a fresh entry in arrayRanges_.
        if (src.kind == CellFormula::Array) {
            Formula range;
            range.refs().push_back(arrayRanges_[src.arrayRange]);
            cf.arrayRange = static_cast<std::uint32_t>(arrayRanges_.size());
            arrayRanges_.push_back(range.translated(dRow, 0, space).refs()[0]);
        }
        c.formula = static_cast<std::uint32_t>(formulas_.size());
        formulas_.push_back(std::move(cf));
    }
    rows_[dstId] = std::move(copy);

    // Merged cells lying wholly in the source row come along with it.
    if (!mergeIndexValid_) {
        mergeIndex_.clear();
        for (std::size_t i = 0; i < merges_.size(); ++i) {
            const Ref& m = merges_[i];
            if (m.a.row.kind == RowRef::Id && m.b.row.kind == RowRef::Id &&
                m.a.row.id == m.b.row.id)
                mergeIndex_[m.a.row.id].push_back(static_cast<std::uint32_t>(i));
        }
        mergeIndexValid_ = true;
    }
    auto it = mergeIndex_.find(srcId);
    if (it != mergeIndex_.end()) {
        // The list is copied before the loop, because the loop adds entries to mergeIndex_.
        std::vector<std::uint32_t> list = it->second;
        for (std::uint32_t i : list) {
            // Each copied merge keeps its columns and names the new row at both ends.
            Ref m = merges_[i];
            if (m.isError()) continue;
            m.a.row = RowRef{RowRef::Id, dstId, 0};
            m.b.row = m.a.row;
            merges_.push_back(m);
            mergeIndex_[dstId].push_back(static_cast<std::uint32_t>(merges_.size() - 1));
        }
    }
}

// Only marks the entries; they stay so the indexes cells hold into formulas_ remain valid.
void Worksheet::dropRowFormulas(std::uint32_t id) {
    for (const Cell& c : rows_[id].cells)
        if (c.formula != kNone) formulas_[c.formula].dead = true;
}

// Updates the parts of the tree that name rows from the current rows; positions must be renumbered
// first, as serialize does.
void Worksheet::updateXmlTree(RowSpace& space) {
    pugi::xml_node root = doc_.document_element();

    if (pugi::xml_node dim = child(root, "dimension")) {
        std::int64_t minRow = 0, maxRow = 0;
        std::uint32_t minCol = 0, maxCol = 0;
        // Cells of each row are sorted, so front and back give its column span, and rows holding
        // only blank cells still count. Example: cells in rows 3 to 7 spanning columns 2 to 4 give
        // "B3:D7"; a single cell gives its name alone, and a sheet without cells "A1".
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const RowData& r = rows_[order_[i]];
            if (r.cells.empty()) continue;
            auto n = static_cast<std::int64_t>(i) + 1;
            if (minRow == 0) minRow = n;
            maxRow = n;
            if (minCol == 0 || r.cells.front().col < minCol) minCol = r.cells.front().col;
            if (r.cells.back().col > maxCol) maxCol = r.cells.back().col;
        }
        std::string ref = "A1";
        if (minRow > 0) {
            ref = cellName(static_cast<int>(minRow), static_cast<int>(minCol));
            if (minRow != maxRow || minCol != maxCol)
                ref += ":" + cellName(static_cast<int>(maxRow), static_cast<int>(maxCol));
        }
        if (dim.attribute("ref"))
            dim.attribute("ref").set_value(ref.c_str());
        else
            dim.append_attribute("ref").set_value(ref.c_str());
    }

    // Merged ranges: those that lost rows shrink, those gone or down to one cell are dropped.
    pugi::xml_node mc = child(root, "mergeCells");
    std::vector<std::string> mergeTexts;
    // Ranges whose rows are gone (number 0), reversed, or down to one cell are dropped; the end
    // row is held to kMaxRow.
    for (const Ref& m : merges_) {
        if (m.isError()) continue;
        std::int64_t ra = rowNumber(m.a.row), rb = rowNumber(m.b.row);
        if (ra < 1 || rb < ra || (ra == rb && m.a.col == m.b.col)) continue;
        std::string t = cellName(static_cast<int>(ra), m.a.col) + ":" +
                        cellName(static_cast<int>(std::min(rb, kMaxRow)), m.b.col);
        mergeTexts.push_back(std::move(t));
    }
    // With no ranges left mergeCells is removed; otherwise its children are rebuilt under the
    // container's prefix and its count is set.
    if (mergeTexts.empty()) {
        if (mc) root.remove_child(mc);
    } else {
        if (!mc) mc = insertInOrder(root, "mergeCells");
        while (mc.first_child()) mc.remove_child(mc.first_child());
        std::string itemName =
            std::string(mc.name()).substr(0, std::strlen(mc.name()) - std::strlen("mergeCells")) +
            "mergeCell";
        for (const std::string& t : mergeTexts)
            mc.append_child(itemName.c_str()).append_attribute("ref").set_value(t.c_str());
        if (mc.attribute("count"))
            mc.attribute("count").set_value(mergeTexts.size());
        else
            mc.append_attribute("count").set_value(mergeTexts.size());
    }

    // Bound places; an element whose ranges are all gone goes with them (and an emptied
    // container after it).
    std::vector<pugi::xml_node> toRemove;
    for (XmlBinding& b : bindings_) {
        if (b.removed) continue;
        if (b.kind == XmlBinding::Formula) {
            // Formula bindings are rewritten in place from their parsed formula.
            std::string text = b.items.empty() ? std::string() : b.items[0].text(space);
            b.node.text().set(text.c_str());
            continue;
        }
        if (b.kind == XmlBinding::PageBreak) {
            std::string text = b.items[0].text(space);
            // A page break whose row is gone, or whose text is not "A" plus a number, is removed;
            // otherwise the number after "A" becomes the new id.
            if (b.items[0].hasErrorRef() || text.size() < 2 || text[0] != 'A') {
                toRemove.push_back(b.node);
            } else {
                b.node.attribute(b.attr).set_value(text.c_str() + 1);
            }
            continue;
        }
        std::string list;
        // Items with a deleted row, or whose text contains #REF!, are left out; a list left empty
        // removes its element unless removable is false, as for tables.
        for (const Formula& f : b.items) {
            if (f.hasErrorRef()) continue;
            std::string t = f.text(space);
            if (t.find("#REF!") != std::string::npos) continue;
            if (!list.empty()) list.push_back(' ');
            list += t;
        }
        if (list.empty()) {
            if (b.removable) toRemove.push_back(b.node);
        } else
            b.node.attribute(b.attr).set_value(list.c_str());
    }
    // Bindings inside a removed element are marked removed so they are neither written nor moved
    // again. For each removed child, count on dataValidations and rowBreaks, and manualBreakCount
    // on rowBreaks, drop by one, and an emptied dataValidations, hyperlinks or rowBreaks element
    // is removed too.
    for (pugi::xml_node n : toRemove) {
        for (XmlBinding& b : bindings_) {
            if (b.removed) continue;
            for (pugi::xml_node p = b.node; p; p = p.parent())
                if (p == n) {
                    b.removed = true;
                    break;
                }
        }
        pugi::xml_node parent = n.parent();
        parent.remove_child(n);
        if (isNamed(parent, "dataValidations") || isNamed(parent, "rowBreaks")) {
            decrementCount(parent, "count");
            if (isNamed(parent, "rowBreaks")) decrementCount(parent, "manualBreakCount");
        }
        bool emptied = true;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) emptied = false;
        if (emptied && (isNamed(parent, "dataValidations") || isNamed(parent, "hyperlinks") ||
                        isNamed(parent, "rowBreaks")))
            parent.parent().remove_child(parent);
    }
}

// Writes rows in their current order with fresh row and cell names taken from positions, so posOf_
// must be renumbered first.
void Worksheet::writeRows(std::string& out, RowSpace& space) {
    // The cell table's elements carry the prefix the sheet gives its own elements (none, as a
    // rule; "x:" from some writers).
    std::string pre;
    if (const char* colon = std::strchr(sheetData_.name(), ':'))
        pre.assign(sheetData_.name(), colon + 1);
    const std::string rowOpen = "<" + pre + "row r=\"", rowClose = "</" + pre + "row>";
    const std::string cOpen = "<" + pre + "c r=\"", cClose = "</" + pre + "c>";
    const std::string fOpen = "<" + pre + "f", fClose = "</" + pre + "f>";
    const std::string vOpen = "<" + pre + "v>", vClose = "</" + pre + "v>";
    const std::string isOpen = "<" + pre + "is><" + pre + "t>";
    const std::string isOpenKeep = "<" + pre + "is><" + pre + "t xml:space=\"preserve\">";
    const std::string isClose = "</" + pre + "t></" + pre + "is>";

    std::string formulaText;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const RowData& r = rows_[order_[i]];
        // Rows with no cells and no kept attributes are left out; a row with attributes only is
        // written empty.
        if (r.cells.empty() && r.attrs == kNone) continue;
        auto rowNo = static_cast<std::int64_t>(i) + 1;
        out.append(rowOpen);
        appendRowNumber(out, rowNo);
        out.push_back('"');
        // Kept attribute texts start with a space, as appendAttributes writes them.
        if (r.attrs != kNone) out.append(texts_[r.attrs]);
        if (r.cells.empty()) {
            out.append("/>");
            continue;
        }
        out.push_back('>');
        for (const Cell& c : r.cells) {
            const CellFormula* cf =
                c.formula != kNone && !formulas_[c.formula].dead ? &formulas_[c.formula] : nullptr;
            // A cell with no live formula, no value, no style and no extra attributes is left out.
            if (!cf && c.type == CellType::Blank && !c.hasStyle && c.extra == kNone) continue;
            out.append(cOpen);
            appendColumnName(out, static_cast<int>(c.col));
            appendRowNumber(out, rowNo);
            out.push_back('"');
            // Style 0 is the default and is omitted.
            if (c.hasStyle && c.style != 0) {
                out.append(" s=\"");
                appendRowNumber(out, c.style);
                out.push_back('"');
            }
            // Only cells without a live formula, or with a raw data-table formula, get a t
            // attribute and a value; other formula cells are written with <f> only.
            const bool raw = cf && cf->kind == CellFormula::Raw;
            if (!cf || raw) {
                // Formula cells are written without their result (recalculated on opening),
                // except data tables, which keep formula and value as read.
                switch (c.type) {
                    case CellType::Shared:
                        out.append(" t=\"s\"");
                        break;
                    case CellType::Inline:
                        out.append(" t=\"inlineStr\"");
                        break;
                    case CellType::FormulaText:
                        // A text result whose formula is gone is written as inline text, so the
                        // last result stays as a plain value.
                        out.append(raw ? " t=\"str\"" : " t=\"inlineStr\"");
                        break;
                    case CellType::Boolean:
                        out.append(" t=\"b\"");
                        break;
                    case CellType::Error:
                        out.append(" t=\"e\"");
                        break;
                    default:
                        break;
                }
            }
            if (c.extra != kNone) out.append(texts_[c.extra]);
            if (!cf && c.type == CellType::Blank) {
                out.append("/>");
                continue;
            }
            out.push_back('>');
            if (raw) {
                // A raw formula is the stored <f> element, written verbatim.
                out.append(texts_[cf->text]);
            } else if (cf) {
                out.append(fOpen);
                if (cf->kind == CellFormula::Array) {
                    const Ref& ar = arrayRanges_[cf->arrayRange];
                    std::int64_t ra = rowNumber(ar.a.row);
                    std::int64_t rb = ar.range ? rowNumber(ar.b.row) : ra;
                    std::string ref;
                    // An array range whose rows are gone falls back to the formula's own cell.
                    if (ra > 0 && rb >= ra) {
                        ref = cellName(static_cast<int>(ra), ar.a.col);
                        if (ar.range) ref += ":" + cellName(static_cast<int>(rb), ar.b.col);
                    } else {
                        ref = cellName(static_cast<int>(rowNo), static_cast<int>(c.col));
                    }
                    out.append(" t=\"array\" ref=\"");
                    out.append(ref);
                    out.push_back('"');
                }
                if (cf->text != kNone) out.append(texts_[cf->text]);
                out.push_back('>');
                formulaText.clear();
                // render writes the formula text for the current rows; it is escaped here for
                // element content.
                cf->formula.render(space, formulaText);
                appendXmlEscaped(out, formulaText, false);
                out.append(fClose);
            }
            if (!cf || raw) {
                switch (c.type) {
                    case CellType::Number:
                    case CellType::Boolean:
                        out.append(vOpen);
                        if (c.type == CellType::Boolean)
                            out.push_back(c.num != 0 ? '1' : '0');
                        else
                            appendShortestNumber(out, c.num);
                        out.append(vClose);
                        break;
                    case CellType::Shared:
                        out.append(vOpen);
                        appendRowNumber(out, c.str);
                        out.append(vClose);
                        break;
                    case CellType::Error:
                        out.append(vOpen);
                        appendXmlEscaped(out, texts_[c.str], false);
                        out.append(vClose);
                        break;
                    case CellType::FormulaText:
                        if (raw) {
                            out.append(vOpen);
                            appendXmlEscaped(out, encodeCellText(texts_[c.str]), false);
                            out.append(vClose);
                            break;
                        }
                        [[fallthrough]];
                    case CellType::Inline: {
                        const std::string& t = texts_[c.str];
                        // xml:space="preserve" is added when leading or trailing spaces or tabs,
                        // or line breaks, must survive the reader.
                        bool keepSpace = !t.empty() && (t.front() == ' ' || t.back() == ' ' ||
                                                        t.front() == '\t' || t.back() == '\t' ||
                                                        t.find('\n') != std::string::npos);
                        out.append(keepSpace ? isOpenKeep : isOpen);
                        appendXmlEscaped(out, encodeCellText(t), false);
                        out.append(isClose);
                        break;
                    }
                    default:
                        break;
                }
            }
            out.append(cClose);
        }
        out.append(rowClose);
    }
}

std::string Worksheet::serialize(RowSpace& space) {
    // updateXmlTree and writeRows take row numbers from posOf_, so positions are renumbered first.
    renumberAll();
    updateXmlTree(space);
    StringWriter w;
    doc_.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string mark = std::string("<!--") + kRowsMark + "-->";
    std::size_t at = w.out.find(mark);
    // Without the mark the tree is returned as it is, with no rows spliced in.
    if (at == std::string::npos) return w.out;
    std::string out;
    std::size_t estimate = w.out.size();
    // A rough size of 24 bytes per row and 56 per cell, plus an eighth, so the output rarely has
    // to grow while the rows are written.
    for (std::uint32_t id : order_) estimate += 24 + rows_[id].cells.size() * 56;
    out.reserve(estimate + estimate / 8);
    out.append(w.out, 0, at);
    writeRows(out, space);
    out.append(w.out, at + mark.size(), std::string::npos);
    return out;
}

}  // namespace sheet::detail
