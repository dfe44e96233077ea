#include "rex_QEB81.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "Money.h"
#include "pas_XList.h"
#include "rex_fixture.h"

namespace vq {
namespace {

using rextest::RexDb;

class Qeb81 : public RexDb {
protected:
    std::string Run() {
        rex_QEB81::TW260 calc;
        calc.PrintDate = Now();
        calc.SQX = sqx;
        calc.MemTable = &rows;
        calc.MaxEbene = 5;
        return calc.Execute();
    }
    // (CALC_PSR, CALC_Wert) of the row with that code.
    std::pair<bool, double> Amount(const std::string& code) const {
        const int r = RowOf(code);
        EXPECT_GE(r, 0) << code;
        if (r < 0) return {false, -1};
        return {Value(r, "CALC_PSR").asBoolean(), Value(r, "CALC_Wert").asReal()};
    }
    // The codes of the rows that belong to the project structure, in row order.
    std::vector<std::string> ProjectCodes() const {
        std::vector<std::string> codes;
        for (int r = 0; r < rows.recordCount(); ++r)
            if (Value(r, "CALC_PSR").asBoolean()) codes.push_back(Value(r, "CALC_Code").asText());
        return codes;
    }
    void SetProject(const std::vector<std::pair<std::string, double>>& entries) {
        std::string script = "DELETE FROM PSR_ProjektStruktur;";
        int id = 1;
        for (const auto& [code, amount] : entries)
            script += "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES (" +
                      std::to_string(id++) + ", '" + code + "', " + std::to_string(amount) + ");";
        exec(script);
    }
};

TEST(Qeb81SortCode, ConvertsToTheDottedCode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00000000000000000000", ""},
        {"00010000000300000000", "1.0.3"},
        {"00010002000300040005", "1.2.3.4.5"},
        {"00120034000000000000", "12.34"},
        {"00010000000000000000", "1"},
        {"00000005000000000000", ""},  // no plant type: no code
        {"0007", "7"},                 // filled up with zeros
        {"", ""},
    };
    for (const auto& [sort, dotted] : cases)
        EXPECT_EQ(rex_QEB81::SortCodeToDotCode(sort), dotted) << sort;
}

// An entry counts for its own code and for each of its ancestors, whether these are entries
// themselves or not; codes outside the project keep false and 0.
TEST_F(Qeb81, AmountOfACodeIncludesEverythingBelowIt) {
    SetProject({{"1.2", 5}, {"1.2.3", 2}});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Amount("1"), std::make_pair(true, 7.0));
    EXPECT_EQ(Amount("1.2"), std::make_pair(true, 7.0));
    EXPECT_EQ(Amount("1.2.3"), std::make_pair(true, 2.0));
    EXPECT_EQ(Amount("1.1"), std::make_pair(false, 0.0));
    EXPECT_EQ(Amount("1.2.3.1"), std::make_pair(false, 0.0));
    EXPECT_EQ(Amount("2"), std::make_pair(false, 0.0));
    EXPECT_EQ(ProjectCodes(), (std::vector<std::string>{"1", "1.2", "1.2.3"}));
}

// Each entry counts once for each code of its path. "2.0" names the element of code 0 below 2,
// not 2; it and the entries with an inner zero group ("1.0.0.7", "2.0.21") have no rule on their
// path (the catalogue has no rule of code 0) and count in no rule's sum: they follow the
// catalogue under the heading of the entries without rule.
TEST_F(Qeb81, EntryCountsOnceForEachOfItsCodes) {
    SetProject({{"1.2", 5},
                {"1.2.3", 2},
                {"1.0.0.7", 3},
                {"2", 10},
                {"2.0", 1},
                {"2.0.21", 4},
                {"2.4.7", 20}});
    ASSERT_EQ(Run(), "");
    const std::vector<std::pair<std::string, double>> sums = {
        {"1", 7},      {"1.2", 7},     {"1.2.3", 2}, {"2", 30},    {"2.4", 20},
        {"2.4.7", 20}, {"1.0.0.7", 3}, {"2.0", 1},   {"2.0.21", 4}};
    for (const auto& [code, sum] : sums) EXPECT_EQ(Amount(code), std::make_pair(true, sum)) << code;
    EXPECT_EQ(ProjectCodes(), (std::vector<std::string>{"1", "1.2", "1.2.3", "2", "2.4", "2.4.7",
                                                        "", "1.0.0.7", "2.0", "2.0.21"}));
}

