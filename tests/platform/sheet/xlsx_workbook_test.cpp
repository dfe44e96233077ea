/*
 * Tests XlsxWorkbook, which opens an existing .xlsx or .xlsm file, edits cells and rows of its
 * active sheet and saves a copy. The source files are made by Python scripts through runPython,
 * either with openpyxl or part by part with zipfile. Saved results are read back by openpyxl or by
 * regular expressions over the raw XML. Rows, columns and sheets are numbered from 1:
 * cellFormula(7, 4) is cell D7, and setActiveSheet(2) selects the second sheet. Each operation
 * returns an empty string on success and an error text otherwise. The tests check that inserting
 * and deleting rows moves formulas, merged ranges, conditional formats, tables, print areas, other
 * sheets' references, validations, links and page breaks, and that untouched parts keep their
 * bytes.
 */
#include "xlsx_workbook.h"

#include <gtest/gtest.h>

#include <string>

#include "python_reader.h"
#include "temp_dir.h"

namespace {

using sheet::XlsxWorkbook;
using sheettest::runPython;
using testsupport::TempDir;

// A template like the report templates: a title merged over four columns, a styled prototype
// row 4 with a formula and a merged pair, an empty row 5, totals in row 6 summing rows 4..5, a
// merged footer in row 8, a conditional format and a print area; a second sheet refers to the
// totals.
const char* const kMakeTemplate = R"PY(import openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.formatting.rule import CellIsRule
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Daten'
ws['A1'] = 'Titel'
ws.merge_cells('A1:D1')
for col, text in zip('ABCD', ['Pos', 'Text', 'Menge', 'Betrag']):
    ws[col + '3'] = text
ws['A4'] = 1
ws['B4'] = 'Muster'
ws['B4'].font = Font(bold=True)
ws['B4'].fill = PatternFill('solid', fgColor='FFFF00')
ws['C4'] = 2.5
ws['C4'].number_format = '#,##0.00'
ws['D4'] = '=C4*2'
ws['E4'] = 'M'
ws.merge_cells('E4:F4')
ws.row_dimensions[4].height = 25
ws['B6'] = 'Summe'
ws['C6'] = '=SUM(C4:C5)'
ws['D6'] = '=SUM(D4:D5)+$C$6'
ws['A8'] = 'Fuss'
ws.merge_cells('A8:C8')
ws.conditional_formatting.add('C4:C5', CellIsRule(operator='greaterThan', formula=['100'], font=Font(color='FF0000')))
ws.print_area = 'A1:F8'
ws['H1'] = '=SUM(C20:C30)'
ws.add_table(Table(displayName='Posten', ref='A3:D5'))
z = wb.create_sheet('Zweit')
z['A1'] = '=Daten!C6'
z['A2'] = '=SUM(Daten!D4:D5)'
z['A3'] = "='Daten'!B4"
z['A4'] = '=Daten!C100'
wb.save(args[0]))PY";

// Cells, merged ranges, the dimension element, the conditional format and the print area of
// a saved workbook, as openpyxl and the raw sheet XML show them.
const char* const kDumpTemplate = R"PY(import openpyxl, zipfile, re
wb = openpyxl.load_workbook(args[0])
ws = wb['Daten']
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            emit('cell', c.coordinate, c.value)
emit('merged', ' '.join(sorted(str(r) for r in ws.merged_cells.ranges)))
emit('cf', ' '.join(sorted(str(cf.sqref) for cf in ws.conditional_formatting)))
emit('table', ws.tables['Posten'].ref, ws.tables['Posten'].autoFilter.ref)
emit('print', re.search(r'<definedName[^>]*>([^<]*)</definedName>', zipfile.ZipFile(args[0]).read('xl/workbook.xml').decode()).group(1).replace('&apos;', "'"))
for c in wb['Zweit']['A']:
    emit('zweit', c.coordinate, c.value)
xml = zipfile.ZipFile(args[0]).read('xl/worksheets/sheet1.xml').decode()
emit('dimension', re.search(r'<dimension ref="([^"]*)"', xml).group(1))
for r in (4, 5, 7):
    c = ws['B%d' % r]
    emit('style', r, c.font.b, c.fill.fgColor.rgb, ws['C%d' % r].number_format, ws.row_dimensions[r].height))PY";

