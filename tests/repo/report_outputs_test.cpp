// The three reports as a user gets them: W260Repo run on requests against a copy of the demo
// database with edge cases (project codes with inner zero groups, which no rule stands for, and
// codes that differ only in writing, a rule text with letter pairs that fonts like to join). The
// files are read back by independent readers: pdftotext, openpyxl, xlrd and Python's XML parser.
// With W260_REX_PDF_DIR set, the PDFs are also copied there to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "older_catalogue.h"
#include "older_codes.h"
#include "pas_ParamRpc.h"
#include "rex_fixture.h"

namespace {

using repotest::FileThere;

const std::string kReports = std::string(W260_REPORTS_DIR) + "/";

// Prints the first sheet of an XLS (xlrd) or XML spreadsheet (ElementTree) in one form: a line
// per row, cells as "column:type:value" joined by "|", types s (text), n (number), d (date).
const char* const kDumpTable = R"PY(
import sys, xlrd, xml.etree.ElementTree as ET
path = sys.argv[1]
def num(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))
rows = []
if path.endswith('.xls'):
    book = xlrd.open_workbook(path)
    sh = book.sheet_by_index(0)
    for r in range(sh.nrows):
        cells = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append('%d:s:%s' % (c, cell.value))
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                cells.append('%d:n:%s' % (c, num(cell.value)))
            elif cell.ctype == xlrd.XL_CELL_DATE:
                cells.append('%d:d:%04d-%02d-%02d' % ((c,) + xlrd.xldate_as_tuple(cell.value, book.datemode)[:3]))
        rows.append(cells)
else:
    ss = '{urn:schemas-microsoft-com:office:spreadsheet}'
    table = ET.parse(path).getroot().find(ss + 'Worksheet').find(ss + 'Table')
    for row in table.findall(ss + 'Row'):
        cells, c = [], 0
        for cell in row.findall(ss + 'Cell'):
            if cell.get(ss + 'Index'):
                c = int(cell.get(ss + 'Index')) - 1
            data = cell.find(ss + 'Data')
            t = data.get(ss + 'Type')
            if t == 'Number':
                cells.append('%d:n:%s' % (c, num(data.text)))
            elif t == 'DateTime':
                cells.append('%d:d:%s' % (c, data.text[:10]))
            else:
                cells.append('%d:s:%s' % (c, data.text or ''))
            c += 1
        rows.append(cells)
for cells in rows:
    print('|'.join(cells))
)PY";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The project report's lines as printed in a PDF: each element's code and its sum.
std::vector<std::pair<std::string, std::string>> CodesAndSums(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> printed;
    for (const std::string& line : Lines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(\s*(\d+(?:\.\d+)*)\s.*\s(\S+ €)\s*)")))
            printed.emplace_back(m[1], m[2]);
    }
    return printed;
}

// The rows of a table that hold a text cell with exactly this text.
std::vector<int> RowsWithCell(const std::vector<std::string>& rows, const std::string& text) {
    std::vector<int> found;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::istringstream in(rows[r]);
        for (std::string cell; std::getline(in, cell, '|');) {
            const size_t colon = cell.find(':');
            if (cell.compare(colon + 1, std::string::npos, "s:" + text) == 0) {
                found.push_back(static_cast<int>(r));
                break;
            }
        }
    }
    return found;
}

class ReportOutputs : public rextest::RexRun {
protected:
    ReportOutputs() {
        // Rule 2.4 gets a text with "fi" and "ft"; the project structure holds entries with inner
        // zero groups ("1.0.0.7", "2.0.21") and one that ends in 0 ("2.0": the element of code 0
        // below 2, not 2 itself).
        exec(
            "UPDATE MSR_MasterRegeln SET MSR_Text = 'Pumpstation mit Zuluftfilter' "
            "WHERE MSR_ID = 6;"
            "DELETE FROM PSR_ProjektStruktur;" +
            ProjectRow(1, "1.2", 5) + ProjectRow(2, "1.2.3", 2) + ProjectRow(3, "1.0.0.7", 3) +
            ProjectRow(4, "2", 10) + ProjectRow(5, "2.0", 1) + ProjectRow(6, "2.0.21", 4) +
            ProjectRow(7, "2.4.7", 20));
    }

