/*
 * Opens a .xlsx/.xlsm package into memory, lets the caller edit cells and rows of the active
 * sheet, and saves it by replacing only the parts that changed. Impl follows the package
 * relationships to the workbook part, its shared strings, calculation chain, sheets and their
 * tables, and loads each cell sheet into a Worksheet. Formulas and defined names are parsed only
 * after every sheet is loaded, because a reference may name any sheet. Impl is also the RowSpace
 * through which formulas turn sheet names and row numbers into row handles. Row edits reach every
 * stored reference through forEachRef; save rewrites dirty sheets, touched defined names, calcPr
 * and the calculation-chain entries, and the public methods turn every exception into a German
 * error text.
 */
#include "xlsx_workbook.h"

#include <pugixml.hpp>

#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "Utf8.h"
#include "xlsx_formula.h"
#include "xlsx_package.h"
#include "xlsx_text.h"
#include "xlsx_worksheet.h"

namespace sheet {

using namespace detail;

namespace {

// Longest text setCellValue writes, counted by vq::utf8::length; a longer text is cut to this
// length before it is stored.
constexpr std::size_t kMaxCellChars = 32767;

// Strips a namespace prefix so that "x:sheet" and "sheet" compare the same; a name without a colon
// is returned unchanged.
const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Only element nodes match, so comments or text nodes never count as a named child.
bool isNamed(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), name) == 0;
}

// Gives the first matching child element, or an empty node; pugixml's lookups on an empty node
// return empty nodes again, so chained calls such as child(child(wb, "sheets"), "sheet") need no
// checks in between.
pugi::xml_node child(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (isNamed(n, name)) return n;
    return {};
}

// Relationship types are matched by their ending, so any namespace URI that ends in "/worksheet"
// or "/sharedStrings" counts.
bool endsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Writes the tree in UTF-8 with format_raw, so no indentation is added and text nodes come back
// exactly as they were read.
std::string toXml(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

// Replaces doc's content and returns an empty string on success or a German error text.
// parse_ws_pcdata_single keeps a whitespace-only text that is an element's only child, such as the
// space in <t> </t>; parse_declaration keeps the declaration so it is written back.
std::string loadXml(pugi::xml_document& doc, const std::string& text) {
    pugi::xml_parse_result r = doc.load_buffer(
        text.data(), text.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
        pugi::encoding_auto);
    if (!r) return std::string("XML-Fehler: ") + r.description();
    // Input may come in any encoding pugixml detects, but toXml always writes UTF-8, so a declared
    // encoding is changed to match.
    if (pugi::xml_node decl = doc.first_child();
        decl.type() == pugi::node_declaration && decl.attribute("encoding"))
        decl.attribute("encoding").set_value("UTF-8");
    return {};
}

// A relationship whose target has already been resolved to a part name inside the package.
struct Relationship {
    std::string id, type, part;
};

// Internal relationships of a .rels document in document order; TargetMode="External" entries name
// no part and are skipped. sourcePart is the part the targets are relative to, empty for the
// package root.
std::vector<Relationship> readRelationships(const pugi::xml_document& doc,
                                            const std::string& sourcePart) {
    std::vector<Relationship> out;
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        if (!isNamed(n, "Relationship")) continue;
        if (std::strcmp(n.attribute("TargetMode").value(), "External") == 0) continue;
        out.push_back({n.attribute("Id").value(), n.attribute("Type").value(),
                       resolvePartName(sourcePart, n.attribute("Target").value())});
    }
    return out;
}

// The relationship id attribute of a <sheet> element ("r:id" under any prefix).
std::string relationshipIdOf(pugi::xml_node sheet) {
    // Takes the first prefixed attribute whose local name is "id", whatever prefix the file binds
    // to the relationships namespace; an unprefixed "id" is not taken.
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        const char* colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0) return a.value();
    }
    return {};
}

// "dir/_rels/name.rels" for the part "dir/name".
std::string relationshipsPartOf(const std::string& part) {
    // A part without a slash lies at the package root, so "workbook.xml" gives
    // "_rels/workbook.xml.rels".
    std::size_t slash = part.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + name + ".rels";
}

