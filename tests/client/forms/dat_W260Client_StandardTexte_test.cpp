// The data module's statements on standard texts and new rules, on every engine: what the
// standard-text forms write is read back whole, a text of exactly the column's size included.
#include <gtest/gtest.h>

#include "../planning_fixture.h"
#include "cmod_string.h"
#include "dab_W260_MSR.h"
#include "dat_W260Client.h"
#include "test_values.h"

namespace {

class StandardTextStatementsTest : public testsupport::PlanningDb {
protected:
    std::string Wert(const std::string& sql, const std::string& column) {
        EXPECT_EQ(sqx->QueryOpen(sql), "") << sql;
        const std::string v = sqx->Eof() ? "<keine Zeile>" : sqx->gS(column);
        sqx->QueryClose();
        return v;
    }
};

TEST_P(StandardTextStatementsTest, WriteCountAndDeleteAndReadBackWhole) {
    int nr = 0, id = 0;
    ASSERT_EQ(vq::NeueStandardTextNummer(sqx, 1, 2, nr), "");
    EXPECT_EQ(nr, 1);  // a level without texts
    ASSERT_EQ(vq::NaechsteId(sqx, "MST_MasterTexte", "MST_ID", id), "");
    EXPECT_EQ(id, 1);

    // 80 characters (more bytes) with a quote and a backslash: exactly what the column holds.
    std::string voll = "O'Brien \\ Maß ";
    while (vq::StrLength(voll) < 80) voll += "ä";
    ASSERT_EQ(vq::StrLength(voll), vq::StandardTextMaxLaenge());
    EXPECT_EQ(vq::StandardTextZuLang(voll), "");
    EXPECT_NE(vq::StandardTextZuLang(voll + "x"), "");
    const vq::TDateTime stand = testsupport::dt(2026, 12, 14, 9, 30, 0);
    ASSERT_EQ(vq::InsertStandardText(sqx, id, 1, 2, nr, voll, stand, "mm"), "");
    EXPECT_EQ(Wert("SELECT * FROM MST_MasterTexte WHERE MST_ID=1", "MST_Text"), voll);
    ASSERT_EQ(vq::NeueStandardTextNummer(sqx, 1, 2, nr), "");
    EXPECT_EQ(nr, 2);
    ASSERT_EQ(vq::NeueStandardTextNummer(sqx, 2, 2, nr), "");
    EXPECT_EQ(nr, 1);  // another structure

    ASSERT_EQ(vq::UpdateStandardText(sqx, 1, "Zulauf 'Nord'", "ab", stand + 1), "");
    EXPECT_EQ(Wert("SELECT * FROM MST_MasterTexte WHERE MST_ID=1", "MST_Text"), "Zulauf 'Nord'");
    EXPECT_EQ(Wert("SELECT * FROM MST_MasterTexte WHERE MST_ID=1", "MST_KrzKorr"), "ab");

    vq::TVQRecord_TABLE_MSR_MasterRegeln regel;
    regel.SetMSR_ID(7);
    regel.SetMSR_Nr_Struktur(1);
    regel.SetMSR_Ebene(2);
    regel.SetMSR_MST_IX(1);
    regel.SetMSR_Lfd(4);
    regel.SetMSR_Text(voll);
    regel.SetMSR_MST_IX_Parent(3);
    regel.SetMSR_IX_Kostenart(30);
    regel.SetMSR_IX_Kostenart2(30);
    regel.SetMSR_MST_ID(1);
    regel.SetMSR_Standkorr(stand);
    regel.SetMSR_KrzKorr("mm");
    ASSERT_EQ(vq::InsertMasterRegel(sqx, regel), "");
    EXPECT_EQ(Wert("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=7", "MSR_Text"), voll);
    EXPECT_EQ(Wert("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=7", "MSR_Lfd"), "4");
    int anzahl = -1;
    ASSERT_EQ(vq::ZaehleRegelnZuText(sqx, 1, anzahl), "");
    EXPECT_EQ(anzahl, 1);
    ASSERT_EQ(vq::ZaehleRegelnZuText(sqx, 2, anzahl), "");
    EXPECT_EQ(anzahl, 0);

    ASSERT_EQ(vq::DeleteStandardText(sqx, 1), "");
    EXPECT_EQ(Wert("SELECT * FROM MST_MasterTexte WHERE MST_ID=1", "MST_Text"), "<keine Zeile>");
    // A statement that fails answers its error text.
    EXPECT_NE(vq::InsertMasterRegel(sqx, regel), "");  // the key exists
    EXPECT_TRUE(boxes.lines.empty());
}

INSTANTIATE_OVER_ENGINES(StandardTextStatementsTest);

}  // namespace
