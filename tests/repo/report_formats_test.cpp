// The three reports in every output format, made by W260Repo on the demo data and on older
// data, and read back by independent readers (report_rows.py of the test support: pdftotext,
// xlrd, openpyxl, Python's XML and HTML parsers, a small RTF reader). The formats are compared
// with each other: the paged ones (PDF, RTF, HTML) hold the same rows, the spreadsheets (XLS,
// XML) the same rows with the page header and footer once; and each holds what a reader looks
// for: every line of the page head, the rows of level 1 with their amounts, "Nicht im Katalog"
// with its sum, and codes of any length whole.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "older_catalogue.h"
#include "report_rows.h"
#include "rex_fixture.h"

namespace {

using testsupport::ReportRow;

// Project rows of older data that no rule stands for: a code whose path misses a rule, and codes
// of more than 50 characters (38 parts; numbers of 24 digits).
const std::string kCode38 =
    "10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29.30.31.32.33.34.35.36.37.38.39.40."
    "41.42.43.44.45.46.47";
const std::string kCodeLongNumbers = "7.6.11.123456789012345678901234.987654321098765432109876";

class ReportFormats : public rextest::RexRun {
protected:
    // The older catalogue with its project rows, and project rows that no rule stands for.
    void UseOlderData() {
        exec(std::string(testsupport::kOlderCatalogue) + ProjectRow(951, "1.9.1", 12) +
             ProjectRow(952, kCode38, 150) + ProjectRow(953, kCodeLongNumbers, 25.5));
    }
};

const char* const kFormats[] = {"PDF", "RTF", "HTM", "XLS", "XML", "XLSX"};

// A row a reader looks for; rows of the printed page (page head, footer, totals) are not in the
// workbooks, which have a head of their own.
struct Expected {
    ReportRow cells;
    bool printedOnly = false;
};

std::vector<Expected> PageHead(const std::string& title, const std::string& subtitle) {
    return {{{"Abwasserverband Musterstadt", "Stichtag: TT.MM.JJJJ"}, true},
            {{"Technische Planung", "Datenbank: demo"}, true},
            {{title}, true},
            {{subtitle}, true}};
}

Expected Footer(const std::string& title) {
    return {{title + " · erstellt am TT.MM.JJJJ · Verwaltung"}, true};
}

struct Report {
    const char* methode;
    bool workbook;
    std::vector<Expected> expected;
};

std::vector<Report> Reports(bool older) {
    std::vector<Report> reports;

    Report catalogue{"QEB91", true,
                     PageHead("Katalog der Kostenregeln",
                              "Masterstruktur mit Code, Bezeichnung und Kostenart je Regel")};
    catalogue.expected.push_back({{"Code", "Bezeichnung", "Kostenart"}, true});
    catalogue.expected.push_back({{"1", "Kläranlage"}});
    catalogue.expected.push_back({{"2", "Abwasserpumpwerk"}});
    if (older) catalogue.expected.push_back({{"7", "Regenbecken"}});
    catalogue.expected.push_back(Footer("Katalog der Kostenregeln"));
    reports.push_back(catalogue);

    Report levels{"QEB94", false,
                  PageHead("Kostenregeln nach Ebenen",
                           "Jede Regel mit ihrer übergeordneten Regel und beiden Kostenarten")};
    levels.expected.push_back({{"Ebene 2: Anlagen-Bereich unter Anlagen-Typ"}});
    levels.expected.push_back({{"Nr.", "Anlagen-Typ (übergeordnet)", "Nr.", "Anlagen-Bereich",
                                "Kostenart 1", "Kostenart 2"}});
    levels.expected.push_back({{"1", "Kläranlage", "1", "Mechanische Reinigung", "30", "30"}});
    levels.expected.push_back({{"2", "Abwasserpumpwerk", "4", "Pumpstation", "30", "30"}});
    if (older)
        levels.expected.push_back({{"7", "Regenbecken", "6", "Regenüberlaufbecken", "30", "30"}});
    for (const char* heading : {"Ebene 3: Anlagen-Teil unter Anlagen-Bereich",
                                "Ebene 4: Anlagen-Teilgruppe unter Anlagen-Teil",
                                "Ebene 5: Anlagen-Anlagen-Element unter Anlagen-Teilgruppe"})
        levels.expected.push_back({{heading}});
    levels.expected.push_back(Footer("Kostenregeln nach Ebenen"));
    reports.push_back(levels);

    Report project{"QEB81", true,
                   PageHead("Projektkosten nach Kostenregeln",
                            "Beträge der Projektstruktur je Regel, jeweils einschließlich aller "
                            "untergeordneten Positionen")};
    project.expected.push_back({{"Code", "Bezeichnung", "Kostenart", "Betrag"}, true});
    project.expected.push_back({{"1", "Kläranlage", "1053400"}});
    project.expected.push_back({{"2", "Abwasserpumpwerk", "54000"}});
    if (older) {
        project.expected.push_back({{"7", "Regenbecken", "3700"}});
        project.expected.push_back({{"Nicht im Katalog", "187.5"}});
        project.expected.push_back({{"1.9.1", "keine Regel 1.9 im Katalog", "12"}});
        project.expected.push_back({{kCode38, "kein gültiger Code", "150"}});
        project.expected.push_back({{kCodeLongNumbers, "kein gültiger Code", "25.5"}});
    }
    project.expected.push_back(
        {{"Gesamtkosten des Projekts", older ? "1111287.5" : "1107400"}, true});
    project.expected.push_back(Footer("Projektkosten nach Kostenregeln"));
    reports.push_back(project);
    return reports;
}

// The footer of a page before the last ("Seite 1 von 3"): the spreadsheets keep the last one.
bool EarlierPageFooter(const ReportRow& row) {
    std::smatch m;
    return !row.empty() &&
           std::regex_match(row.back(), m, std::regex(R"(Seite (\d+) von (\d+))")) && m[1] != m[2];
}

// The table of a spreadsheet is what the pages hold, in their order, with the page header and
// footer and the headings repeated on following pages left out.
::testing::AssertionResult PagesHoldTheTable(const std::vector<ReportRow>& pages,
                                             const std::vector<ReportRow>& table) {
    const std::set<ReportRow> inTable(table.begin(), table.end());
    size_t t = 0;
    for (const ReportRow& row : pages) {
        if (t < table.size() && row == table[t])
            ++t;
        else if (!inTable.count(row) && !EarlierPageFooter(row))
            return ::testing::AssertionFailure()
                   << "only on the pages: " << testsupport::joinRow(row);
    }
    if (t < table.size())
        return ::testing::AssertionFailure()
               << "not on the pages (in order): " << testsupport::joinRow(table[t]);
    return ::testing::AssertionSuccess();
}

class ReportFormatsOnData : public ReportFormats, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportFormatsOnData, EveryFormatHoldsTheSameTextsAndAmounts) {
    ASSERT_TRUE(
        repotest::TemplatesIn(std::string(W260_REPORTS_DIR) + "/",
                              {"QEB91.fr3", "QEB94.fr3", "QEB81.fr3", "QEB91.xlsx", "QEB81.xlsx"}));
    if (GetParam()) UseOlderData();
    for (const Report& report : Reports(GetParam())) {
        SCOPED_TRACE(report.methode);
        std::map<std::string, std::vector<ReportRow>> rows;
        for (const std::string type : kFormats) {
            if (type == "XLSX" && !report.workbook) continue;
            SCOPED_TRACE(type);
            rows[type] =
                testsupport::readReportRows(Ask(report.methode, type, "Verwaltung").Rc_FileName());
            std::vector<ReportRow> expected;
            for (const Expected& e : report.expected)
                if (type != "XLSX" || !e.printedOnly) expected.push_back(e.cells);
            EXPECT_TRUE(testsupport::rowsInOrder(rows[type], expected));
        }
        EXPECT_EQ(rows["RTF"], rows["PDF"]);
        EXPECT_EQ(rows["HTM"], rows["PDF"]);
        EXPECT_EQ(rows["XML"], rows["XLS"]);
        EXPECT_TRUE(PagesHoldTheTable(rows["PDF"], rows["XLS"]));
    }
}