std::string internalError(const char* what) {
    return std::string("Interner Fehler der Arbeitsmappe: ") + what;
}

}  // namespace

// Holds the open workbook and serves as the RowSpace for formulas. Sheet indexes here are 0-based
// positions in sheets, while the public interface and active count from 1.
class XlsxWorkbook::Impl : public RowSpace {
public:
    struct SheetInfo {
        std::string name;
        std::string part;
        std::unique_ptr<Worksheet> ws;  // nullptr for chart and other non-cell sheets
    };
    // A defined name keeps its XML node so save can write the updated formula text back in place.
    struct DefinedName {
        pugi::xml_node node;
        Formula formula;
    };

    std::string fileName;
    // The whole original file; save passes it to Package::write as the source of every part it
    // does not replace.
    std::string bytes;
    Package pkg;
    // Part names as pkg.find returns them; calcChainPart stays empty when the workbook has no
    // calculation chain.
    std::string workbookPart, calcChainPart;
    pugi::xml_document workbookDoc;
    std::vector<DefinedName> names;
    std::vector<SheetInfo> sheets;
    // Decoded shared strings in table order; a Shared cell's str is an index into this list.
    std::vector<std::string> sharedStrings;
    // 1-based number of the active sheet; 0 only after reset.
    int active = 0;
    // Set only at the end of a successful open.
    bool isOpen = false;

    // --- RowSpace ---------------------------------------------------------------------------
    int sheetIndex(std::string_view name) const override {
        // Linear, case-insensitive search over cell sheets only, so a chart sheet cannot be named
        // by a reference. Returns the 0-based index, or -1.
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].ws && vq::utf8::equalsNoCase(sheets[i].name, name))
                return static_cast<int>(i);
        return -1;
    }
    // Precondition: sheet is the index of a cell sheet, as sheetIndex returns it.
    RowRef rowAt(int sheet, std::int64_t number) override {
        return sheets[static_cast<std::size_t>(sheet)].ws->rowAt(number);
    }
    std::int64_t rowNumber(int sheet, const RowRef& row) override {
        return sheets[static_cast<std::size_t>(sheet)].ws->rowNumber(row);
    }

    // Returns to the closed state; bytes is also shrunk because it can hold a whole file.
    void reset() {
        pkg.close();
        names.clear();
        sheets.clear();
        sharedStrings.clear();
        workbookDoc.reset();
        bytes.clear();
        bytes.shrink_to_fit();
        fileName.clear();
        workbookPart.clear();
        calcChainPart.clear();
        active = 0;
        isOpen = false;
    }

    std::string open(const std::string& file);
    std::string save(const std::string& file);

    // Null when nothing is open, when active is out of range, or when the active sheet is a chart
    // or other non-cell sheet.
    Worksheet* activeWorksheet() const {
        if (!isOpen || active < 1 || active > static_cast<int>(sheets.size())) return nullptr;
        return sheets[static_cast<std::size_t>(active - 1)].ws.get();
    }

    template <class Fn>
    void forEachRef(Fn&& fn) {
        for (SheetInfo& s : sheets) {
            if (!s.ws) continue;
            for (CellFormula& cf : s.ws->formulas()) {
                if (cf.dead) continue;
                for (Ref& r : cf.formula.refs()) fn(r);
            }
            for (Ref& r : s.ws->arrayRanges()) fn(r);
            for (Ref& m : s.ws->merges()) fn(m);
            for (XmlBinding& b : s.ws->bindings())
                if (!b.removed)
                    for (Formula& f : b.items)
                        for (Ref& r : f.refs()) fn(r);
        }
        for (DefinedName& n : names)
            for (Ref& r : n.formula.refs()) fn(r);
    }

    // Extends a sheet's row list; references to rows below the old end now name those rows.
    void materialize(int sheet, std::int64_t count) {
        // Example: with 10 rows, a formula naming row 12 holds a Tail reference;
        // materialize(sheet, 12) grows the list to 12 and the fix below turns that reference into
        // the id of the new row 12. References still past the new end stay Tail and are counted.
        Worksheet& ws = *sheets[static_cast<std::size_t>(sheet)].ws;
        if (count <= ws.rowCount()) return;
        ws.growTo(count);
        // When the worksheet reports no outstanding Tail references, the walk over all references
        // is skipped.
        if (!ws.mayHaveTailRefs()) return;
        std::size_t remaining = 0;
        auto fix = [&](RefPart& p) {
            if (p.row.kind != RowRef::Tail) return;
            std::int64_t n = ws.rowNumber(p.row);
            if (n <= ws.rowCount())
                p.row = ws.rowAt(n);
            else
                ++remaining;
        };
        forEachRef([&](Ref& r) {
            if (r.sheet != sheet) return;
            fix(r.a);
            if (r.range) fix(r.b);
        });
        ws.setTailRefCount(remaining);
    }

    std::string insertRowCopy(int sourceRow, int destRow);
    std::string deleteRows(int firstRow, int count);
};

