#include "rex_QEB91.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DateTime.h"
#include "older_codes.h"
#include "rex_fixture.h"

namespace vq {
namespace {

using rextest::RexDb;

class Qeb91 : public RexDb {
protected:
    std::string Run() {
        rex_QEB91::TW260 calc;
        calc.PrintDate = Now();
        calc.SQX = sqx;
        calc.MemTable = &rows;
        calc.MaxEbene = 5;
        std::string error = calc.Execute();
        visits = calc.LfdZeile;
        return error;
    }
    int visits = 0;
};

// The demo catalogue in tree order: a rule, its subtree, then its next sibling; the level-5
// elements that the demo filter hides below a part group of one plant part are left out, while
// the same element stays below the other parts.
TEST_F(Qeb91, ListsTheDemoCatalogueInTreeOrderWithTheFilterApplied) {
    ASSERT_EQ(Run(), "");
    const std::vector<std::string> codes = Column("CALC_Code");
    const std::vector<std::string> head(codes.begin(), codes.begin() + 20);
    EXPECT_EQ(head, (std::vector<std::string>{"1",         "1.1",        "1.1.1",      "1.1.1.1",
                                              "1.1.1.1.1", "1.1.1.1.2",  "1.1.1.1.3",  "1.1.1.1.4",
                                              "1.1.1.2",   "1.1.1.2.5",  "1.1.1.2.8",  "1.1.1.2.9",
                                              "1.1.1.3",   "1.1.1.3.10", "1.1.1.3.11", "1.1.1.3.12",
                                              "1.1.1.4",   "1.1.1.4.13", "1.1.1.4.14", "1.1.2"}));
    for (const char* hidden : {"1.1.1.1.16", "1.1.1.2.6", "1.1.1.2.7", "1.1.1.4.15", "1.2.3.2.5",
                               "1.2.4.2.5", "1.2.4.2.7", "1.2.3.1.16"})
        EXPECT_EQ(RowOf(hidden), -1) << hidden;
    for (const char* shown : {"1.1.2.1.16", "1.1.2.2.6", "1.2.3.2.7", "1.2.3.4.15", "2.4.7.2.5"})
        EXPECT_GE(RowOf(shown), 0) << shown;
    // Plant type 2 follows the whole subtree of plant type 1.
    EXPECT_EQ(RowOf("2"), RowOf("1.3.6.3.12") + 1);
    EXPECT_EQ(codes.back(), "2.5.10.1.16");
    // Every rule reached is counted, listed or not: the eight hidden ones make the difference.
    EXPECT_EQ(visits, rows.recordCount() + 8);

    const int r = RowOf("1.1.1.2.5");
    ASSERT_GE(r, 0);
    EXPECT_EQ(Value(r, "MSR_ID").asInteger(), 49);
    EXPECT_EQ(Value(r, "MSR_Nr_Struktur").asInteger(), 1);
    EXPECT_EQ(Value(r, "MSR_Ebene").asInteger(), 5);
    EXPECT_EQ(Value(r, "MSR_MST_IX").asInteger(), 5);
    EXPECT_EQ(Value(r, "MSR_Text").asText(), "Rechen mit Rechengutpresse");
    EXPECT_EQ(Value(r, "MSR_IX_Kostenart").asInteger(), 30);
    EXPECT_EQ(Value(r, "CALC_MaxEbene").asInteger(), 5);
    for (const char* unfilled : {"MSR_Lfd", "MSR_MST_IX_Parent", "MSR_Standkorr", "MSR_KrzKorr"})
        EXPECT_TRUE(Value(r, unfilled).isEmpty() || Value(r, unfilled).isNull()) << unfilled;
}

// Hiding Erdarbeiten (code 1) below Bautechnik (code 1) of 1.1.1 leaves out that element alone:
// Bautechnik, its other elements and its siblings stay. Filter rows of older data that name no
// plant element (level-5 code 0) leave out nothing.
TEST_F(Qeb91, OnlyPlantElementsAreLeftOut) {
    std::string script = "DELETE FROM FLT_Filter;";
    int id = 1;
    for (const char* codes : {"1,5,1,3,1", "1,5,0,3,1", "0,5,0,3,0", "0,5,0,3,1"})
        script +=
            "INSERT INTO FLT_Filter (FLT_ID, FLT_Ebene, FLT_Code, FLT_ErgebnisEbene, "
            "FLT_ErgebnisCode, FLT_FilterEbene, FLT_FilterCode, FLT_Wert) VALUES (" +
            std::to_string(id++) + ", 4, " + codes + ", 1);";
    exec(script);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(RowOf("1.1.1.1.1"), -1);
    for (const char* shown : {"1", "1.1", "1.1.1", "1.1.1.1", "1.1.1.1.2", "1.1.1.2", "1.1.1.3",
                              "1.1.1.4", "1.1.2.1.1", "1.1.1.1.16"})
        EXPECT_GE(RowOf(shown), 0) << shown;
    EXPECT_EQ(visits, rows.recordCount() + 1);
}

// Every rule of a sibling group is listed with its subtree, in the order of the running numbers
// and, where a number repeats, of the ids, whatever the gaps: numbers 1, 2, 4 and a second 2.
TEST_F(Qeb91, SiblingGroupGoesOnPastGapsAndDoubles) {
    exec("DELETE FROM FLT_Filter; DELETE FROM MSR_MasterRegeln;" + Rule(1, 1, 1, 1, 0, "Eins") +
         Rule(2, 1, 2, 2, 0, "Zwei") + Rule(3, 1, 4, 4, 0, "Vier") +
         Rule(4, 2, 7, 1, 1, "Eins-Sieben") + Rule(5, 2, 3, 1, 2, "Zwei-Drei") +
         Rule(6, 3, 5, 1, 3, "Zwei-Drei-Fünf") + Rule(7, 2, 1, 1, 4, "Vier-Eins") +
         Rule(8, 1, 9, 2, 0, "Neun, auch 2"));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Column("CALC_Code"),
              (std::vector<std::string>{"1", "1.7", "2", "2.3", "2.3.5", "9", "4", "4.1"}));
    EXPECT_EQ(Column("MSR_Text"),
              (std::vector<std::string>{"Eins", "Eins-Sieben", "Zwei", "Zwei-Drei",
                                        "Zwei-Drei-Fünf", "Neun, auch 2", "Vier", "Vier-Eins"}));
}

// Running numbers beyond three digits: every rule is listed in the order of its number, and
// each rule above 999 keeps its own subtree.
TEST_F(Qeb91, GroupBeyondRunningNumber999IsListedWhole) {
    std::string script = "DELETE FROM FLT_Filter; DELETE FROM MSR_MasterRegeln;";
    for (int lfd = 1; lfd <= 1001; ++lfd)
        script += Rule(lfd, 1, lfd, lfd, 0, "Typ " + std::to_string(lfd));
    script += Rule(2000, 2, 1, 1, 1000, "Bereich unter 1000");
    exec(script);
    ASSERT_EQ(Run(), "");
    const std::vector<std::string> codes = Column("CALC_Code");
    ASSERT_EQ(codes.size(), 1002u);
    EXPECT_EQ(codes[998], "999");
    EXPECT_EQ(codes[999], "1000");
    EXPECT_EQ(codes[1000], "1000.1");
    EXPECT_EQ(codes[1001], "1001");
}

TEST_F(Qeb91, RuleQueryErrorIsReturnedAndLeavesTheTableWithoutFields) {
    exec("DROP TABLE MSR_MasterRegeln");
    const std::string error = Run();
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("MSR_MasterRegeln"), std::string::npos) << error;
    EXPECT_EQ(rows.fieldCount(), 0);
}