// Every test starts from a freshly generated template that is already open.
class XlsxWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        templ = dir.path() + "vorlage.xlsx";
        // The generating script prints nothing, so an empty answer means success; a failure
        // returns "PYTHON-ERROR" and the trace, which the assertion then shows.
        ASSERT_EQ(runPython(kMakeTemplate, {templ}), "");
        ASSERT_EQ(wb.open(templ), "");
    }

    std::string dump(const std::string& file) { return runPython(kDumpTemplate, {file}); }

    TempDir dir;
    std::string templ;
    XlsxWorkbook wb;
};

bool has(const std::string& text, const std::string& line) {
    // The appended newline makes the match end a line, so "cell|C7|70" does not match
    // "cell|C7|700".
    return text.find(line + "\n") != std::string::npos;
}

TEST_F(XlsxWorkbookTest, CopiedRowsMoveEverythingBelowAndWidenTheSums) {
    // The filler's pattern: each new row goes below the previous one, copied from row 4.
    for (int row = 5; row <= 7; ++row) {
        // Inserting at the last row of the range C4:C5 widens it: after the three copies it is
        // C4:C8. The totals move from row 6 to row 9, and the footer from row 8 to row 11.
        ASSERT_EQ(wb.insertRowCopy(4, row), "");
        ASSERT_EQ(wb.setCellValue(row, 3, vq::Variant(row * 10.0)), "");
    }
    // A copied formula's relative references follow its new row, so the copy in row 7 reads C7*2.
    EXPECT_EQ(wb.cellFormula(7, 4), "C7*2");
    EXPECT_EQ(wb.cellFormula(9, 3), "SUM(C4:C8)");
    // The absolute $C$6 points at the totals row and moves with it to $C$9.
    EXPECT_EQ(wb.cellFormula(9, 4), "SUM(D4:D8)+$C$9");
    EXPECT_EQ(wb.cellValue(6, 2).asText(), "Muster");
    const std::string out = dir.path() + "aus.xlsx";
    ASSERT_EQ(wb.saveAs(out), "");

    std::string d = dump(out);
    EXPECT_TRUE(has(d, "cell|D5|=C5*2")) << d;
    EXPECT_TRUE(has(d, "cell|D7|=C7*2")) << d;
    EXPECT_TRUE(has(d, "cell|C7|70")) << d;
    EXPECT_TRUE(has(d, "cell|B7|Muster")) << d;
    EXPECT_TRUE(has(d, "cell|C9|=SUM(C4:C8)")) << d;
    EXPECT_TRUE(has(d, "cell|A11|Fuss")) << d;
    // Each copy also receives its own copy of the merged pair E:F.
    EXPECT_TRUE(has(d, "merged|A11:C11 A1:D1 E4:F4 E5:F5 E6:F6 E7:F7")) << d;
    EXPECT_TRUE(has(d, "cf|C4:C8")) << d;
    EXPECT_TRUE(has(d, "table|A3:D8|A3:D8")) << d;
    // The print area's last row follows the footer from 8 to 11.
    EXPECT_TRUE(has(d, "print|'Daten'!$A$1:$F$11")) << d;
    EXPECT_TRUE(has(d, "zweit|A1|=Daten!C9")) << d;
    EXPECT_TRUE(has(d, "zweit|A2|=SUM(Daten!D4:D8)")) << d;
    EXPECT_TRUE(has(d, "zweit|A3|='Daten'!B4")) << d;
    // The dimension reaches column H because of the formula in H1.
    EXPECT_TRUE(has(d, "dimension|A1:H11")) << d;
    for (int r : {4, 5, 7})
        EXPECT_TRUE(has(d, "style|" + std::to_string(r) + "|True|00FFFF00|#,##0.00|25.0")) << d;
}