// Loads in this order: root .rels to find the workbook part, the workbook's .rels, the workbook
// XML, shared strings, the sheet list, each cell sheet with its tables, and finally all formulas
// and defined names. Any failure returns at once, and the public open then resets, so a
// half-loaded workbook is not left open.
std::string XlsxWorkbook::Impl::open(const std::string& file) {
    reset();
    // A missing file and a directory both give the "not found" text.
    struct stat st {};
    if (file.empty() || stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return "Die Datei \"" + file + "\" wurde nicht gefunden.";
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) return "Die Datei \"" + file + "\" kann nicht gelesen werden.";
        // Reads the whole file; in.bad() below catches a read that fails partway.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return "Die Datei \"" + file + "\" kann nicht gelesen werden.";
    }
    // A file starting with these four bytes is rejected with the .xls message before any package
    // parsing.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0", 4) == 0)
        return "Die Datei \"" + file +
               "\" ist eine Arbeitsmappe im binären Format (.xls); als Vorlage werden nur .xlsx- "
               "und .xlsm-Arbeitsmappen gelesen.";
    // Anything shorter than four bytes or not starting with "PK" is not treated as a package at
    // all.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "PK", 2) != 0)
        return "Die Datei \"" + file + "\" ist keine Arbeitsmappe (.xlsx/.xlsm).";
    const std::string broken = "Die Arbeitsmappe \"" + file + "\" ist beschädigt: ";
    if (std::string err = pkg.open(bytes); !err.empty()) return broken + err;
    // Without it no spreadsheet program opens the saved workbook.
    if (pkg.find("[Content_Types].xml").empty())
        return broken + "Der Teil \"[Content_Types].xml\" (die Inhaltstypen) fehlt.";

    std::string text;
    pugi::xml_document doc;
    if (std::string err = pkg.read("_rels/.rels", text); !err.empty()) return broken + err;
    if (std::string err = loadXml(doc, text); !err.empty()) return broken + err;
    // When several relationships carry the officeDocument type, the last one wins.
    for (const Relationship& r : readRelationships(doc, ""))
        if (endsWith(r.type, "/officeDocument")) workbookPart = r.part;
    if (workbookPart.empty()) return broken + "Die Arbeitsmappe selbst fehlt.";
    // Later reads use the name find returns; an empty result is treated as a missing part.
    workbookPart = pkg.find(workbookPart);
    if (workbookPart.empty()) return broken + "Die Arbeitsmappe selbst fehlt.";

    std::string relsPart = relationshipsPartOf(workbookPart);
    std::vector<Relationship> rels;
    // A workbook without its own .rels leaves rels empty, and then every sheet fails the
    // relationship lookup below.
    if (!pkg.find(relsPart).empty()) {
        if (std::string err = pkg.read(relsPart, text); !err.empty()) return broken + err;
        if (std::string err = loadXml(doc, text); !err.empty()) return broken + err;
        rels = readRelationships(doc, workbookPart);
    }
    if (std::string err = pkg.read(workbookPart, text); !err.empty()) return broken + err;
    if (std::string err = loadXml(workbookDoc, text); !err.empty()) return broken + err;
    pugi::xml_node wb = workbookDoc.document_element();

    for (const Relationship& r : rels) {
        if (endsWith(r.type, "/sharedStrings")) {
            if (std::string err = pkg.read(r.part, text); !err.empty()) return broken + err;
            pugi::xml_document sst;
            if (std::string err = loadXml(sst, text); !err.empty()) return broken + err;
            // Every <si> adds one entry, even an empty one, so indexes stay aligned with the
            // numbers in Shared cells; rich-text runs are joined from their <t> children before
            // the _xHHHH_ escapes are decoded.
            for (pugi::xml_node si = sst.document_element().first_child(); si;
                 si = si.next_sibling()) {
                if (!isNamed(si, "si")) continue;
                std::string s;
                for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
                    if (isNamed(n, "t")) {
                        s += n.child_value();
                    } else if (isNamed(n, "r")) {
                        if (pugi::xml_node t = child(n, "t")) s += t.child_value();
                    }
                }
                sharedStrings.push_back(decodeCellText(s));
            }
        } else if (endsWith(r.type, "/calcChain")) {
            calcChainPart = pkg.find(r.part);
        }
    }

    // Starts at the first <sheet> and skips any other nodes between siblings.
    for (pugi::xml_node s = child(child(wb, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!isNamed(s, "sheet")) continue;
        SheetInfo info;
        info.name = s.attribute("name").value();
        std::string rid = relationshipIdOf(s);
        const Relationship* rel = nullptr;
        // The last relationship with a matching id wins.
        for (const Relationship& r : rels)
            if (r.id == rid) rel = &r;
        // A sheet whose part is gone would be saved as a workbook no program opens.
        if (!rel)
            return broken + "Zum Blatt \"" + info.name + "\" fehlt der Verweis auf seinen Teil.";
        info.part = pkg.find(rel->part);
        if (info.part.empty())
            return broken + "Der Teil \"" + rel->part + "\" des Blatts \"" + info.name +
                   "\" fehlt.";
        // Only worksheet parts get a Worksheet; other sheets stay as entries with a null ws so
        // sheet numbers and activeTab keep matching the file. The Worksheet's index is its
        // position in sheets, the value sheetIndex returns for it.
        if (endsWith(rel->type, "/worksheet"))
            info.ws = std::make_unique<Worksheet>(static_cast<int>(sheets.size()), info.name);
        sheets.push_back(std::move(info));
    }
    if (sheets.empty()) return broken + "Die Arbeitsmappe hat keine Blätter.";
    for (SheetInfo& s : sheets) {
        if (!s.ws) continue;
        if (std::string err = pkg.read(s.part, text); !err.empty()) return broken + err;
        if (std::string err = s.ws->load(text); !err.empty())
            return broken + "Blatt \"" + s.name + "\": " + err;
        // Tables hang off each sheet's own .rels; a table relationship whose part is missing is
        // skipped instead of failing the open.
        std::string sheetRels = pkg.find(relationshipsPartOf(s.part));
        if (sheetRels.empty()) continue;
        if (std::string err = pkg.read(sheetRels, text); !err.empty()) return broken + err;
        if (std::string err = loadXml(doc, text); !err.empty()) return broken + err;
        for (const Relationship& r : readRelationships(doc, s.part)) {
            if (!endsWith(r.type, "/table")) continue;
            std::string tablePart = pkg.find(r.part);
            if (tablePart.empty()) continue;
            if (std::string err = pkg.read(tablePart, text); !err.empty()) return broken + err;
            if (std::string err = s.ws->loadTablePart(tablePart, text); !err.empty())
                return broken + err;
        }
    }
    // Runs only after every sheet is loaded, because a reference to another sheet resolves its
    // rows through that sheet's Worksheet via this RowSpace.
    for (SheetInfo& s : sheets)
        if (s.ws) s.ws->parseReferences(*this);
    if (pugi::xml_node dn = child(wb, "definedNames")) {
        for (pugi::xml_node n = dn.first_child(); n; n = n.next_sibling()) {
            if (!isNamed(n, "definedName")) continue;
            names.push_back({n, Formula::parse(n.child_value(), -1, *this)});
        }
    }

    active = 1;
    if (pugi::xml_node view = child(child(wb, "bookViews"), "workbookView")) {
        // activeTab counts from 0 in the file; a missing attribute gives sheet 1, and an
        // out-of-range value leaves sheet 1 active.
        int tab = view.attribute("activeTab").as_int(0) + 1;
        if (tab >= 1 && tab <= static_cast<int>(sheets.size())) active = tab;
    }
    fileName = file;
    isOpen = true;
    return {};
}