    // The project report's sums and its total in the HTML output (the texts as a browser reads
    // them) and in the RTF output (the amounts stand in the cells as they are).
    void HtmlUndRtf(const std::vector<std::pair<std::string, std::string>>& sums,
                    const std::string& total) {
        std::vector<std::string> expected;
        for (const auto& [code, amount] : sums) expected.push_back(amount);
        expected.push_back(total);
        auto html = repotest::Python(
            "import html.parser\n"
            "class P(html.parser.HTMLParser):\n"
            "    def handle_data(self, d):\n"
            "        if '€' in d: print(d.strip())\n"
            "P().feed(open('" +
            Ask("QEB81", "HTM").Rc_FileName() + "', encoding='utf-8').read())\n");
        ASSERT_EQ(html.exitCode, 0) << html.stderrText;
        EXPECT_EQ(Lines(html.stdoutText), expected);
        const std::string rtf = testsupport::readFile(Ask("QEB81", "RTF").Rc_FileName());
        for (const std::string& amount : expected)
            EXPECT_NE(rtf.find(amount.substr(0, amount.size() - 4)), std::string::npos) << amount;
    }

    std::string PdfOf(const std::string& methode, const std::string& user = "") {
        const std::string pdf = Ask(methode, "PDF", user).Rc_FileName();
        if (const char* keep = std::getenv("W260_REX_PDF_DIR"))
            repotest::CopyFile(pdf, std::string(keep) + "/" + methode + ".pdf");
        return pdf;
    }
};

// Each entry counts once: by hand, rule 1 gets 5 + 2, rule 2 gets 10 + 20; "1.0.0.7", "2.0" and
// "2.0.21" have no rule on their path (the catalogue has no rule of code 0) and follow the
// catalogue under "Nicht im Katalog" (3 + 1 + 4) with their codes as stored; the project 45.
const std::vector<std::pair<std::string, std::string>> kProjectSums = {
    {"1", "7,00 €"},       {"1.2", "7,00 €"},  {"1.2.3", "2,00 €"},
    {"2", "30,00 €"},      {"2.4", "20,00 €"}, {"2.4.7", "20,00 €"},
    {"1.0.0.7", "3,00 €"}, {"2.0", "1,00 €"},  {"2.0.21", "4,00 €"}};

TEST_F(ReportOutputs, ProjectSumsInThePdfAndTheWorkbook) {
    if (!FileThere(kReports + "QEB81.fr3") || !FileThere(kReports + "QEB81.xlsx"))
        GTEST_SKIP() << "templates not in " << kReports;
    const std::string text = repotest::PdfText(PdfOf("QEB81"));
    const std::vector<std::pair<std::string, std::string>> printed = CodesAndSums(text);
    EXPECT_EQ(printed, kProjectSums) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Gesamtkosten des Projekts\s+45,00 €)")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\s+Nicht im Katalog\s+8,00 €)"))) << text;
    EXPECT_NE(text.find("10 Positionen der Projektstruktur"), std::string::npos);

    const std::string book = Ask("QEB81", "XLSX").Rc_FileName();
    auto r = repotest::Python(
        "import openpyxl\n"
        "ws = openpyxl.load_workbook('" +
        book +
        "').active\n"
        "for r in range(5, ws.max_row + 1):\n"
        "    code, level, amount = ws[f'A{r}'].value, ws[f'B{r}'].value, ws[f'M{r}'].value\n"
        "    if isinstance(level, (int, float)):\n"
        "        text = ws.cell(row=r, column=2 + int(level)).value\n"
        "        print('|'.join([code or '', str(int(level)), '%.2f' % amount, text]))\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(
        Lines(r.stdoutText),
        (std::vector<std::string>{
            "1|1|7.00|Kläranlage", "1.2|2|7.00|Biologische Reinigung",
            "1.2.3|3|2.00|Belebungsbecken", "2|1|30.00|Abwasserpumpwerk",
            "2.4|2|20.00|Pumpstation mit Zuluftfilter", "2.4.7|3|20.00|Pumpensumpf",
            "|1|8.00|Nicht im Katalog", "1.0.0.7|2|3.00|keine Regel 1.0 im Katalog",
            "2.0|2|1.00|keine Regel im Katalog", "2.0.21|2|4.00|keine Regel 2.0 im Katalog"}));
}