TEST_F(XlsxWorkbookTest, DeletedRowsShrinkRangesAndLoseWhatTheyHeld) {
    ASSERT_EQ(wb.insertRowCopy(4, 5), "");
    // After the copy, the totals are in row 7 with SUM(C4:C6); deleting row 4 brings them to row 6
    // with SUM(C4:C5).
    ASSERT_EQ(wb.deleteRows(4, 1), "");  // the prototype goes, its copy stays as row 4
    EXPECT_EQ(wb.cellFormula(6, 3), "SUM(C4:C5)");
    EXPECT_EQ(wb.cellFormula(4, 4), "C4*2");
    // Deleting the totals row makes the other sheet's references to C6 become #REF!. References to
    // the deleted prototype cell B4 also become #REF!, keeping any quoted sheet name.
    ASSERT_EQ(wb.deleteRows(6, 1), "");  // the totals go
    const std::string out = dir.path() + "aus.xlsx";
    ASSERT_EQ(wb.saveAs(out), "");

    std::string d = dump(out);
    // The footer merge goes from A8:C8 to A9:C9 with the copy, then drops one row for each
    // deletion to A7:C7. The prototype's E4:F4 is deleted, and the copy's E5:F5 takes its place.
    EXPECT_TRUE(has(d, "merged|A1:D1 A7:C7 E4:F4")) << d;
    EXPECT_TRUE(has(d, "zweit|A1|=Daten!#REF!")) << d;
    EXPECT_TRUE(has(d, "zweit|A2|=SUM(Daten!D4:D5)")) << d;
    EXPECT_TRUE(has(d, "zweit|A3|='Daten'!#REF!")) << d;
    EXPECT_TRUE(has(d, "cf|C4:C5")) << d;
    EXPECT_TRUE(has(d, "table|A3:D5|A3:D5")) << d;
    EXPECT_TRUE(has(d, "print|'Daten'!$A$1:$F$7")) << d;
    EXPECT_TRUE(has(d, "dimension|A1:H7")) << d;
}

TEST_F(XlsxWorkbookTest, RangesWhollyDeletedBecomeRefErrors) {
    // Both rows of C4:C5 and D4:D5 disappear, so only #REF! remains, while $C$6 moves up two rows
    // to $C$4.
    ASSERT_EQ(wb.deleteRows(4, 2), "");
    EXPECT_EQ(wb.cellFormula(4, 3), "SUM(#REF!)");
    EXPECT_EQ(wb.cellFormula(4, 4), "SUM(#REF!)+$C$4");
    ASSERT_EQ(wb.setActiveSheet(2), "");
    EXPECT_EQ(wb.cellFormula(1, 1), "Daten!C4");
    EXPECT_EQ(wb.cellFormula(2, 1), "SUM(Daten!#REF!)");
}

TEST_F(XlsxWorkbookTest, ReferencesBelowTheUsedRowsMoveToo) {
    ASSERT_EQ(wb.insertRowCopy(4, 5), "");
    // Rows below everything in use move as well: inserting at row 5 shifts C20:C30 by one.
    EXPECT_EQ(wb.cellFormula(1, 8), "SUM(C21:C31)");
    // Writing far below makes those rows real; the references keep their rows.
    ASSERT_EQ(wb.setCellValue(25, 1, vq::Variant(1)), "");
    EXPECT_EQ(wb.cellFormula(1, 8), "SUM(C21:C31)");
    ASSERT_EQ(wb.insertRowCopy(4, 22), "");
    // Inserting at row 22, inside the range, widens it to C21:C32; the value from row 25 moves to
    // row 26.
    EXPECT_EQ(wb.cellFormula(1, 8), "SUM(C21:C32)");
    ASSERT_EQ(wb.deleteRows(30, 5), "");
    // deleteRows(30, 5) removes rows 30 to 34, which takes 30..32 off the range's end and leaves
    // C21:C29.
    EXPECT_EQ(wb.cellFormula(1, 8), "SUM(C21:C29)");
    EXPECT_EQ(wb.cellValue(26, 1), vq::Variant(1.0));
    ASSERT_EQ(wb.setActiveSheet(2), "");
    // Daten!C100 went down one row for each insertion and up five for the deletion: 100 + 2 - 5 =
    // 97.
    EXPECT_EQ(wb.cellFormula(4, 1), "Daten!C97");
}

