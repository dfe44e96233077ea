/*
 * Exports one fixture report to PDF, XLS, XML, HTML and RTF and reads each file back, either with
 * outside tools (pdfinfo, pdftotext, pdffonts, python3 with xlrd, ElementTree and HTMLParser) or
 * by scanning the raw bytes. ReportExport loads and prepares the fixture in SetUp, and each test
 * writes its own file into the fixture's temporary folder through exportTo. Other tests export a
 * report that was not prepared beforehand, which goes page by page, and compare the result with
 * the whole-report export; they also check that failing exports leave no file. A small three-row
 * overlap template checks that every format keeps the same rows and that no fill hides a text.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <regex>
#include <tuple>

#include "html_export.h"
#include "page_painter.h"
#include "pdf_export.h"
#include "recorders.h"
#include "report_fixture.h"
#include "report_rows.h"
#include "rtf_export.h"
#include "run_program.h"
#include "xls_export.h"
#include "xml_export.h"

namespace {

using reporttest::ReportFixture;
using testsupport::runProgram;

// The fixture prepared once and exported by each test into its own file.
class ReportExport : public ::testing::Test {
protected:
    // An empty string is the success result of both load and prepare. The prepared page count is
    // stored so that tests compare against what the export should produce, not against a fixed
    // number.
    void SetUp() override {
        ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
        ASSERT_EQ(f.report.prepareReport(), "");
        pages = static_cast<int>(f.report.preparedPages().pages.size());
    }
    // The filter needs its file name before the export, because an export without one fails (see
    // FilterSettings). A non-empty error fails the test, but the path is still returned.
    std::string exportTo(report::ExportFilter& filter, const std::string& name) {
        std::string path = f.dir.path() + name;
        filter.setFileName(path);
        EXPECT_EQ(f.report.exportTo(filter), "");
        return path;
    }
    // The script runs through python3 -c and receives the file as sys.argv[1]. A non-zero exit
    // prints the script's stderr. Callers compare the whole stdout, so every print line belongs to
    // the expected text.
    static std::string python(const std::string& script, const std::string& file) {
        auto r = runProgram("/usr/bin/python3", {"-c", script, file});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return r.stdoutText;
    }
    ReportFixture f;
    int pages = 0;
};

// The sum of the value column: rows 0, 2, ..., 298 show 1.5 * (i + 1), together 33750.
constexpr const char* kValueSum = "33750.0";

// The regex requires the count to end its line, so a report of 12 pages cannot pass on a line that
// says 120.
TEST_F(ReportExport, PdfHasTheTextsThePagesAndEmbeddedFonts) {
    report::PdfExport pdf;
    std::string path = exportTo(pdf, "bericht.pdf");
    auto info = runProgram("/usr/bin/pdfinfo", {path});
    ASSERT_EQ(info.exitCode, 0) << info.stderrText;
    EXPECT_TRUE(
        std::regex_search(info.stdoutText, std::regex("Pages:\\s+" + std::to_string(pages) + "\n")))
        << info.stdoutText;
    EXPECT_NE(info.stdoutText.find("(A4)"), std::string::npos) << info.stdoutText;

    // With -layout, pdftotext keeps the lines of the page, and "-" sends the text to stdout. The
    // expected texts contain &, < and > and umlauts, which must arrive as written. The first and
    // last "Seite x von N" show that the page total was filled in on both ends.
    auto text = runProgram("/usr/bin/pdftotext", {"-layout", path, "-"});
    ASSERT_EQ(text.exitCode, 0);
    const std::string total = std::to_string(pages);
    for (const std::string& expected :
         {std::string("Katalog Müller & Söhne <GmbH>"), std::string("Größe & Maß <&>"),
          std::string("Gruppe 1 mit 50 Zeilen"), std::string("Summe Gruppe 1: 1.912,50"),
          std::string("Regel 299"), std::string("448,50"), std::string("Gesamt 67.725,00"),
          "Seite 1 von " + total, "Seite " + total + " von " + total})
        EXPECT_NE(text.stdoutText.find(expected), std::string::npos) << expected;
    // Page breaks fall between pages: one form feed after each page.
    EXPECT_EQ(std::count(text.stdoutText.begin(), text.stdoutText.end(), '\f'), pages);

    // pdffonts prints one row per font: name, type, encoding, then the emb, sub and uni columns
    // and the object number. The regex matches a row whose emb column is "no" followed by two
    // yes/no columns and two numbers, so any font that is not embedded fails the test.
    auto fonts = runProgram("/usr/bin/pdffonts", {path});
    EXPECT_NE(fonts.stdoutText.find("DejaVuSans"), std::string::npos) << fonts.stdoutText;
    std::regex notEmbedded(R"(\n\S+\s+.*\s+no\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+)");
    EXPECT_FALSE(std::regex_search(fonts.stdoutText, notEmbedded)) << fonts.stdoutText;
}

// formatting_info=True is needed for format_map and xf_list. The script sums and counts the number
// cells, prints the number format of the first one and looks for three texts. Exactly 150 numbers
// summing to kValueSum means only the value column is numeric: the group sums and the total arrive
// as text cells such as 'Gesamt 67.725,00'.
TEST_F(ReportExport, XlsCellsReadBackWithTheirTypes) {
    report::XlsExport xls;
    std::string path = exportTo(xls, "bericht.xls");
    std::string out = python(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
texts = [c.value for r in range(sh.nrows) for c in sh.row(r) if c.ctype == xlrd.XL_CELL_TEXT]
nums = [(r, c) for r in range(sh.nrows) for c in range(sh.ncols) if sh.cell_type(r, c) == xlrd.XL_CELL_NUMBER]
print(sum(sh.cell_value(r, c) for r, c in nums))
print(len(nums))
r, c = nums[0]
print(book.format_map[book.xf_list[sh.cell_xf_index(r, c)].format_key].format_str)
print('Katalog Müller & Söhne <GmbH>' in texts, 'Gesamt 67.725,00' in texts, 'Regel 17' in texts)
)",
                             path);
    EXPECT_EQ(out, std::string(kValueSum) + "\n150\n#,##0.00\nTrue True True\n");
}

// Cells are read through the SpreadsheetML namespace, and the ss:Type attribute separates numbers
// from strings. The number data must sum to the same value as in the XLS test, and there must be
// at least 300 + 12 rows.
TEST_F(ReportExport, XmlIsASpreadsheetWithTypedCells) {
    report::XmlExport xml;
    std::string path = exportTo(xml, "bericht.xml");
    std::string out = python(R"(
import sys, xml.etree.ElementTree as ET
ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet'}
root = ET.parse(sys.argv[1]).getroot()
data = root.findall('.//ss:Worksheet/ss:Table/ss:Row/ss:Cell/ss:Data', ns)
typ = '{urn:schemas-microsoft-com:office:spreadsheet}Type'
print(sum(float(d.text) for d in data if d.get(typ) == 'Number'))
texts = [d.text for d in data if d.get(typ) == 'String']
print('Größe & Maß <&>' in texts, 'Summe Gruppe 6: 20.662,50' in texts)
print(len(root.findall('.//ss:Row', ns)) >= 300 + 12)
)",
                             path);
    EXPECT_EQ(out, std::string(kValueSum) + "\nTrue True\nTrue\n");
}

// The raw bytes must hold only the escaped form of the special characters. The parser then decodes
// the entities (convert_charrefs) and must see the original texts. It counts start tags whose
// attributes include exactly class="page", and that count must equal the prepared page count.
TEST_F(ReportExport, HtmlIsOneEscapedUtf8File) {
    report::HtmlExport html;
    std::string path = exportTo(html, "bericht.html");
    std::string raw = testsupport::readFile(path);
    EXPECT_EQ(raw.find("<GmbH>"), std::string::npos);
    EXPECT_EQ(raw.find("Maß <&>"), std::string::npos);
    EXPECT_NE(raw.find("Größe &amp; Maß &lt;&amp;&gt;"), std::string::npos);
    std::string out = python(R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts = []
        self.pages = 0
    def handle_starttag(self, tag, attrs):
        if ('class', 'page') in attrs: self.pages += 1
    def handle_data(self, d):
        self.texts.append(d)
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(p.pages)
print('Katalog Müller & Söhne <GmbH>' in p.texts, 'Größe & Maß <&>' in p.texts)
)",
                             path);
    EXPECT_EQ(out, std::to_string(pages) + "\nTrue True\n");
}

// The file must begin with {\rtf1, and its braces must balance without the depth ever dropping
// below zero. The character after each backslash is skipped, so escaped braces such as \{ do not
// count.
TEST_F(ReportExport, RtfHasRowsPagesAndEscapedText) {
    report::RtfExport rtf;
    std::string path = exportTo(rtf, "bericht.rtf");
    std::string raw = testsupport::readFile(path);
    ASSERT_EQ(raw.rfind("{\\rtf1", 0), 0u);
    int depth = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\') {
            ++i;
            continue;
        }
        depth += raw[i] == '{' ? 1 : raw[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    for (unsigned char c : raw) ASSERT_LT(c, 0x80);
    EXPECT_NE(raw.find("Gr\\u246?\\u223?e & Ma\\u223? <&>"), std::string::npos);
    EXPECT_NE(raw.find("Regel 299\\cell"), std::string::npos);
    size_t breaks = 0;
    // Counts the occurrences of \page; the expected count is pages - 1, because a break stands
    // only between two pages.
    for (size_t p = raw.find("\\page"); p != std::string::npos; p = raw.find("\\page", p + 1))
        if (raw.compare(p, 6, "\\pagebb") != 0) ++breaks;
    EXPECT_EQ(breaks, static_cast<size_t>(pages - 1));
}

// Opening after export goes through the desktop opener; the file name must be set, and a file
// that cannot be written is an error, not a success.
TEST_F(ReportExport, FilterSettings) {
    testsupport::RecordingOpener opener;
    report::HtmlExport html;
    html.setOpenAfterExport(true);
    std::string path = exportTo(html, "offen.html");
    // The opener was called exactly once, with the exported HTML path.
    EXPECT_EQ(opener.opened, std::vector<std::string>{path});

    report::PdfExport pdf;
    // This filter has no file name yet, so the export returns the exact German message.
    EXPECT_EQ(f.report.exportTo(pdf), "Für den Export ist kein Dateiname angegeben.");
    pdf.setFileName(f.dir.path() + "fehlt/bericht.pdf");
    // The folder "fehlt" does not exist, so the file cannot be created. Neither failed export
    // reaches the opener, which still holds only the HTML path.
    EXPECT_NE(f.report.exportTo(pdf).find("kann nicht angelegt werden"), std::string::npos);
    EXPECT_EQ(opener.opened.size(), 1u);
}

// A report not prepared before is exported page by page (PDF, HTML): the files are those of the
// report prepared whole, page totals included, also when the page count stands in the body
// (the title) and not only in the page footers. Nothing stays prepared afterwards.
TEST(ReportExportPageByPage, WritesWhatThePreparedReportWrites) {
    // The template is run twice: once as it is, and once with the title replaced by "[TotalPages]
    // Seiten", so that the page total is also needed in the body. Each run first exports the
    // prepared report, then clears it and exports again page by page with the same filters, and
    // the PDF text and the raw HTML of both runs must be equal.
    ReportFixture f;
    std::string withTotal = reporttest::kFixtureTemplate;
    const std::string title = "Katalog [DSProjekt.\"Betreiber\"]";
    withTotal.replace(withTotal.find(title), title.size(), "[TotalPages] Seiten");
    for (const std::string& tmpl : {std::string(reporttest::kFixtureTemplate), withTotal}) {
        // f.dir.write stores the template under that name and returns its path for loading.
        ASSERT_EQ(f.report.loadFromFile(f.dir.write("seiten.fr3", tmpl)), "");
        ASSERT_EQ(f.report.prepareReport(), "");
        const size_t pages = f.report.preparedPages().pages.size();
        report::PdfExport pdf;
        report::HtmlExport html;
        // Both filters are reused with new names. The lambda returns the pdftotext output of the
        // PDF and the raw bytes of the HTML file.
        auto write = [&](const std::string& name) {
            pdf.setFileName(f.dir.path() + name + ".pdf");
            html.setFileName(f.dir.path() + name + ".html");
            EXPECT_EQ(f.report.exportTo(pdf), "");
            EXPECT_EQ(f.report.exportTo(html), "");
            auto text = runProgram("/usr/bin/pdftotext", {"-layout", pdf.fileName(), "-"});
            EXPECT_EQ(text.exitCode, 0);
            return std::make_pair(text.stdoutText, testsupport::readFile(html.fileName()));
        };
        const auto whole = write("ganz");
        f.report.clearPrepared();
        const auto paged = write("seitenweise");
        // The page-by-page export must not leave prepared pages behind.
        EXPECT_FALSE(f.report.prepared());
        EXPECT_EQ(paged.first, whole.first);
        EXPECT_EQ(paged.second, whole.second);
        const std::string total = std::to_string(pages);
        EXPECT_NE(paged.first.find("Seite " + total + " von " + total), std::string::npos);
        // One form feed per page, as in the prepared export.
        EXPECT_EQ(std::count(paged.first.begin(), paged.first.end(), '\f'),
                  static_cast<long>(pages));
        if (tmpl == withTotal) {
            // Only the template with the changed title has the total between tags in the body.
            EXPECT_NE(paged.second.find(">" + total + " Seiten<"), std::string::npos);
        }
    }
}

// Page by page, a template that does not compile, a missing name and an unwritable folder are
// errors before anything is written; no file is left behind.
TEST(ReportExportPageByPage, ErrorsLeaveNoFile) {
    // Loading succeeds with the misspelled field, so the unknown field is only reported when the
    // export compiles the report, and no PDF may exist afterwards.
    ReportFixture f;
    std::string bad = reporttest::kFixtureTemplate;
    const std::string field = "[DS1.\"MSR_Text\"]";
    bad.replace(bad.find(field), field.size(), "[DS1.\"MSR_Txt\"]");
    ASSERT_EQ(f.report.loadFromFile(f.dir.write("falsch.fr3", bad)), "");
    report::PdfExport pdf;
    pdf.setFileName(f.dir.path() + "falsch.pdf");
    EXPECT_NE(f.report.exportTo(pdf).find("unbekanntes Feld \"MSR_Txt\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf.fileName()));

    // A good template again, to reach the file name checks: an empty name gives the exact message,
    // and a missing folder gives an error without the folder being created.
    ASSERT_EQ(f.report.loadFromFile(f.templatePath), "");
    pdf.setFileName("");
    EXPECT_EQ(f.report.exportTo(pdf), "Für den Export ist kein Dateiname angegeben.");
    pdf.setFileName(f.dir.path() + "fehlt/bericht.pdf");
    EXPECT_NE(f.report.exportTo(pdf).find("kann nicht angelegt werden"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + "fehlt"));
}

// Texts that begin inside the box of the text before, lines of one band below each other,
// texts on a background that comes before them and under one that comes after them: one page,
// so that every format holds the same rows.
const char* const kOverlapTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Überdeckungen">
  <page width="210" height="297" left="20" top="10" right="10" bottom="10"/>
  <band type="PageHeader" height="25">
    <text left="0" top="0" width="120" height="5" bold="true">Betreiber</text>
    <text left="100" top="0" width="80" height="5" align="right">Stand rechts</text>
    <text left="0" top="5" width="120" height="5">Zweite Zeile</text>
    <text left="100" top="5" width="80" height="5" align="right">Datenbank: demo</text>
    <text left="0" top="11" width="180" height="7" size="14">Titel</text>
    <text left="0" top="18" width="180" height="6" fill="#dbe3ee" frame="top,bottom"></text>
    <text left="0" top="18.5" width="60" height="5">Spalte A</text>
    <text left="60" top="18.5" width="120" height="5" align="right">Spalte B</text>
  </band>
  <band type="MasterData" height="5" dataset="DS1">
    <text left="0" top="0" width="180" height="5" fill="#eef2f7" visible='DS1."MSR_Ebene" = 1'></text>
    <text left="0" top="0.5" width="25" height="4.5">[DS1."CALC_Code"]</text>
    <text left="25" top="0.5" width="100" height="4.5" indent='(DS1."MSR_Ebene" - 1) * 4'>[DS1."MSR_Text"]</text>
    <text left="125" top="0.5" width="55" height="4.5" align="right" format="#,##0.00 €">[DS1."CALC_Wert"]</text>
    <text left="120" top="0" width="60" height="5" fill="#d0d0d0"></text>
  </band>
  <band type="Summary" height="8">
    <line left="0" top="1" width="180" height="0"/>
    <text left="25" top="2" width="100" height="5" bold="true">Gesamt</text>
    <text left="125" top="2" width="55" height="5" align="right" format="#,##0.00 €">[SUM(DS1."CALC_Wert")]</text>
  </band>
</report>
)";

// The template over three rows, loaded.
struct OverlapReport {
    // The members are destroyed in reverse order of declaration, so report goes first, then ds1,
    // then rows. The report holds a pointer to ds1 and ds1 a pointer to rows, so each object that
    // is pointed to outlives the one that points to it.
    testsupport::TempDir dir;
    report::MemTable rows;
    report::ReportDataset ds1;
    report::Report report;

    // Fields are defined and the table is opened before rows are appended; each row is written
    // with append, setField and post. The user name "DS1" is what the template's expressions refer
    // to. Rows of level 1 show the fill (its visible condition), and the level-2 row is indented
    // (2 - 1) * 4.
    explicit OverlapReport(const std::string& tmpl = kOverlapTemplate) {
        rows.addField("MSR_Ebene", vq::TFieldType::ftInteger);
        rows.addField("CALC_Code", vq::TFieldType::ftString);
        rows.addField("MSR_Text", vq::TFieldType::ftString);
        rows.addField("CALC_Wert", vq::TFieldType::ftFloat);
        rows.open();
        for (const auto& [level, code, text, value] :
             std::vector<std::tuple<int, std::string, std::string, double>>{
                 {1, "1", "Kläranlage", 1234.5},
                 {2, "1.1", "Rechen", 100},
                 {1, "2", "Pumpwerk", 7}}) {
            rows.append();
            rows.setField("MSR_Ebene", level);
            rows.setField("CALC_Code", code);
            rows.setField("MSR_Text", text);
            rows.setField("CALC_Wert", value);
            rows.post();
        }
        ds1.setUserName("DS1");
        ds1.setDataSet(&rows);
        report.addDataset(&ds1);
        EXPECT_EQ(report.loadFromFile(dir.write("ueberdeckt.fr3", tmpl)), "");
    }
};

// SCOPED_TRACE names the format in any failure. Every filter must give the same rows; the empty
// fill texts add no row, and the total 1341.5 is 1234.5 + 100 + 7.
TEST(ReportExportOverlaps, EveryTextOfABandIsInEveryFormat) {
    OverlapReport r;
    const std::vector<testsupport::ReportRow> expected = {{"Betreiber", "Stand rechts"},
                                                          {"Zweite Zeile", "Datenbank: demo"},
                                                          {"Titel"},
                                                          {"Spalte A", "Spalte B"},
                                                          {"1", "Kläranlage", "1234.5"},
                                                          {"1.1", "Rechen", "100"},
                                                          {"2", "Pumpwerk", "7"},
                                                          {"Gesamt", "1341.5"}};
    report::PdfExport pdf;
    report::RtfExport rtf;
    report::HtmlExport html;
    report::XlsExport xls;
    report::XmlExport xml;
    for (report::ExportFilter* filter :
         std::vector<report::ExportFilter*>{&pdf, &rtf, &html, &xls, &xml}) {
        SCOPED_TRACE(filter->formatName());
        // The file name comes from each filter's own extension.
        filter->setFileName(r.dir.path() + "bericht." + filter->extension());
        ASSERT_EQ(r.report.exportTo(*filter), "");
        EXPECT_EQ(testsupport::readReportRows(filter->fileName()), expected);
    }
}

// The painter draws the texts after every fill: the amount stays visible under the background
// that the template places after it.
TEST(ReportExportOverlaps, NoFillCoversAText) {
    // The single page is rendered at 8 pixels per mm, an image of 1680 × 2376 pixels for 210 × 297
    // mm. The grey box (#d0d0d0, qGray 208) is placed after the amount and covers its box from 125
    // to 180 mm. Inside the amount's box, only pixels darker than 100, which means text, are
    // counted, so more than 20 of them shows that the text was drawn over the fill.
    OverlapReport r;
    ASSERT_EQ(r.report.prepareReport(), "");
    const report::PageDocument& doc = r.report.preparedPages();
    ASSERT_EQ(doc.pages.size(), 1u);
    constexpr double kPixelsPerMm = 8;
    QImage image(static_cast<int>(210 * kPixelsPerMm), static_cast<int>(297 * kPixelsPerMm),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        report::PagePainter(doc).paint(p, 0, kPixelsPerMm);
    }
    int dark = 0;
    for (const auto& band : doc.pages[0].bands)
        for (const auto& it : band.items)
            if (it.text == "1.234,50 €")
                for (int y = static_cast<int>(it.y * kPixelsPerMm);
                     y < (it.y + it.h) * kPixelsPerMm; ++y)
                    for (int x = static_cast<int>(it.x * kPixelsPerMm);
                         x < (it.x + it.w) * kPixelsPerMm; ++x)
                        dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

// Two texts of one line whose boxes begin at one place (a title and a note) both stand in the
// RTF: the second in a row of its own below the first.
TEST(ReportExportOverlaps, RtfKeepsTextsThatBeginAtOnePlace) {
    // A second text, "Vermerk", is inserted at the same left and top as "Titel". rowsInOrder
    // requires it to stand in a row of its own, after "Titel" and before the column headings.
    std::string tmpl = kOverlapTemplate;
    const std::string title =
        R"(<text left="0" top="11" width="180" height="7" size="14">Titel</text>)";
    tmpl.replace(tmpl.find(title), title.size(),
                 title + R"(<text left="0" top="11" width="40" height="5">Vermerk</text>)");
    OverlapReport r(tmpl);
    report::RtfExport rtf;
    rtf.setFileName(r.dir.path() + "bericht.rtf");
    ASSERT_EQ(r.report.exportTo(rtf), "");
    EXPECT_TRUE(testsupport::rowsInOrder(
        testsupport::readReportRows(rtf.fileName()),
        {{"Zweite Zeile", "Datenbank: demo"}, {"Titel"}, {"Vermerk"}, {"Spalte A", "Spalte B"}}));
}

}  // namespace