// The project rows of older data (older_codes.h), the n-th with n €, as W260Repo prints them: a
// row whose code names an element counts at that element (the rules of code 0 among them), any
// other under "Nicht im Katalog" as no code; the total is the project's.
TEST_F(ReportOutputs, OlderCodesCountAtTheElementTheyNameOrApart) {
    if (!FileThere(kReports + "QEB81.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    std::string script = std::string("DELETE FROM PSR_ProjektStruktur;") + testsupport::kCodeNull;
    int n = 0, ohne = 0, keine = 0;
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        ++n;
        script += ProjectRow(n, a.gespeichert, n);
        if (!*a.element) {
            ohne += n;
            ++keine;
        }
    }
    exec(script);
    const std::string text = repotest::PdfText(PdfOf("QEB81"));
    const std::vector<std::pair<std::string, std::string>> printed = CodesAndSums(text);
    n = 0;
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        ++n;
        if (!*a.element) continue;
        SCOPED_TRACE(a.art);
        const std::pair<std::string, std::string> zeile{a.element, std::to_string(n) + ",00 €"};
        EXPECT_NE(std::find(printed.begin(), printed.end(), zeile), printed.end()) << text;
    }
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\\n\\s+Nicht im Katalog\\s+" + std::to_string(ohne) + ",00 €")))
        << text;
    int gruende = 0;
    for (std::size_t at = text.find("kein gültiger Code"); at != std::string::npos;
         at = text.find("kein gültiger Code", at + 1))
        ++gruende;
    EXPECT_EQ(gruende, keine) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Gesamtkosten des Projekts\\s+" +
                                                   std::to_string(n * (n + 1) / 2) + ",00 €")))
        << text;
}

// An element of the project that the filter hides (the element code 1 below the part group
// code 1, written so by older data) is printed with its amount, and every sum above it is over
// the rows printed: nothing is summed that the report does not show.
TEST_F(ReportOutputs, AHiddenElementOfTheProjectIsPrintedWithItsAmount) {
    if (!FileThere(kReports + "QEB81.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    exec(ProjectRow(8, "1.1.1.1.1", 6) +
         "INSERT INTO FLT_Filter (FLT_ID, FLT_Ebene, FLT_Code, FLT_ErgebnisEbene, "
         "FLT_ErgebnisCode, FLT_FilterEbene, FLT_FilterCode, FLT_Wert) VALUES (20, 4, 1, 5, 1, 3, "
         "1, 1);");
    const std::string text = repotest::PdfText(PdfOf("QEB81"));
    const std::vector<std::pair<std::string, std::string>> printed = CodesAndSums(text);
    EXPECT_EQ(printed, (std::vector<std::pair<std::string, std::string>>{{"1", "13,00 €"},
                                                                         {"1.1", "6,00 €"},
                                                                         {"1.1.1", "6,00 €"},
                                                                         {"1.1.1.1", "6,00 €"},
                                                                         {"1.1.1.1.1", "6,00 €"},
                                                                         {"1.2", "7,00 €"},
                                                                         {"1.2.3", "2,00 €"},
                                                                         {"2", "30,00 €"},
                                                                         {"2.4", "20,00 €"},
                                                                         {"2.4.7", "20,00 €"},
                                                                         {"1.0.0.7", "3,00 €"},
                                                                         {"2.0", "1,00 €"},
                                                                         {"2.0.21", "4,00 €"}}))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Gesamtkosten des Projekts\s+51,00 €)")))
        << text;
}

// Older data: a gap and a double in one group's running numbers, filter rows of other levels,
// of value 0 and without value. The catalogue lists what the tree shows: every rule of the
// group by number and id, the rule behind the gap with its elements, and all elements but the
// one the active row hides; the project report has the amounts behind the gap and on the
// double, and every sum above them counts them.
TEST_F(ReportOutputs, OlderDataListsEveryRuleTheTreeShows) {
    if (!FileThere(kReports + "QEB81.fr3") || !FileThere(kReports + "QEB81.xlsx"))
        GTEST_SKIP() << "templates not in " << kReports;
    exec(testsupport::kOlderCatalogue);
    const std::string text = repotest::PdfText(PdfOf("QEB91"));
    std::vector<std::string> gedruckt;
    for (const std::string& line : Lines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(\s*(7(?:\.\d+)*)\s.*)")))
            gedruckt.push_back(m[1]);
    }
    EXPECT_EQ(gedruckt, std::vector<std::string>(std::begin(testsupport::kOlderCatalogueCodes),
                                                 std::end(testsupport::kOlderCatalogueCodes)))
        << text;
    EXPECT_TRUE(repotest::InOrder(text, {"Rohbau", "Betonarbeiten", "Ausrüstung", "Steuerung",
                                         "Nachrüstung", "Schieber", "Spülkippe"}));
    EXPECT_EQ(text.find("Schalungsarbeiten"), std::string::npos);

    const std::string book = Ask("QEB81", "XLSX").Rc_FileName();
    auto r = repotest::Python(
        "import openpyxl\n"
        "ws = openpyxl.load_workbook('" +
        book +
        "').active\n"
        "for r in range(5, ws.max_row + 1):\n"
        "    code, level, amount = ws[f'A{r}'].value, ws[f'B{r}'].value, ws[f'M{r}'].value\n"
        "    if code and isinstance(level, (int, float)) and code.startswith('7'):\n"
        "        print(code, int(level), '%.2f' % amount)\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Lines(r.stdoutText),
              (std::vector<std::string>{"7 1 3700.00", "7.6 2 3700.00", "7.6.11 3 3700.00",
                                        "7.6.11.7 4 1200.00", "7.6.11.8 4 2500.00",
                                        "7.6.11.8.18 5 2500.00"}));
}