INSTANTIATE_TEST_SUITE_P(DemoAndOlderData, ReportFormatsOnData, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Altdaten" : "Demo"; });

// A long code is printed whole in the PDF too: the lines of every code stand inside the code
// column, wrapped where the column ends, none cut off at its edge.
TEST_F(ReportFormats, LongCodesStayInsideTheirColumnInThePdf) {
    UseOlderData();
    auto r = repotest::Python(R"PY(
import re, subprocess, xml.etree.ElementTree as ET
t = ET.parse(')PY" + std::string(W260_REPORTS_DIR) +
                              R"PY(/QEB81.fr3').getroot()
pt = 72 / 25.4
left = float(t.find('page').get('left'))
code = next(o for o in t.iter('text') if o.get('name') == 'Code')
x0 = (left + float(code.get('left'))) * pt
x1 = x0 + float(code.get('width')) * pt
out = subprocess.run(['/usr/bin/pdftotext', '-bbox', ')PY" +
                              Ask("QEB81", "PDF").Rc_FileName() + R"PY(', '-'],
                     capture_output=True, text=True).stdout
words = re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>', out)
column = [(float(a), float(b), w) for a, b, w in words
          if x0 <= float(a) < x1 and re.fullmatch(r'[\d.]+', w)]
print(all(b <= x1 for a, b, w in column))
print(''.join(w for a, b, w in column))
)PY");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stdoutText.substr(0, 5), "True\n") << r.stdoutText;
    for (const std::string& code : {kCode38, kCodeLongNumbers})
        EXPECT_NE(r.stdoutText.find(code), std::string::npos) << code << "\n" << r.stdoutText;
}

}  // namespace