TEST_F(XlsxWorkbookTest, CopyAboveTheSourceAndBeyondTheLastRow) {
    // Inserting at the source's own place pushes the source down; the copy keeps its formula
    // pointing at its own row.
    ASSERT_EQ(wb.insertRowCopy(4, 4), "");
    EXPECT_EQ(wb.cellFormula(4, 4), "C4*2");
    EXPECT_EQ(wb.cellFormula(5, 4), "C5*2");
    // The totals moved from row 6 to row 7, and their range moved from C4:C5 to C5:C6.
    EXPECT_EQ(wb.cellFormula(7, 3), "SUM(C5:C6)");
    // A copy far below the used rows, and a value written there.
    ASSERT_EQ(wb.insertRowCopy(5, 20), "");
    EXPECT_EQ(wb.cellFormula(20, 4), "C20*2");
    ASSERT_EQ(wb.setCellValue(30, 1, vq::Variant("unten")), "");
    EXPECT_EQ(wb.cellValue(30, 1).asText(), "unten");
}

TEST_F(XlsxWorkbookTest, ValuesRoundTripThroughAnIndependentReader) {
    // The integer is held as a Real in memory (see below), yet openpyxl reads it back as int 5000.
    ASSERT_EQ(wb.setCellValue(10, 1, vq::Variant(std::int64_t{5000})), "");
    ASSERT_EQ(wb.setCellValue(10, 2, vq::Variant(0.1)), "");
    ASSERT_EQ(wb.setCellValue(10, 3, vq::Variant("Größe & <Maß>\n zwei ")), "");
    ASSERT_EQ(wb.setCellValue(10, 4, vq::Variant(true)), "");
    // The date comes back from openpyxl as the plain number 45000.5.
    ASSERT_EQ(wb.setCellValue(10, 5, vq::Variant::fromDateTime(45000.5)), "");
    // The text looks like an _xHHHH_ escape and contains a control character. In the file the
    // underscore becomes _x005F_ and \x01 becomes _x0001_, as the expected openpyxl output shows.
    ASSERT_EQ(wb.setCellValue(10, 6, vq::Variant("_x0041_\x01")), "");
    // An empty Variant clears only the value: B4 reads None but is still bold.
    ASSERT_EQ(wb.setCellValue(4, 2, vq::Variant()), "");  // value gone, format stays
    EXPECT_EQ(wb.cellValue(10, 3).asText(), "Größe & <Maß>\n zwei ");
    EXPECT_EQ(wb.cellValue(10, 1).kind(), vq::Variant::Kind::Real);
    EXPECT_TRUE(wb.cellValue(4, 2).isEmpty());
    // B3 holds the header written by the template script.
    EXPECT_EQ(wb.cellValue(3, 2).asText(), "Text");
    const std::string out = dir.path() + "aus.xlsx";
    ASSERT_EQ(wb.saveAs(out), "");
    std::string d = runPython(R"PY(import openpyxl
ws = openpyxl.load_workbook(args[0])['Daten']
for c in ws[10][:6]:
    emit(c.coordinate, type(c.value).__name__, repr(c.value))
emit('B4', repr(ws['B4'].value), ws['B4'].font.b))PY",
                              {out});
    EXPECT_EQ(d,
              "A10|int|5000\n"
              "B10|float|0.1\n"
              "C10|str|'Größe & <Maß>\\n zwei '\n"
              "D10|bool|True\n"
              "E10|float|45000.5\n"
              "F10|str|'_x005F_x0041__x0001_'\n"  // openpyxl leaves the escapes as they are
              "B4|None|True\n");
    // Characters XML cannot carry come back through the file's escapes.
    XlsxWorkbook again;
    // Reading the saved file again turns the escapes back into the original characters.
    ASSERT_EQ(again.open(out), "");
    EXPECT_EQ(again.cellValue(10, 6).asText(), "_x0041_\x01");
    EXPECT_EQ(again.cellValue(10, 3).asText(), "Größe & <Maß>\n zwei ");
}

// A workbook as a spreadsheet program writes it: shared strings, shared formulas, a
// calculation chain, a macro part; written part by part so every byte is known.
const char* const kMakeRawWorkbook = R"PY(import zipfile
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
 '<Default Extension="xml" ContentType="application/xml"/>'
 '<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>'
 '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.ms-excel.sheet.macroEnabled.main+xml"/>'
 '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
 '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
 '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
 '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
 '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>'
 '</Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
 '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
 '</Relationships>')
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
wbrels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
 '<Relationship Id="rId1" Type="' + R + 'worksheet" Target="worksheets/sheet1.xml"/>'
 '<Relationship Id="rId2" Type="' + R + 'worksheet" Target="/xl/worksheets/sheet2.xml"/>'
 '<Relationship Id="rId3" Type="' + R + 'sharedStrings" Target="sharedStrings.xml"/>'
 '<Relationship Id="rId4" Type="' + R + 'styles" Target="styles.xml"/>'
 '<Relationship Id="rId5" Type="' + R + 'calcChain" Target="calcChain.xml"/>'
 '<Relationship Id="rId6" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>'
 '</Relationships>')