// Filter rows that cannot be read are an error of the report: listing every element instead
// would show the hidden ones as if they were visible.
TEST_F(Qeb91, UnreadableFilterFailsTheReport) {
    exec("DROP TABLE FLT_Filter");
    const std::string error = Run();
    EXPECT_NE(error.find("FLT_Filter"), std::string::npos) << error;
    EXPECT_EQ(rows.recordCount(), 0);
}

// The header row: the operator, department and version settings of the database, the given
// key date, and the database file's name.
TEST_F(Qeb91, HeaderRowCarriesTheDatabaseSettings) {
    TRpcSrv* srv = new TRpcSrv(&owner);
    srv->SetUserLogin(login);
    TRpcReport* action = new TRpcReport(&owner);
    action->SetRpcSrv(srv);
    action->SetSQX(sqx);
    report::MemTable header;
    TDateTime stichtag = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 5, 17, stichtag));
    stichtag += 0.5;
    QebErzeugeKopf(*action, *sqx, &header, stichtag);
    ASSERT_EQ(header.recordCount(), 1);
    EXPECT_EQ(header.valueAt(0, header.findField("Betreiber")).asText(),
              "Abwasserverband Musterstadt");
    EXPECT_EQ(header.valueAt(0, header.findField("Abteilung")).asText(), "Technische Planung");
    EXPECT_EQ(header.valueAt(0, header.findField("DbVersion")).asText(), "2.0.6");
    EXPECT_EQ(header.valueAt(0, header.findField("DbName")).asText(), "demo");
    EXPECT_DOUBLE_EQ(header.valueAt(0, header.findField("StichTag")).asDateTime(), stichtag);
}