std::string XlsxWorkbook::Impl::insertRowCopy(int sourceRow, int destRow) {
    Worksheet* ws = activeWorksheet();
    // activeWorksheet is null both when nothing is open and when the active sheet is not a cell
    // sheet; isOpen is tested first so each case gets its own text.
    if (!isOpen) return "Keine Arbeitsmappe geöffnet.";
    if (!ws) return "Das aktive Blatt ist kein Tabellenblatt.";
    if (sourceRow < 1 || sourceRow > kMaxRow || destRow < 1 || destRow > kMaxRow)
        return "Die Zeile liegt außerhalb des Blattes.";
    // When the materialized rows already reach kMaxRow, no row is inserted.
    if (ws->rowCount() >= kMaxRow)
        return "Das Blatt ist voll; es kann keine Zeile eingefügt werden.";
    int sheet = active - 1;
    // Makes both the source row and position destRow - 1 exist, so idAt and insertRow index inside
    // the row list.
    materialize(sheet, std::max<std::int64_t>(destRow - 1, sourceRow));
    // The id is taken before the insert; ids stay with their rows, so the copy still reads the
    // source after it has moved down.
    std::uint32_t srcId = ws->idAt(sourceRow - 1);
    std::uint32_t newId = ws->insertRow(destRow - 1);
    // srcPos is the source's 0-based position after the insert, one lower down when it was at or
    // below destRow. Example: sourceRow 5, destRow 3 gives srcPos 5 and a distance of 2 - 5 = -3
    // for the copied formulas; sourceRow 2, destRow 4 gives srcPos 1 and a distance of 2.
    std::int64_t srcPos = (sourceRow - 1) + (sourceRow >= destRow ? 1 : 0);
    ws->copyRow(srcId, newId, (destRow - 1) - srcPos, *this);
    // structureChanged makes save rewrite this sheet and every sheet whose formulas refer to it.
    ws->contentChanged = true;
    ws->structureChanged = true;
    return {};
}