wbxml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="' + R[:-1] + '">'
 '<bookViews><workbookView activeTab="1"/></bookViews>'
 '<sheets><sheet name="Eins" sheetId="1" r:id="rId1"/><sheet name="Zwei" sheetId="2" r:id="rId2"/></sheets>'
 '<calcPr calcId="191029"/></workbook>')
sheet1 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:C3"/><sheetData>'
 '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="b"><v>1</v></c></row>'
 '<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" ref="B2:B3" si="0">A2*10</f><v>20</v></c><c r="C2" t="e"><v>#N/A</v></c></row>'
 '<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/><v>30</v></c></row>'
 '</sheetData>'
 '<conditionalFormatting sqref="A2:A3 C1"><cfRule type="expression" dxfId="0" priority="1"><formula>A2&gt;1</formula></cfRule></conditionalFormatting>'
 '<dataValidations count="1"><dataValidation type="list" sqref="B3"><formula1>$A$1:$A$3</formula1></dataValidation></dataValidations>'
 '<hyperlinks><hyperlink ref="A3" location="Zwei!A1"/></hyperlinks>'
 '<rowBreaks count="1" manualBreakCount="1"><brk id="2" max="16383" man="1"/></rowBreaks>'
 '</worksheet>')
sheet2 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
 '<row r="1"><c r="A1" t="inlineStr"><is><t>Zwei</t></is></c></row></sheetData></worksheet>')
sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
 '<si><t>Überschrift</t></si><si><r><t>fett</t></r><r><t xml:space="preserve"> und dünn</t></r></si></sst>')
styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
 '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
 '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
 '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
 '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
 '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
 '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
 '<dxfs count="1"><dxf><font><b/></font></dxf></dxfs>'
 '</styleSheet>')
chain = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
 '<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B2" i="1"/><c r="B3"/></calcChain>')
with zipfile.ZipFile(args[0], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', rels)
    z.writestr('xl/workbook.xml', wbxml)
    z.writestr('xl/_rels/workbook.xml.rels', wbrels)
    z.writestr('xl/worksheets/sheet1.xml', sheet1)
    z.writestr('xl/worksheets/sheet2.xml', sheet2)
    z.writestr('xl/sharedStrings.xml', sst)
    z.writestr('xl/styles.xml', styles)
    z.writestr('xl/calcChain.xml', chain)
    z.writestr('xl/vbaProject.bin', bytes(range(256)) * 4))PY";

// Which parts of the second workbook differ from the first, which are missing, which are new.
const char* const kCompareParts = R"PY(import zipfile
a = zipfile.ZipFile(args[0])
b = zipfile.ZipFile(args[1])
an, bn = set(a.namelist()), set(b.namelist())
for n in sorted(an | bn):
    if n not in bn:
        emit('missing', n)
    elif n not in an:
        emit('new', n)
    elif a.read(n) != b.read(n):
        emit('changed', n))PY";

class RawWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The .xlsm name matches the macro-enabled content type the script declares.
        templ = dir.path() + "roh.xlsm";
        ASSERT_EQ(runPython(kMakeRawWorkbook, {templ}), "");
        ASSERT_EQ(wb.open(templ), "");
    }
    TempDir dir;
    std::string templ;
    XlsxWorkbook wb;
};