// The workbook: one row per catalogue row, copied from the template row of its level, the text
// in the column of its level, the numbers and standard texts of its path; the template rows are
// gone, the stand cell carries today's date and the count below the table covers every row.
TEST_F(Qeb91, WorkbookHasOneRowPerRuleInTheColumnsOfItsLevel) {
    const std::string out = PrepareWorkbookRun();
    ASSERT_EQ(Run(), "");
    ASSERT_EQ(Qeb91FillWorkbook(&rows, sqx), "");
    const std::string book = out + "QEB91_0001.xlsx";
    ASSERT_TRUE(repotest::FileThere(book));
    EXPECT_EQ(opened.opened, (std::vector<std::string>{book}));
    EXPECT_EQ(rows.recNo(), 0);

    // The stand cell, the last row, then columns A to Q of every row from row 5 on (the first
    // row below the head) and whether column A of the row is bold.
    const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def v(c):
    x = ws[c].value
    return '' if x is None else str(x)
print(v('A3'))
print(ws.max_row)
for r in range(5, ws.max_row + 1):
    print('|'.join(v(f'{c}{r}') for c in 'ABCDEFGHIJKLMNOPQ') + '|' + str(bool(ws[f'A{r}'].font.b)))
)";
    auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, book});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> lines;
    std::istringstream in(r.stdoutText);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto line = [](std::vector<std::string> cells, bool bold) {
        cells.resize(17);
        std::string text;
        for (const std::string& c : cells) text += c + "|";
        return text + (bold ? "True" : "False");
    };

    const int n = rows.recordCount();
    ASSERT_EQ(static_cast<int>(lines.size()), 2 + n + 2);
    EXPECT_EQ(lines[0], "Stand: " + FormatDateTime("dd.mm.yyyy", Now()));
    EXPECT_EQ(lines[1], std::to_string(4 + n + 2));
    EXPECT_EQ(
        lines[2],
        line({"1", "1", "Kläranlage", "", "", "", "", "1", "", "", "", "", "Kläranlage"}, true));
    EXPECT_EQ(lines[2 + RowOf("1.1.1")],
              line({"1.1.1", "3", "", "", "Rechenanlage", "", "", "1", "1", "1", "", "",
                    "Kläranlage", "Mechanische Reinigung", "Rechenanlage"},
                   false));
    EXPECT_EQ(lines[2 + RowOf("1.1.1.2.5")],
              line({"1.1.1.2.5", "5", "", "", "", "", "Rechen mit Rechengutpresse", "1", "1", "1",
                    "2", "5", "Kläranlage", "Mechanische Reinigung", "Rechenanlage",
                    "Maschinentechnik", "Rechen mit Rechengutpresse"},
                   false));
    EXPECT_EQ(lines[2 + n - 1].substr(0, 12), "2.5.10.1.16|");
    // The closing row, then the count over the caption row to the closing row.
    EXPECT_EQ(lines[2 + n].substr(0, 17), std::string(17, '|'));
    EXPECT_EQ(lines[3 + n],
              line({"Anzahl Regeln", "=COUNTA(A4:A" + std::to_string(5 + n) + ")-1"}, false));
}

// Rules of code 0 (older_codes.h): a row's numbers and standard texts are those of the levels
// its code has, the 0 among them; the levels below it stay empty, also where a standard text of
// code 0 exists on them.
TEST_F(Qeb91, WorkbookRowsOfCode0HaveTheNumbersAndTextsOfTheirLevels) {
    exec(testsupport::kCodeNull);
    const std::string out = PrepareWorkbookRun();
    ASSERT_EQ(Run(), "");
    ASSERT_EQ(Qeb91FillWorkbook(&rows, sqx), "");
    const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(5, ws.max_row + 1):
    print('|'.join('' if ws[f'{c}{r}'].value is None else str(ws[f'{c}{r}'].value)
                   for c in 'ABHIJKLMNOPQ'))
)";
    auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, out + "QEB91_0001.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::map<std::string, std::string> zeilen;
    std::istringstream in(r.stdoutText);
    for (std::string line; std::getline(in, line);)
        zeilen[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    // Level, CODE1 to CODE5, EText1 to EText5.
    EXPECT_EQ(zeilen["1"], "1|1|||||Kläranlage||||");
    EXPECT_EQ(zeilen["0"], "1|0|||||Allgemeine Kosten||||");
    EXPECT_EQ(zeilen["0.8"], "2|0|8||||Allgemeine Kosten|Baustelleneinrichtung|||");
    EXPECT_EQ(zeilen["1.1.0"], "3|1|1|0|||Kläranlage|Mechanische Reinigung|Provisorien||");
    EXPECT_EQ(zeilen["1.1.1.4.0"],
              "5|1|1|1|4|0|Kläranlage|Mechanische Reinigung|Rechenanlage|"
              "Mess-, Steuer- und Regeltechnik|Inbetriebnahme");
}

TEST_F(Qeb91, WorkbookWithoutTemplateFails) {
    PrepareWorkbookRun();
    login->SetDirRepo("$" + tmp.path());
    ASSERT_EQ(Run(), "");
    EXPECT_NE(Qeb91FillWorkbook(&rows, sqx), "");
    EXPECT_TRUE(opened.opened.empty());
}

}  // namespace
}  // namespace vq