std::string XlsxWorkbook::Impl::deleteRows(int firstRow, int count) {
    Worksheet* ws = activeWorksheet();
    if (!isOpen) return "Keine Arbeitsmappe geöffnet.";
    if (!ws) return "Das aktive Blatt ist kein Tabellenblatt.";
    // A count below 1 is a no-op, not an error.
    if (count < 1) return {};
    if (firstRow < 1 || firstRow > kMaxRow) return "Die Zeile liegt außerhalb des Blattes.";
    // Computed in 64 bits so firstRow + count cannot overflow int, then clipped at kMaxRow.
    std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(firstRow) + count - 1, kMaxRow);
    int sheet = active - 1;
    // Rows up to last must exist so eraseRows removes them all and references to them are Id
    // references that isDeleted can recognise.
    materialize(sheet, last);
    ws->eraseRows(firstRow - 1, last - firstRow + 1);
    // Taken after the erase: successor is the row that moved up into firstRow, predecessor the row
    // just above it; at row 1 there is none and predecessor is an error reference.
    RowRef successor = ws->rowAt(firstRow);
    RowRef predecessor = firstRow > 1 ? ws->rowAt(firstRow - 1) : RowRef{RowRef::Error, 0, 0};
    auto deleted = [&](const RefPart& p) {
        return p.row.kind == RowRef::Id && ws->isDeleted(p.row.id);
    };
    forEachRef([&](Ref& r) {
        if (r.sheet != sheet) return;
        bool da = deleted(r.a);
        if (!r.range) {
            if (da) r.a.row = RowRef{RowRef::Error, 0, 0};
            return;
        }
        bool db = deleted(r.b);
        if (!da && !db) return;
        // A range loses its deleted rows; a range wholly deleted is gone.
        if (da) r.a.row = successor;
        if (db) r.b.row = predecessor;
        std::int64_t na = ws->rowNumber(r.a.row), nb = ws->rowNumber(r.b.row);
        if (na < 1 || nb < 1 || na > nb) {
            r.a.row = RowRef{RowRef::Error, 0, 0};
            r.b.row = r.a.row;
        }
    });
    ws->contentChanged = true;
    ws->structureChanged = true;
    return {};
}