TEST_F(RawWorkbookTest, ReadsSharedStringsSharedFormulasAndTheActiveSheet) {
    // The XML's activeTab="1" counts from 0, so the 1-based active sheet is 2.
    EXPECT_EQ(wb.activeSheet(), 2);
    EXPECT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.sheetName(1), "Eins");
    // The second sheet's A1 is an inline string.
    EXPECT_EQ(wb.cellValue(1, 1).asText(), "Zwei");
    ASSERT_EQ(wb.setActiveSheet(1), "");
    EXPECT_EQ(wb.cellValue(1, 1).asText(), "Überschrift");
    // The rich-text runs of a shared string are joined into one text.
    EXPECT_EQ(wb.cellValue(1, 2).asText(), "fett und dünn");
    EXPECT_EQ(wb.cellValue(1, 3), vq::Variant(true));
    // An error cell comes back as its text.
    EXPECT_EQ(wb.cellValue(2, 3).asText(), "#N/A");
    EXPECT_EQ(wb.cellValue(3, 2), vq::Variant(30.0));
    // B3 only points at the shared formula of B2; its formula is rebuilt from A2*10, moved one row
    // down.
    EXPECT_EQ(wb.cellFormula(3, 2), "A3*10");
    ASSERT_EQ(wb.insertRowCopy(3, 4), "");
    // The copy of row 3 in row 4 carries its own formula, moved to row 4.
    EXPECT_EQ(wb.cellFormula(4, 2), "A4*10");
    // There are only two sheets, so sheet 3 is refused.
    EXPECT_NE(wb.setActiveSheet(3), "");
}

TEST_F(RawWorkbookTest, UntouchedPartsKeepTheirBytes) {
    // Nothing changed: the very same file.
    const std::string same = dir.path() + "gleich.xlsm";
    // With no edits, saveAs reproduces the file byte for byte, including the zip container.
    ASSERT_EQ(wb.saveAs(same), "");
    EXPECT_EQ(testsupport::readFile(same), testsupport::readFile(templ));

    // One cell of the first sheet changed: that sheet and the workbook (recalculation on
    // opening, no calculation chain) are written anew, everything else keeps its bytes.
    ASSERT_EQ(wb.setActiveSheet(1), "");
    // Setting A2 to 7 rewrites sheet1 and sets fullCalcOnLoad in the workbook part. It also drops
    // calcChain along with its entries in the content types and workbook relationships. Shared
    // strings, styles, the second sheet and the macro part stay unchanged.
    ASSERT_EQ(wb.setCellValue(2, 1, vq::Variant(std::int64_t{7})), "");
    const std::string out = dir.path() + "aus.xlsm";
    ASSERT_EQ(wb.saveAs(out), "");
    EXPECT_EQ(runPython(kCompareParts, {templ, out}),
              "changed|[Content_Types].xml\n"
              "changed|xl/_rels/workbook.xml.rels\n"
              "missing|xl/calcChain.xml\n"
              "changed|xl/workbook.xml\n"
              "changed|xl/worksheets/sheet1.xml\n");
    std::string d = runPython(R"PY(import openpyxl, zipfile
wb = openpyxl.load_workbook(args[0], keep_vba=True)
ws = wb['Eins']
emit(ws['A2'].value, ws['B2'].value, ws['B3'].value, ws['A1'].value, ws['C2'].value)
z = zipfile.ZipFile(args[0])
emit('calcChain' in z.read('[Content_Types].xml').decode(), 'calcChain' in z.read('xl/_rels/workbook.xml.rels').decode())
emit('fullCalcOnLoad="1"' in z.read('xl/workbook.xml').decode()))PY",
                              {out});
    // The shared-formula cell B3 is saved with its full formula, and the shared string in A1 and
    // the error in C2 survive.
    EXPECT_EQ(d, "7|=A2*10|=A3*10|Überschrift|#N/A\nFalse|False\nTrue\n");
}