// Amounts so large that their sum is no finite number (two rows of 1E308, stored by some other
// program): every output type is still made and answered, the sum written as "INF" or, in the
// spreadsheets, as the error cell #NUM!.
// The catalogue reads the filter as the pages do: of several rows of one element the first (the
// lowest FLT_ID) decides, and elements whose codes are wider than four digits or negative each
// have rows of their own, so that hiding 12345 below 1.1.1.2 hides no other. Below 1.1.2.2, in
// another plant part, every element is printed.
TEST_F(ReportOutputs, TheCatalogueLeavesOutWhatEachElementsFirstFilterRowHides) {
    std::vector<std::pair<int, bool>> faelle;  // element code, printed below 1.1.1.2
    for (const testsupport::MehrereFilterZeilen& f : testsupport::kMehrereFilterZeilen)
        faelle.emplace_back(f.code, f.sichtbar);
    std::string script = testsupport::MehrereFilterZeilenScript();
    int rule = 900;
    for (const int code : {9999, 10000, 12345, -999, -1000, INT_MAX, INT_MIN}) {
        script += Rule(rule, 5, code, rule, 2, "Element " + std::to_string(code));
        ++rule;
        faelle.emplace_back(code, code != 12345);
    }
    script +=
        "INSERT INTO FLT_Filter (FLT_ID, FLT_Ebene, FLT_Code, FLT_ErgebnisEbene, "
        "FLT_ErgebnisCode, FLT_FilterEbene, FLT_FilterCode, FLT_Wert) VALUES (20, 4, 2, 5, "
        "12345, 3, 1, 1);";
    exec(script);
    std::set<std::string> gedruckt;
    for (const std::string& line : Lines(repotest::PdfText(PdfOf("QEB91")))) {
        std::istringstream words(line);
        std::string code;
        if (words >> code) gedruckt.insert(code);
    }
    for (const auto& [nummer, sichtbar] : faelle) {
        const std::string code = std::to_string(nummer);
        EXPECT_EQ(gedruckt.count("1.1.1.2." + code), sichtbar ? 1u : 0u) << code;
        EXPECT_EQ(gedruckt.count("1.1.2.2." + code), 1u) << code;
    }
}