// Collects the sheets whose rows were inserted or deleted, then rewrites every cell sheet that was
// edited or refers to one of them, since its reference texts change; a sheet's referenced list
// includes the sheet itself.
std::string XlsxWorkbook::Impl::save(const std::string& file) {
    if (!isOpen) return "Keine Arbeitsmappe geöffnet.";
    if (file.empty()) return "Kein Dateiname für die Arbeitsmappe angegeben.";
    std::set<int> moved;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].ws && sheets[i].ws->structureChanged) moved.insert(static_cast<int>(i));

    std::map<std::string, std::string> replace;
    std::vector<std::string> remove;
    bool anyChange = false;
    for (SheetInfo& s : sheets) {
        if (!s.ws) continue;
        bool dirty = s.ws->contentChanged;
        for (int other : s.ws->referencedSheets()) dirty = dirty || moved.count(other) > 0;
        if (!dirty) continue;
        anyChange = true;
        replace[s.part] = s.ws->serialize(*this);
        for (auto& [name, xml] : s.ws->tableParts()) replace[name] = std::move(xml);
    }
    // With no sheet to rewrite, the original package is written with no replacements or removals.
    if (!anyChange) return Package::write(bytes, file, replace, remove);

    // A defined name is rewritten only when it names a sheet whose rows moved; the others keep
    // their original text.
    for (DefinedName& n : names) {
        bool touched = false;
        for (const Ref& r : n.formula.refs()) touched = touched || moved.count(r.sheet) > 0;
        if (touched) n.node.text().set(n.formula.text(*this).c_str());
    }
    // Formula results are not stored with edited sheets: the workbook recalculates on opening,
    // and its calculation chain (which names formula cells by place) is dropped.
    pugi::xml_node wb = workbookDoc.document_element();
    // A new calcPr goes after the first of definedNames, externalReferences, functionGroups or
    // sheets that exists, checked in that order, and takes the workbook element's namespace
    // prefix.
    pugi::xml_node calcPr = child(wb, "calcPr");
    if (!calcPr) {
        std::string prefixed = "calcPr";
        if (const char* colon = std::strchr(wb.name(), ':'))
            prefixed = std::string(wb.name(), colon + 1) + prefixed;
        pugi::xml_node after = child(wb, "definedNames");
        if (!after) after = child(wb, "externalReferences");
        if (!after) after = child(wb, "functionGroups");
        if (!after) after = child(wb, "sheets");
        calcPr = after ? wb.insert_child_after(prefixed.c_str(), after)
                       : wb.append_child(prefixed.c_str());
    }
    // fullCalcOnLoad="1" has the opening program recalculate, since edited sheets are written
    // without formula results.
    if (!calcPr.attribute("fullCalcOnLoad")) calcPr.append_attribute("fullCalcOnLoad");
    calcPr.attribute("fullCalcOnLoad").set_value("1");
    replace[workbookPart] = toXml(workbookDoc);

    // Along with the chain part, its relationship in the workbook .rels and its Override in
    // [Content_Types].xml are removed, so neither points at a part that is gone.
    if (!calcChainPart.empty()) {
        remove.push_back(calcChainPart);
        std::string text;
        std::string relsPart = pkg.find(relationshipsPartOf(workbookPart));
        pugi::xml_document doc;
        // If either document cannot be read or parsed, it is left as stored and the remaining
        // steps still run.
        if (!relsPart.empty() && pkg.read(relsPart, text).empty() && loadXml(doc, text).empty()) {
            pugi::xml_node root = doc.document_element();
            for (pugi::xml_node n = root.first_child(); n;) {
                // The next sibling is taken before remove_child, which destroys n.
                pugi::xml_node next = n.next_sibling();
                if (isNamed(n, "Relationship") &&
                    endsWith(n.attribute("Type").value(), "/calcChain"))
                    root.remove_child(n);
                n = next;
            }
            replace[relsPart] = toXml(doc);
        }
        std::string ctPart = pkg.find("[Content_Types].xml");
        if (!ctPart.empty() && pkg.read(ctPart, text).empty() && loadXml(doc, text).empty()) {
            pugi::xml_node root = doc.document_element();
            for (pugi::xml_node n = root.first_child(); n;) {
                pugi::xml_node next = n.next_sibling();
                if (isNamed(n, "Override") &&
                    vq::utf8::equalsNoCase(n.attribute("PartName").value(), "/" + calcChainPart))
                    root.remove_child(n);
                n = next;
            }
            replace[ctPart] = toXml(doc);
        }
    }
    return Package::write(bytes, file, replace, remove);
}