TEST_F(RawWorkbookTest, FormatsValidationsLinksAndBreaksFollowTheRows) {
    const char* const dumpXml = R"PY(import zipfile, re
xml = zipfile.ZipFile(args[0]).read('xl/worksheets/sheet1.xml').decode()
for tag in ('conditionalFormatting', 'formula', 'dataValidations', 'dataValidation', 'formula1', 'hyperlinks', 'hyperlink', 'rowBreaks', 'brk'):
    for m in re.finditer('<' + tag + r'\b([^>]*)>(?:([^<]*)</' + tag + '>)?', xml):
        emit(tag, m.group(1).strip(), m.group(2) or ''))PY";
    ASSERT_EQ(wb.setActiveSheet(1), "");
    // The copy of row 2 is inserted at row 2, moving rows 2 and 3 to 3 and 4. The conditional
    // range widens to A3:A4, and its formula follows to A3. The validation cell and the link move
    // to row 4, $A$1:$A$3 widens to $A$4, and the break moves from 2 to 3. The link's target on
    // the other sheet stays as it is.
    ASSERT_EQ(wb.insertRowCopy(2, 2), "");
    const std::string out = dir.path() + "aus.xlsm";
    ASSERT_EQ(wb.saveAs(out), "");
    EXPECT_EQ(runPython(dumpXml, {out}),
              "conditionalFormatting|sqref=\"A3:A4 C1\"|\n"
              "formula||A3&gt;1\n"
              "dataValidations|count=\"1\"|\n"
              "dataValidation|type=\"list\" sqref=\"B4\"|\n"
              "formula1||$A$1:$A$4\n"
              "hyperlinks||\n"
              "hyperlink|ref=\"A4\" location=\"Zwei!A1\"/|\n"
              "rowBreaks|count=\"1\" manualBreakCount=\"1\"|\n"
              "brk|id=\"3\" max=\"16383\" man=\"1\"/|\n");

    // Row 4 goes: the validation and the link lose their only cell and go with their lists.
    ASSERT_EQ(wb.deleteRows(4, 1), "");
    ASSERT_EQ(wb.saveAs(out), "");
    EXPECT_EQ(runPython(dumpXml, {out}),
              "conditionalFormatting|sqref=\"A3:A3 C1\"|\n"
              "formula||A3&gt;1\n"
              "rowBreaks|count=\"1\" manualBreakCount=\"1\"|\n"
              "brk|id=\"3\" max=\"16383\" man=\"1\"/|\n");
    std::string d = runPython(R"PY(import openpyxl
ws = openpyxl.load_workbook(args[0], keep_vba=True)['Eins']
emit(ws['B3'].value, ws['A3'].value, ws['A4'].value))PY",
                              {out});
    // Row 3 holds the old row 2, with value 2 and a formula pointing at its own row, and row 4 is
    // now empty.
    EXPECT_EQ(d, "=A3*10|2|None\n");
}

TEST(XlsxWorkbookOpen, RefusesWhatIsNoWorkbookWithAText) {
    TempDir dir;
    XlsxWorkbook wb;
    // The file holds a fixed eight-byte lead-in and zeros up to 512 bytes; open must refuse it
    // with a text naming .xls and the binary format.
    std::string xls = dir.write(
        "alt.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    std::string err = wb.open(xls);
    EXPECT_NE(err.find(".xls"), std::string::npos) << err;
    EXPECT_NE(err.find("binären Format"), std::string::npos) << err;
    EXPECT_FALSE(wb.isOpen());

    // A missing file, plain text, and a zip header followed by garbage are each refused.
    EXPECT_NE(wb.open(dir.path() + "fehlt.xlsx").find("nicht gefunden"), std::string::npos);
    EXPECT_NE(wb.open(dir.write("text.xlsx", "kein zip")), "");
    EXPECT_NE(wb.open(dir.write("kaputt.xlsx", "PK\x03\x04 kaputt")), "");
    // A failed open leaves the workbook closed.
    EXPECT_FALSE(wb.isOpen());

    // Without an open workbook every operation answers with a text or an empty value.
    EXPECT_NE(wb.setCellValue(1, 1, vq::Variant(1)), "");
    EXPECT_NE(wb.insertRowCopy(1, 2), "");
    EXPECT_NE(wb.deleteRows(1, 1), "");
    EXPECT_NE(wb.saveAs(dir.path() + "x.xlsx"), "");
    EXPECT_TRUE(wb.cellValue(1, 1).isEmpty());
    // activeSheet answers 0 when no workbook is open.
    EXPECT_EQ(wb.activeSheet(), 0);
}

TEST_F(XlsxWorkbookTest, SaveReportsAnUnwritableTarget) {
    // The directory does not exist, so the save fails with a text.
    std::string err = wb.saveAs(dir.path() + "fehlt/aus.xlsx");
    EXPECT_NE(err.find("konnte nicht geschrieben werden"), std::string::npos) << err;
    // Row 0 lies below the first row, and column 16385 is one past the 16384 columns a sheet has,
    // so both are refused.
    EXPECT_NE(wb.setCellValue(0, 1, vq::Variant(1)), "");
    EXPECT_NE(wb.setCellValue(1, 16385, vq::Variant(1)), "");
}

}  // namespace