// The demo project: the catalogue with the filter as in the catalogue report, each code of the
// project structure (or parent of one) with the sum of everything below it.
TEST_F(Qeb81, DemoProjectSumsPerRule) {
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(ProjectCodes(),
              (std::vector<std::string>{
                  "1",         "1.1",       "1.1.1",     "1.1.1.1",    "1.1.1.1.1",
                  "1.1.1.1.2", "1.1.1.2",   "1.1.1.2.5", "1.1.1.3",    "1.1.1.3.10",
                  "1.2",       "1.2.3",     "1.2.3.1",   "1.2.3.1.2",  "1.2.3.2",
                  "1.2.3.2.7", "1.2.3.2.9", "1.2.3.4",   "1.2.3.4.15", "1.2.4",
                  "2",         "2.4",       "2.4.7",     "2.4.7.2",    "2.4.7.2.8"}));
    const std::vector<std::pair<std::string, double>> sums = {
        {"1", 1053400},  {"1.1", 165000},    {"1.1.1.1", 50500},   {"1.1.1.3", 18500},
        {"1.2", 888400}, {"1.2.3", 503400},  {"1.2.3.2", 181000},  {"1.2.4", 385000},
        {"2", 54000},    {"2.4.7.2", 54000}, {"1.2.3.4.15", 12400}};
    for (const auto& [code, sum] : sums) EXPECT_EQ(Amount(code), std::make_pair(true, sum)) << code;
    EXPECT_EQ(Amount("1.3"), std::make_pair(false, 0.0));
    // The catalogue rows are all there, with the catalogue's columns.
    EXPECT_EQ(RowOf("1.1.1.2.6"), -1);
    EXPECT_EQ(RowOf("2.5.10.1.16"), rows.recordCount() - 1);
    const int r = RowOf("1.2.4");
    EXPECT_EQ(Value(r, "MSR_Text").asText(), "Nachklärbecken");
    EXPECT_EQ(Value(r, "MSR_Ebene").asInteger(), 3);
    EXPECT_EQ(Value(r, "CALC_MaxEbene").asInteger(), 5);
}

// An element of the project that the filter hides anyway (older data, another planner) is
// listed with its amount, which every sum above it counts; hidden elements outside the project
// stay out, and the rule above a hidden element with its code stays in.
TEST_F(Qeb81, AHiddenElementOfTheProjectIsListedWithItsAmount) {
    exec(
        "INSERT INTO FLT_Filter (FLT_ID, FLT_Ebene, FLT_Code, FLT_ErgebnisEbene, "
        "FLT_ErgebnisCode, FLT_FilterEbene, FLT_FilterCode, FLT_Wert) VALUES (20, 4, 1, 5, 1, 3, "
        "1, 1)");
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Amount("1.1.1.1.1"), std::make_pair(true, 8500.0));
    EXPECT_EQ(Amount("1.1.1.1"), std::make_pair(true, 50500.0));
    EXPECT_EQ(RowOf("1.1.1.1.16"), -1);
    EXPECT_EQ(RowOf("1.1.1.2.6"), -1);
    EXPECT_GE(RowOf("1.1.1.1.3"), 0);
    // The project's entries are all listed: the level-1 sums add up to the listed entries.
    double listed = 0, top = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const std::string code = Value(r, "CALC_Code").asText();
        if (Value(r, "MSR_Ebene").asInteger() == 1) top += Value(r, "CALC_Wert").asReal();
        if (Value(r, "CALC_PSR").asBoolean() &&
            (Value(r, "MSR_Ebene").asInteger() == 5 || code == "1.2.4"))
            listed += Value(r, "CALC_Wert").asReal();
    }
    EXPECT_EQ(top, 1107400.0);
    EXPECT_EQ(listed, top);
}

// Older entries that no rule of the catalogue stands for (a plant element without rule, a plant
// area without rule with entries below it, no code at all, leading zeros of a missing rule)
// count in no rule's sum: they follow the catalogue under a heading of level 1 with their sum,
// each with its code as stored, why, and its amount. The rows of level 1 add up to every entry.
TEST_F(Qeb81, EntriesWithoutRuleFollowUnderAHeadingOfTheirOwn) {
    exec(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID, PSR_SEN, PSR_Betrag) VALUES "
        "(60, '1.1.1.1.99', 1234.56), (61, '1.9', 100), (62, '1.9.1', 20.01), "
        "(63, '1.9.1.1.1', 0.99), (64, NULL, 7.5), (65, '', 0.25), (66, '02.9', 300)");
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Amount("1.1.1.1"), std::make_pair(true, 50500.0));
    EXPECT_EQ(Amount("1"), std::make_pair(true, 1053400.0));
    EXPECT_EQ(Amount("2"), std::make_pair(true, 54000.0));
    std::vector<std::string> tail;
    for (int r = rows.recordCount() - 9; r < rows.recordCount(); ++r)
        tail.push_back(std::to_string(Value(r, "MSR_Ebene").asInteger()) + "|" +
                       Value(r, "CALC_Code").asText() + "|" + Value(r, "MSR_Text").asText() + "|" +
                       Value(r, "CALC_Wert").asMoney().Text() + "|" +
                       (Value(r, "CALC_PSR").asBoolean() ? "x" : ""));
    EXPECT_EQ(
        tail,
        (std::vector<std::string>{
            "5|2.5.10.1.16|Rohrverlegung|0.00|", "1||Nicht im Katalog|1663.31|x",
            "2||kein Code|7.50|x", "2||kein Code|0.25|x", "2|02.9|keine Regel im Katalog|300.00|x",
            "2|1.1.1.1.99|keine Regel im Katalog|1234.56|x",
            "2|1.9|keine Regel im Katalog|100.00|x", "2|1.9.1|keine Regel 1.9 im Katalog|20.01|x",
            "2|1.9.1.1.1|keine Regel 1.9 im Katalog|0.99|x"}));
    Money top;
    for (int r = 0; r < rows.recordCount(); ++r)
        if (Value(r, "MSR_Ebene").asInteger() == 1) top += Value(r, "CALC_Wert").asMoney();
    EXPECT_EQ(top.Text(), "1109063.31");
}