XlsxWorkbook::XlsxWorkbook() : d_(std::make_unique<Impl>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;

// Impl::open has already closed any open workbook; on an error or exception reset runs again, so a
// failed open leaves nothing open.
std::string XlsxWorkbook::open(const std::string& fileName) {
    try {
        std::string err = d_->open(fileName);
        if (!err.empty()) d_->reset();
        return err;
    } catch (const std::exception& e) {
        d_->reset();
        return internalError(e.what());
    } catch (...) {
        d_->reset();
        return internalError("unbekannt");
    }
}

void XlsxWorkbook::close() {
    d_->reset();
}

bool XlsxWorkbook::isOpen() const {
    return d_->isOpen;
}

const std::string& XlsxWorkbook::fileName() const {
    return d_->fileName;
}

int XlsxWorkbook::sheetCount() const {
    return d_->isOpen ? static_cast<int>(d_->sheets.size()) : 0;
}

std::string XlsxWorkbook::sheetName(int sheet) const {
    if (!d_->isOpen || sheet < 1 || sheet > static_cast<int>(d_->sheets.size())) return {};
    return d_->sheets[static_cast<std::size_t>(sheet - 1)].name;
}

int XlsxWorkbook::activeSheet() const {
    return d_->isOpen ? d_->active : 0;
}

// Any sheet can be made active, including a non-cell sheet; cell calls then give empty values or
// errors.
std::string XlsxWorkbook::setActiveSheet(int sheet) {
    if (!d_->isOpen) return "Keine Arbeitsmappe geöffnet.";
    if (sheet < 1 || sheet > static_cast<int>(d_->sheets.size()))
        return "Das Blatt " + std::to_string(sheet) + " gibt es nicht.";
    d_->active = sheet;
    return {};
}

// Out-of-range positions, rows past the materialized end, missing cells and blank cells give an
// empty Variant, and so does any exception.
vq::Variant XlsxWorkbook::cellValue(int row, int col) const {
    try {
        Worksheet* ws = d_->activeWorksheet();
        if (!ws || row < 1 || col < 1 || col > kMaxCol || row > ws->rowCount()) return {};
        const Cell* c = ws->findCell(ws->idAt(row - 1), col);
        if (!c) return {};
        switch (c->type) {
            case CellType::Number:
                return vq::Variant(c->num);
            case CellType::Boolean:
                // Booleans are stored as 0 or 1 in num.
                return vq::Variant(c->num != 0);
            case CellType::Shared:
                // A shared-string index past the table gives an empty text rather than an error.
                return c->str < d_->sharedStrings.size() ? vq::Variant(d_->sharedStrings[c->str])
                                                         : vq::Variant(std::string());
            case CellType::Inline:
            case CellType::FormulaText:
            case CellType::Error:
                return vq::Variant(ws->texts()[c->str]);
            default:
                return {};
        }
    } catch (...) {
        return {};
    }
}

std::string XlsxWorkbook::cellFormula(int row, int col) const {
    try {
        Worksheet* ws = d_->activeWorksheet();
        if (!ws || row < 1 || col < 1 || col > kMaxCol || row > ws->rowCount()) return {};
        const Cell* c = ws->findCell(ws->idAt(row - 1), col);
        if (!c || c->formula == kNone) return {};
        const CellFormula& cf = ws->formulas()[c->formula];
        if (cf.dead) return {};
        // Data-table formulas are kept only as raw XML and have no formula text to show.
        if (cf.kind == CellFormula::Raw) return {};
        return cf.formula.text(*d_);
    } catch (...) {
        return {};
    }
}

std::string XlsxWorkbook::setCellValue(int row, int col, const vq::Variant& value) {
    try {
        if (!d_->isOpen) return "Keine Arbeitsmappe geöffnet.";
        Worksheet* ws = d_->activeWorksheet();
        if (!ws) return "Das aktive Blatt ist kein Tabellenblatt.";
        if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
            return "Die Zelle (Zeile " + std::to_string(row) + ", Spalte " + std::to_string(col) +
                   ") liegt außerhalb des Blattes.";
        // The number is worked out before anything changes, so a NaN or infinite value is rejected
        // while the cell is still untouched.
        double num = 0;
        switch (value.kind()) {
            case vq::Variant::Kind::Integer:
                num = static_cast<double>(value.asInteger());
                break;
            case vq::Variant::Kind::Real:
            case vq::Variant::Kind::Money:
            case vq::Variant::Kind::DateTime:
                num = value.asReal();
                break;
            default:
                break;
        }
        if (!std::isfinite(num)) return "Der Wert ist keine darstellbare Zahl.";
        // Creates the row first when it lies past the end of the row list.
        d_->materialize(d_->active - 1, row);
        Cell& c = ws->cellFor(ws->idAt(row - 1), col);
        // The formula entry is only marked dead, not removed, because cells address formulas by
        // index; writeRows and forEachRef skip dead entries.
        if (c.formula != kNone) {
            ws->formulas()[c.formula].dead = true;
            c.formula = kNone;
        }
        // Both fields are cleared so no kind below keeps a leftover of the old value.
        c.str = kNone;
        c.num = 0;
        switch (value.kind()) {
            case vq::Variant::Kind::Integer:
            case vq::Variant::Kind::Real:
            case vq::Variant::Kind::Money:
            case vq::Variant::Kind::DateTime:
                c.type = CellType::Number;
                c.num = num;
                break;
            case vq::Variant::Kind::Boolean:
                c.type = CellType::Boolean;
                c.num = value.asBoolean() ? 1 : 0;
                break;
            case vq::Variant::Kind::Text: {
                std::string text = value.asText();
                // A cell holds at most 32767 characters; a spreadsheet program repairs (and
                // empties) a longer one.
                if (vq::utf8::length(text) > kMaxCellChars)
                    text = vq::utf8::substr(text, 0, kMaxCellChars);
                c.type = CellType::Inline;
                c.str = ws->addText(std::move(text));
                break;
            }
            // Empty, Null and every other kind blank the value but keep the cell, so its style
            // stays.
            default:
                c.type = CellType::Blank;
                break;
        }
        ws->contentChanged = true;
        return {};
    } catch (const std::exception& e) {
        return internalError(e.what());
    } catch (...) {
        return internalError("unbekannt");
    }
}

// Errors from Impl pass through and exceptions become internal-error texts; unlike open, a failure
// here does not reset the workbook.
std::string XlsxWorkbook::insertRowCopy(int sourceRow, int destRow) {
    try {
        return d_->insertRowCopy(sourceRow, destRow);
    } catch (const std::exception& e) {
        return internalError(e.what());
    } catch (...) {
        return internalError("unbekannt");
    }
}

std::string XlsxWorkbook::deleteRows(int firstRow, int count) {
    try {
        return d_->deleteRows(firstRow, count);
    } catch (const std::exception& e) {
        return internalError(e.what());
    } catch (...) {
        return internalError("unbekannt");
    }
}

std::string XlsxWorkbook::saveAs(const std::string& fileName) {
    try {
        return d_->save(fileName);
    } catch (const std::exception& e) {
        return internalError(e.what());
    } catch (...) {
        return internalError("unbekannt");
    }
}

}  // namespace sheet