TEST_F(ReportOutputs, ProjectSumsBeyondEveryNumberAreStillWritten) {
    if (!FileThere(kReports + "QEB81.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    exec(
        "DELETE FROM PSR_ProjektStruktur;"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES (1, '1.2', 1E308);"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES (2, '1.3', 1E308)");
    EXPECT_TRUE(std::regex_search(repotest::PdfText(PdfOf("QEB81")),
                                  std::regex(R"(Gesamtkosten des Projekts\s+INF)")));
    for (const char* typ : {"HTM", "RTF"}) {
        SCOPED_TRACE(typ);
        std::ifstream in(Ask("QEB81", typ).Rc_FileName(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("INF"), std::string::npos);
    }
    for (const char* typ : {"XLS", "XML"}) {
        SCOPED_TRACE(typ);
        const std::string file = Ask("QEB81", typ).Rc_FileName();
        auto r = repotest::Python(
            "import sys, xlrd, xml.etree.ElementTree as ET\n"
            "p = '" +
            file +
            "'\n"
            "if p.endswith('.xls'):\n"
            "    sh = xlrd.open_workbook(p).sheet_by_index(0)\n"
            "    print(sum(1 for r in range(sh.nrows) for c in range(sh.ncols)\n"
            "              if sh.cell(r, c).ctype == xlrd.XL_CELL_ERROR))\n"
            "else:\n"
            "    ss = '{urn:schemas-microsoft-com:office:spreadsheet}'\n"
            "    print(sum(1 for d in ET.parse(p).iter(ss + 'Data')\n"
            "              if d.get(ss + 'Type') == 'Error' and d.text == '#NUM!'))\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_GT(std::stoi(r.stdoutText), 0) << r.stdoutText;
    }
    const vq::TParamRpcResponse book = Ask("QEB81", "XLSX");
    auto r = repotest::Python("import openpyxl\nopenpyxl.load_workbook('" + book.Rc_FileName() +
                              "')\nprint('ok')\n");
    EXPECT_EQ(r.stdoutText, "ok\n") << r.stderrText;
}

// Amounts the client accepts (15 digits, two decimals) whose sums go beyond 15 digits: every
// output prints them to the cent, and whole. 1.2 gets 9.999.999.999.999,99 + 8.500 =
// 10.000.000.008.499,99 (a double holds it, 15 digits do not); 2.4 gets
// -999.999.999.999.999 - 0,01, the widest amount there is and beyond what a double holds to the
// cent. The spreadsheets' number cells stay numbers: XML keeps every digit
// in its cell text; an XLS or XLSX cell is a double and holds the nearest one.
TEST_F(ReportOutputs, ProjectSumsBeyondFifteenDigitsAreExactToTheCent) {
    if (!FileThere(kReports + "QEB81.fr3") || !FileThere(kReports + "QEB81.xlsx"))
        GTEST_SKIP() << "templates not in " << kReports;
    exec(
        "DELETE FROM PSR_ProjektStruktur;"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES "
        "(1, '1.2', 9999999999999.99), (2, '1.2.3', 8500), (3, '2.4', -999999999999999), "
        "(4, '2.4.7', -0.01)");
    const std::vector<std::pair<std::string, std::string>> sums = {
        {"1", "10.000.000.008.499,99 €"},
        {"1.2", "10.000.000.008.499,99 €"},
        {"1.2.3", "8.500,00 €"},
        {"2", "-999.999.999.999.999,01 €"},
        {"2.4", "-999.999.999.999.999,01 €"},
        {"2.4.7", "-0,01 €"}};
    const std::string total = "-989.999.999.991.499,02 €";

    const std::string text = repotest::PdfText(PdfOf("QEB81"));
    const std::vector<std::pair<std::string, std::string>> printed = CodesAndSums(text);
    EXPECT_EQ(printed, sums) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Gesamtkosten des Projekts\\s+" + total)))
        << text;

    // Nothing of an amount is cut off: its digits lie inside the text box the template gives
    // it, and the "€" stands on the same line.
    auto boxes = repotest::Python(R"PY(
import re, subprocess, xml.etree.ElementTree as ET
t = ET.parse(')PY" + kReports + R"PY(QEB81.fr3').getroot()
pt = 72 / 25.4
left = float(t.find('page').get('left'))
box = {o.get('name'): ((left + float(o.get('left'))) * pt, (left + float(o.get('left')) + float(o.get('width'))) * pt)
       for o in t.iter('text') if o.get('name') in ('Betrag', 'Gesamt')}
words = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>([^<]*)</word>',
                   subprocess.run(['/usr/bin/pdftotext', '-bbox', ')PY" +
                                  PdfOf("QEB81") + R"PY(', '-'],
                                  capture_output=True, text=True).stdout)
amounts = [w for w in words if re.fullmatch(r'-?[\d.]+,\d\d', w[3])]
lines = {w[1] for w in amounts}
for x0, y, x1, text in amounts:
    b = box['Gesamt' if text == '-989.999.999.991.499,02' else 'Betrag']
    print(text, b[0] <= float(x0) and float(x1) <= b[1])
print(all(w[1] in lines for w in words if w[3] == '€'))
)PY");
    ASSERT_EQ(boxes.exitCode, 0) << boxes.stderrText;
    EXPECT_EQ(Lines(boxes.stdoutText),
              (std::vector<std::string>{"10.000.000.008.499,99 True", "10.000.000.008.499,99 True",
                                        "8.500,00 True", "-999.999.999.999.999,01 True",
                                        "-999.999.999.999.999,01 True", "-0,01 True",
                                        "-989.999.999.991.499,02 True", "True"}));

    HtmlUndRtf(sums, total);

    // The amounts of each spreadsheet in row order (the Kostenart column left out), each with
    // whether it is the double nearest to the exact sum: XML cells hold the exact digits, XLS and
    // XLSX cells a double (999.999.999.999.999,01 has no double of its own).
    const std::string reader = R"PY(
import sys, xlrd, openpyxl, xml.etree.ElementTree as ET
path = sys.argv[1]
exact = ['10000000008499.99', '10000000008499.99', '8500', '-999999999999999.01',
         '-999999999999999.01', '-0.01', '-989999999991499.02']
values = []
if path.endswith('.xls'):
    sh = xlrd.open_workbook(path).sheet_by_index(0)
    cells = [(r, c) for r in range(sh.nrows) for c in range(sh.ncols)]
    skip = [c for r, c in cells if sh.cell(r, c).value == 'Kostenart']
    values = [repr(sh.cell(r, c).value) for r, c in cells
              if sh.cell(r, c).ctype == xlrd.XL_CELL_NUMBER and c not in skip]
elif path.endswith('.xml'):
    ss = '{urn:schemas-microsoft-com:office:spreadsheet}'
    values = [d.text for d in ET.parse(path).iter(ss + 'Data')
              if d.get(ss + 'Type') == 'Number' and d.text != '30']
else:
    ws = openpyxl.load_workbook(path).active
    values = [repr(float(ws['M%d' % r].value)) for r in range(5, 11)]
for v, e in zip(values, exact):
    print(v, v == e or float(v) == float(e))
print(len(values))
)PY";
    const std::map<std::string, std::vector<std::string>> cells = {
        {"XML",
         {"10000000008499.99 True", "10000000008499.99 True", "8500 True",
          "-999999999999999.01 True", "-999999999999999.01 True", "-0.01 True",
          "-989999999991499.02 True", "7"}},
        {"XLS",
         {"10000000008499.99 True", "10000000008499.99 True", "8500.0 True",
          "-999999999999999.0 True", "-999999999999999.0 True", "-0.01 True",
          "-989999999991499.0 True", "7"}},
        // The workbook sums its total with a formula of its own.
        {"XLSX",
         {"10000000008499.99 True", "10000000008499.99 True", "8500.0 True",
          "-999999999999999.0 True", "-999999999999999.0 True", "-0.01 True", "6"}},
    };
    for (const auto& [typ, expectedCells] : cells) {
        SCOPED_TRACE(typ);
        auto r = testsupport::runProgram("/usr/bin/python3",
                                         {"-c", reader, Ask("QEB81", typ).Rc_FileName()});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(Lines(r.stdoutText), expectedCells);
    }
}

// Amounts an older program stored as text, as German planners write them, count in every output
// as the project page counts them. A text that no reading makes an amount makes no output: every
// output type is answered with the row that holds it.
TEST_F(ReportOutputs, AmountsStoredAsTextCountAsPlannersWriteThem) {
    if (!FileThere(kReports + "QEB81.fr3") || !FileThere(kReports + "QEB81.xlsx"))
        GTEST_SKIP() << "templates not in " << kReports;
    const std::vector<std::string> typen = {"PDF", "HTM", "RTF", "XLS", "XML", "XLSX"};
    exec(
        "DELETE FROM PSR_ProjektStruktur;"
        "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES "
        "(1, '1.2', '1.042.000,00'), (2, '1.2.3', '8.500,00'), (3, '2.4.7', 'abc')");
    const auto ausgaben = [&] {
        return std::distance(std::filesystem::directory_iterator(out),
                             std::filesystem::directory_iterator());
    };
    for (const std::string& typ : typen) {
        SCOPED_TRACE(typ);
        const vq::TParamRpcResponse rc = Answer("QEB81", typ);
        EXPECT_EQ(rc.Rc_Code(), 1);
        EXPECT_EQ(rc.Rc_Text().rfind("In der Zeile 2.4.7 der Kostenplanung steht „abc“, und das "
                                     "ist kein Betrag.",
                                     0),
                  0u)
            << rc.Rc_Text();
        EXPECT_EQ(rc.Rc_FileName(), "");
        EXPECT_EQ(ausgaben(), 0);
    }

    exec("UPDATE PSR_ProjektStruktur SET PSR_Betrag = '12,50' WHERE PSR_ID = 3");
    const std::vector<std::pair<std::string, std::string>> sums = {
        {"1", "1.050.500,00 €"}, {"1.2", "1.050.500,00 €"}, {"1.2.3", "8.500,00 €"},
        {"2", "12,50 €"},        {"2.4", "12,50 €"},        {"2.4.7", "12,50 €"}};
    const std::string total = "1.050.512,50 €";
    const std::string text = repotest::PdfText(PdfOf("QEB81"));
    EXPECT_EQ(CodesAndSums(text), sums) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Gesamtkosten des Projekts\\s+" + total)))
        << text;
    HtmlUndRtf(sums, total);

    // The amounts of each spreadsheet in row order (the Kostenart column left out); the
    // workbook sums its total with a formula of its own.
    const std::string reader = R"PY(
import sys, xlrd, openpyxl, xml.etree.ElementTree as ET
path = sys.argv[1]
if path.endswith('.xls'):
    sh = xlrd.open_workbook(path).sheet_by_index(0)
    cells = [(r, c) for r in range(sh.nrows) for c in range(sh.ncols)]
    skip = [c for r, c in cells if sh.cell(r, c).value == 'Kostenart']
    values = [sh.cell(r, c).value for r, c in cells
              if sh.cell(r, c).ctype == xlrd.XL_CELL_NUMBER and c not in skip]
elif path.endswith('.xml'):
    ss = '{urn:schemas-microsoft-com:office:spreadsheet}'
    values = [float(d.text) for d in ET.parse(path).iter(ss + 'Data')
              if d.get(ss + 'Type') == 'Number' and d.text != '30']
else:
    ws = openpyxl.load_workbook(path).active
    values = [ws['M%d' % r].value for r in range(5, ws.max_row + 1)
              if isinstance(ws['M%d' % r].value, (int, float))]
for v in values:
    print('%.2f' % v)
)PY";
    const std::vector<std::string> zellen = {"1050500.00", "1050500.00", "8500.00",   "12.50",
                                             "12.50",      "12.50",      "1050512.50"};
    for (const std::string typ : {"XLS", "XML", "XLSX"}) {
        SCOPED_TRACE(typ);
        auto r = testsupport::runProgram("/usr/bin/python3",
                                         {"-c", reader, Ask("QEB81", typ).Rc_FileName()});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(
            Lines(r.stdoutText),
            typ == "XLSX" ? std::vector<std::string>(zellen.begin(), zellen.end() - 1) : zellen);
    }
}

// The PDF of every report: letters, not ligature glyphs, so that "filter" is found; a footer
// without a user name ends with the date, with one it names the user.
TEST_F(ReportOutputs, PdfTextReadsLetterForLetter) {
    if (!FileThere(kReports + "QEB94.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    for (const std::string methode : {"QEB91", "QEB94", "QEB81"}) {
        SCOPED_TRACE(methode);
        const std::string text = repotest::PdfText(PdfOf(methode));
        EXPECT_NE(text.find("Pumpstation mit Zuluftfilter"), std::string::npos) << text;
        for (int lig = 0xFB00; lig <= 0xFB06; ++lig) {
            const char bytes[] = {'\xEF', '\xAC', static_cast<char>(0x80 + (lig - 0xFB00)), 0};
            EXPECT_EQ(text.find(bytes), std::string::npos) << std::hex << lig;
        }
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(erstellt am \d\d\.\d\d\.\d{4} +Seite)")))
            << text;
        EXPECT_EQ(text.find("·  "), std::string::npos) << text;
    }
    EXPECT_NE(repotest::PdfText(PdfOf("QEB94")).find("Durchflussmessung"), std::string::npos);
    EXPECT_TRUE(std::regex_search(repotest::PdfText(PdfOf("QEB91", "Verwaltung")),
                                  std::regex(R"(erstellt am \d\d\.\d\d\.\d{4} · Verwaltung )")));
}

// Rules by level run over several pages: a page never begins with a group's footer, and a level
// that goes on on a new page starts it with its heading again.
TEST_F(ReportOutputs, LevelsKeepTheirFooterAndRepeatTheirHeading) {
    if (!FileThere(kReports + "QEB94.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    const std::string pdf = PdfOf("QEB94");
    auto info = testsupport::runProgram("/usr/bin/pdfinfo", {pdf});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.stdoutText, m, std::regex(R"(Pages:\s+(\d+))")));
    const int pages = std::stoi(m[1]);
    ASSERT_GE(pages, 2);
    for (int p = 2; p <= pages; ++p) {
        auto r = testsupport::runProgram("/usr/bin/pdftotext", {"-layout", "-f", std::to_string(p),
                                                                "-l", std::to_string(p), pdf, "-"});
        // The first line after the page header (which ends with the subtitle).
        const std::vector<std::string> lines = Lines(r.stdoutText);
        size_t i = 0;
        while (i < lines.size() && lines[i].find("beiden Kostenarten") == std::string::npos) ++i;
        while (++i < lines.size() && lines[i].find_first_not_of(' ') == std::string::npos) {
        }
        ASSERT_LT(i, lines.size()) << r.stdoutText;
        EXPECT_TRUE(std::regex_search(lines[i], std::regex(R"(^\s*Ebene \d: Anlagen-)")))
            << "page " << p << ":\n"
            << r.stdoutText;
    }
}

// XLS and XML of every report are one table: each text object its own cell, the page header
// (with the column captions) at the top and the page footer at the bottom once, each level
// heading once, numbers as numbers; both formats hold the same table.
TEST_F(ReportOutputs, SpreadsheetExportsAreOneTable) {
    if (!FileThere(kReports + "QEB94.fr3")) GTEST_SKIP() << "templates not in " << kReports;
    struct Case {
        const char* methode;
        const char* title;
        std::vector<std::string> once;  // texts that stand in exactly one cell
        // A row's text cell and a number cell ("column:n:value") of that row.
        std::vector<std::pair<std::string, std::string>> numbers;
    };
    const std::vector<Case> cases = {
        {"QEB91",
         "Katalog der Kostenregeln",
         {"Code", "Bezeichnung", "Kostenart",
          "Masterstruktur mit Code, Bezeichnung und Kostenart je Regel"},
         {{"1", "4:n:30"}}},
        {"QEB94",
         "Kostenregeln nach Ebenen",
         {"Ebene 2: Anlagen-Bereich unter Anlagen-Typ",
          "Ebene 5: Anlagen-Anlagen-Element unter Anlagen-Teilgruppe", "Regeln insgesamt: 57"},
         {{"Pumpstation mit Zuluftfilter", ":n:30"}}},
        {"QEB81",
         "Projektkosten nach Kostenregeln",
         {"Code", "Betrag", "Gesamtkosten des Projekts", "10 Positionen der Projektstruktur",
          "Nicht im Katalog"},
         // The total stands in the amount column.
         {{"2", "5:n:30"}, {"Nicht im Katalog", "5:n:8"}, {"Gesamtkosten des Projekts", "5:n:45"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.methode);
        std::vector<std::string> tables;
        for (const std::string typ : {"XLS", "XML"}) {
            const std::string file = Ask(c.methode, typ).Rc_FileName();
            auto r = testsupport::runProgram("/usr/bin/python3", {"-c", kDumpTable, file});
            ASSERT_EQ(r.exitCode, 0) << r.stderrText;
            tables.push_back(r.stdoutText);
        }
        EXPECT_EQ(tables[0], tables[1]);
        const std::vector<std::string> rows = Lines(tables[0]);
        ASSERT_GT(rows.size(), 10u);
        EXPECT_EQ(RowsWithCell(rows, "Abwasserverband Musterstadt"), std::vector<int>{0});
        EXPECT_EQ(RowsWithCell(rows, c.title).size(), 1u) << tables[0];
        for (const auto& text : c.once) EXPECT_EQ(RowsWithCell(rows, text).size(), 1u) << text;
        int footers = 0;
        for (const auto& row : rows) footers += row.find(":s:Seite ") != std::string::npos;
        EXPECT_EQ(footers, 1);
        EXPECT_TRUE(std::regex_search(rows.back(), std::regex(R"(:s:Seite (\d+) von \1$)")))
            << rows.back();
        for (const auto& [text, number] : c.numbers) {
            const std::vector<int> found = RowsWithCell(rows, text);
            ASSERT_FALSE(found.empty()) << text;
            const std::string& row = rows[static_cast<size_t>(found[0])];
            EXPECT_NE(("|" + row + "|").find(number + "|"), std::string::npos) << row;
        }
    }
}

// The sample request of the README, with its folders put here, runs as it stands: the output
// lands in the request's folder under the pattern's name, the answer is enciphered into the
// request file.
TEST_F(ReportOutputs, ReadmeSampleRequestRuns) {
    const std::string readme = testsupport::readFile(kReports + "../README.md");
    const size_t section = readme.find("## Running a report by hand");
    ASSERT_NE(section, std::string::npos);
    const size_t start = readme.find("```ini\n", section);
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("```", start + 7);
    std::string request = readme.substr(start + 7, end - start - 7);
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"/srv/w260/planung.db", file},
                                                          {"/opt/w260/reports/", kReports},
                                                          {"/srv/w260/ausgabe/", out}}) {
        const size_t at = request.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        request.replace(at, from.size(), to);
    }
    const std::string exchange = out + "REPO0001.REP";
    { std::ofstream(exchange, std::ios::binary) << request; }
    ASSERT_EQ(server.Run({exchange}).exitCode, 0);
    EXPECT_EQ(testsupport::readFile(exchange).rfind("VQCRYPT", 0), 0u);
    vq::TParamRpc back;
    ASSERT_TRUE(back.LoadIni(exchange));
    EXPECT_EQ(back.Pr_Response()->Rc_Code(), 0) << back.Pr_Response()->Rc_Text();
    EXPECT_EQ(back.Pr_Response()->Rc_FileName(), out + "Katalog0001.pdf");
    EXPECT_TRUE(std::regex_search(
        repotest::PdfText(out + "Katalog0001.pdf"),
        std::regex(R"(Katalog der Kostenregeln · erstellt am \d\d\.\d\d\.\d{4} · Verwaltung)")));
}

}  // namespace