// A project structure that cannot be read is an error of the report, not a project without
// entries: the error comes back and no row is listed.
TEST_F(Qeb81, UnreadableProjectStructureFails) {
    exec("DROP TABLE PSR_ProjektStruktur");
    const std::string error = Run();
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("PSR_ProjektStruktur"), std::string::npos) << error;
    EXPECT_EQ(rows.recordCount(), 0);
}

TEST_F(Qeb81, EmptyProjectStructureListsTheCatalogueWithoutAmounts) {
    SetProject({});
    ASSERT_EQ(Run(), "");
    EXPECT_GT(rows.recordCount(), 0);
    EXPECT_TRUE(ProjectCodes().empty());
}

TEST_F(Qeb81, RuleQueryErrorIsReturned) {
    exec("DROP TABLE MSR_MasterRegeln");
    EXPECT_NE(Run(), "");
    EXPECT_EQ(rows.fieldCount(), 0);
}

// The workbook holds the project's rows only, the amount in the column of the rule's level and
// in the amount column; the totals below the table reach over every row.
TEST_F(Qeb81, WorkbookHasTheProjectRowsWithTheirAmounts) {
    const std::string out = PrepareWorkbookRun();
    ASSERT_EQ(Run(), "");
    ASSERT_EQ(Qeb81FillWorkbook(&rows, sqx), "");
    const std::string book = out + "QEB81_0001.xlsx";
    ASSERT_TRUE(repotest::FileThere(book));
    EXPECT_EQ(opened.opened, (std::vector<std::string>{book}));

    const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def v(c):
    x = ws[c].value
    if isinstance(x, float) and x.is_integer():
        x = int(x)
    return '' if x is None else str(x)
print(ws.max_row)
for r in range(5, ws.max_row + 1):
    print('|'.join(v(f'{c}{r}') for c in 'ABCDEFGHIJKLM'))
print(ws['M5'].number_format)
data = range(5, ws.max_row - 1)
print(round(sum(ws[f'H{r}'].value or 0 for r in data), 2))
print(round(sum(ws[f'M{r}'].value or 0 for r in data if ws[f'B{r}'].value == 1), 2))
)";
    auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, book});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> lines;
    std::istringstream in(r.stdoutText);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const int n = static_cast<int>(ProjectCodes().size());
    ASSERT_EQ(n, 25);
    ASSERT_EQ(static_cast<int>(lines.size()), 1 + n + 2 + 3);
    EXPECT_EQ(lines[0], std::to_string(4 + n + 2));
    EXPECT_EQ(lines[1], "1|1|Kläranlage|||||1053400|0|0|0|0|1053400");
    EXPECT_EQ(lines[1 + 10], "1.2|2||Biologische Reinigung||||0|888400|0|0|0|888400");
    EXPECT_EQ(lines[1 + 24], "2.4.7.2.8|5|||||Tauchmotorpumpe|0|0|0|0|54000|54000");
    EXPECT_EQ(lines[1 + n], std::string(12, '|'));
    const std::string last = std::to_string(5 + n);
    EXPECT_EQ(lines[2 + n], "||Gesamtkosten des Projekts|||||=SUM(H4:H" + last +
                                ")|||||=SUMIF(B4:B" + last + ",1,M4:M" + last + ")");
    EXPECT_EQ(lines[3 + n], "#,##0.00 €");
    EXPECT_EQ(lines[4 + n], "1107400");
    EXPECT_EQ(lines[5 + n], "1107400");
}

}  // namespace
}  // namespace vq
