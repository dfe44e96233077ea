#include "rex_QEB94.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DateTime.h"
#include "rex_fixture.h"

namespace vq {
namespace {

using rextest::RexDb;

class Qeb94 : public RexDb {
protected:
    std::string Run() {
        rex_QEB94::TW260 calc;
        calc.PrintDate = Now();
        calc.SQX = sqx;
        calc.MemTable = &rows;
        calc.MaxEbene = 5;
        return calc.Execute();
    }
    // The row of the rule with that id; -1 when there is none.
    int RowOfRule(int id) const {
        for (int r = 0; r < rows.recordCount(); ++r)
            if (Value(r, "MSR_ID").asInteger() == id) return r;
        return -1;
    }
};

// Every rule of levels 2 to 5 once, level by level and within a level by parent and running
// number, each with its parent's text, the names of both levels and both cost types. The
// visibility filter plays no part: the elements it hides in the catalogue are listed here.
TEST_F(Qeb94, ListsEveryRuleBelowLevel1LevelByLevelWithItsParent) {
    exec("UPDATE MSR_MasterRegeln SET MSR_IX_Kostenart=31, MSR_IX_Kostenart2=32 WHERE MSR_ID=7");
    ASSERT_EQ(Run(), "");
    ASSERT_EQ(rows.recordCount(), 57);  // the demo's 59 rules less its 2 plant types
    const std::vector<std::string> levels = Column("MSR_Ebene");
    EXPECT_EQ(std::vector<std::string>(levels.begin(), levels.begin() + 6),
              (std::vector<std::string>{"1", "1", "1", "1", "1", "2"}));
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(levels.back(), "4");
    const std::vector<std::string> texts = Column("MSR_Text");
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"Mechanische Reinigung", "Biologische Reinigung",
                                        "Schlammbehandlung", "Pumpstation", "Druckleitung"}));

    const int r = RowOfRule(7);  // Druckleitung below Abwasserpumpwerk
    ASSERT_EQ(r, 4);
    EXPECT_EQ(Value(r, "MSR_Ebene").asInteger(), 1);
    EXPECT_EQ(Value(r, "MSR_MST_IX").asInteger(), 5);
    EXPECT_EQ(Value(r, "MSR_MST_IX_Parent").asInteger(), 2);
    EXPECT_EQ(Value(r, "MSR_Text2").asText(), "Abwasserpumpwerk");
    EXPECT_EQ(Value(r, "MSR_EText1").asText(), "Anlagen-Typ");
    EXPECT_EQ(Value(r, "MSR_EText2").asText(), "Anlagen-Bereich");
    EXPECT_EQ(Value(r, "MSR_IX_Kostenart").asInteger(), 31);
    EXPECT_EQ(Value(r, "MSR_IX_Kostenart2").asInteger(), 32);
    EXPECT_EQ(Value(r, "MSR_Nr_Struktur").asInteger(), 1);
    EXPECT_EQ(Value(r, "CALC_MaxEbene").asInteger(), 5);
    for (const char* unfilled : {"MSR_Lfd", "CALC_Code", "MSR_Standkorr", "MSR_KrzKorr"})
        EXPECT_TRUE(Value(r, unfilled).isEmpty() || Value(r, unfilled).isNull()) << unfilled;

    const int e = RowOfRule(50);  // Räumerbrücke, hidden in the catalogue below the screens
    ASSERT_GE(e, 0);
    EXPECT_EQ(Value(e, "MSR_Ebene").asInteger(), 4);
    EXPECT_EQ(Value(e, "MSR_Text2").asText(), "Maschinentechnik");
    EXPECT_EQ(Value(e, "MSR_EText1").asText(), "Anlagen-Teilgruppe");
    EXPECT_EQ(Value(e, "MSR_EText2").asText(), "Anlagen-Anlagen-Element");
}

TEST_F(Qeb94, CatalogueOfPlantTypesOnlyGivesNoRows) {
    exec("DELETE FROM MSR_MasterRegeln WHERE MSR_Ebene > 1");
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_GE(rows.findField("MSR_Text2"), 0);
}

// A parent that is missing leaves the parent's text empty; the row is still listed.
TEST_F(Qeb94, RuleWithoutParentRuleHasAnEmptyParentText) {
    exec(Rule(100, 2, 9, 1, 77, "Waise"));
    ASSERT_EQ(Run(), "");
    const int r = RowOfRule(100);
    ASSERT_GE(r, 0);
    EXPECT_EQ(Value(r, "MSR_Text2").asText(), "");
    EXPECT_EQ(Value(r, "MSR_MST_IX_Parent").asInteger(), 77);
}

TEST_F(Qeb94, RuleQueryErrorIsReturned) {
    exec("DROP TABLE MSR_MasterRegeln");
    EXPECT_NE(Run(), "");
    EXPECT_EQ(rows.fieldCount(), 0);
}

TEST(Qeb94LevelName, NamesTheFiveLevels) {
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(0), "");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(1), "Anlagen-Typ");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(2), "Anlagen-Bereich");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(3), "Anlagen-Teil");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(4), "Anlagen-Teilgruppe");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(5), "Anlagen-Anlagen-Element");
    EXPECT_EQ(rex_QEB94::Qeb94LevelName(6), "");
}

}  // namespace
}  // namespace vq
