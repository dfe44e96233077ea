#include "pas_W260_PsrSummen.h"

#include <gtest/gtest.h>

#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "planning_fixture.h"

namespace vq {
namespace {

// A small catalogue with project rows on several levels, duplicates, a row without a node and
// one of level 0.
class PsrSummenTest : public testsupport::PlanningDb {
protected:
    void SetUp() override {
        PlanningDb::SetUp();
        int id = 0;
        for (auto [level, ix, parent, lfd] : {std::array{1, 1, 0, 1},
                                              {2, 1, 1, 1},
                                              {3, 1, 1, 1},
                                              {3, 2, 1, 2},
                                              {2, 2, 1, 2},
                                              {1, 2, 0, 2},
                                              {2, 3, 2, 1}})
            ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,"
                                   "MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) "
                                   "VALUES (" +
                                   std::to_string(++id) + ",1," + std::to_string(level) + "," +
                                   std::to_string(ix) + "," + std::to_string(lfd) + ",'Regel'," +
                                   std::to_string(parent) + ")"),
                      "");
        filter = std::make_unique<TW260Filter>(sqx);
        filter->Execute();
        tree.SQX = sqx;
        tree.m_oW260Filter = filter.get();
        tree.MaxEbene = 5;
        tree.StrukturNr = 1;
        ASSERT_EQ(tree.Execute(), "");
        ASSERT_EQ(tree.NodeCount(), 7);
    }
    void row(int id, const std::string& code, double amount) {
        ASSERT_EQ(sqx->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                               "VALUES (" +
                               sqx->vI(id) + "," + sqx->vS(code) + "," + sqx->vR(amount) + ")"),
                  "");
    }
    void reload() {
        psr.Execute();
        summen.Aufbauen(psr);
    }
    int icon(const std::string& code) { return tree.GetNodeInfo(code)->NrIcon(); }
    int psrId(const std::string& code) { return tree.GetNodeInfo(code)->PSR_ID(); }

    std::unique_ptr<TW260Filter> filter;
    TW260 tree;
    TPsr psr{sqx};
    TPsrSummen summen;
};

TEST_P(PsrSummenTest, SumsPerElementAndThePicturesTheyGive) {
    row(1, "1.1.1", 100);
    row(2, "1.1.2", 50.5);
    row(3, "01.2", 20);  // counts for 1.2
    row(4, "1.2", 5);
    row(5, "2.0.3", 7);  // level 3 below 2, no node of its own
    row(6, "0", 9);      // level 0: counts nowhere
    row(7, "1", 1);      // an element with its own row and rows below it
    reload();

    struct Case {
        const char* code;
        int own, below;
        const char* sum;
        int icon;
    } cases[] = {
        {"1", 1, 4, "176.50", kPsrIconDoppelt},       {"1.1", 0, 2, "150.50", kPsrIconDarunter},
        {"1.1.1", 1, 0, "100.00", kPsrIconImProjekt}, {"1.1.2", 1, 0, "50.50", kPsrIconImProjekt},
        {"1.2", 2, 0, "25.00", kPsrIconImProjekt},    {"2", 0, 1, "7.00", kPsrIconDarunter},
        {"2.0.3", 1, 0, "7.00", kPsrIconImProjekt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TPsrSummen::Eintrag* e = summen.Get(c.code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->iEigeneZeilen, c.own);
        EXPECT_EQ(e->iDarunter, c.below);
        EXPECT_EQ(e->curSumme.Text(), c.sum);
        EXPECT_EQ(summen.Icon(c.code), c.icon);
    }
    EXPECT_EQ(summen.Get("2.3"), nullptr);
    EXPECT_EQ(summen.Get("0"), nullptr);
    EXPECT_EQ(summen.Icon("2.3"), kPsrIconFrei);
    EXPECT_EQ(summen.Get("1.1.1")->iPsrId, 1);
    EXPECT_EQ(summen.Get("1.1.1")->curBetrag.Text(), "100.00");
    // Every row counts in the sum of the project, that of level 0 too.
    EXPECT_EQ(summen.Gesamt().Text(), "192.50");

    PsrIconsSetzen(tree, summen);
    // A row above other rows has a picture of its own, and its id for the removal.
    EXPECT_EQ(icon("1"), kPsrIconDoppelt);
    EXPECT_EQ(psrId("1"), 7);
    EXPECT_EQ(icon("1.1"), kPsrIconDarunter);
    EXPECT_EQ(psrId("1.1"), 0);
    EXPECT_EQ(icon("1.1.2"), kPsrIconImProjekt);
    EXPECT_EQ(psrId("1.1.2"), 2);
    EXPECT_EQ(icon("1.2"), kPsrIconImProjekt);
    EXPECT_TRUE(psrId("1.2") == 3 || psrId("1.2") == 4);
    EXPECT_EQ(icon("2"), kPsrIconDarunter);
    EXPECT_EQ(icon("2.3"), kPsrIconFrei);
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_P(PsrSummenTest, AfterAChangeTheNodeAndItsAncestorsFollow) {
    row(1, "1.1.1", 100);
    row(2, "1.1.2", 50.5);
    row(3, "1.2", 20);
    reload();
    PsrIconsSetzen(tree, summen);
    ASSERT_EQ(icon("1"), kPsrIconDarunter);

    // The last rows below 1.1 go: 1.1 is free again, 1 still collects 1.2 and shows the change.
    ASSERT_EQ(sqx->Execute("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID<3"), "");
    reload();
    TNodeInfo* node = tree.GetNodeInfo("1.1.1");
    const std::vector<TNodeInfo*> changed = PsrIconsNachAenderung(tree, node, summen);
    EXPECT_EQ(changed,
              (std::vector<TNodeInfo*>{node, tree.GetNodeInfo("1.1"), tree.GetNodeInfo("1")}));
    EXPECT_EQ(icon("1.1.1"), kPsrIconFrei);
    EXPECT_EQ(psrId("1.1.1"), 0);
    EXPECT_EQ(icon("1.1"), kPsrIconFrei);
    EXPECT_EQ(icon("1"), kPsrIconGeaendert);
    // Nodes off the path keep what they had.
    EXPECT_EQ(icon("1.1.2"), kPsrIconImProjekt);

    // The last row goes: level 1 is free again.
    ASSERT_EQ(sqx->Execute("DELETE FROM PSR_ProjektStruktur"), "");
    reload();
    PsrIconsNachAenderung(tree, tree.GetNodeInfo("1.2"), summen);
    EXPECT_EQ(icon("1.2"), kPsrIconFrei);
    EXPECT_EQ(icon("1"), kPsrIconFrei);
}

// A saved amount changes the loaded row and the sums as a reload would.
TEST_P(PsrSummenTest, ASavedAmountFollowsWithoutAReload) {
    row(1, "1.1.1", 100);
    row(2, "1.1.2", 50.5);
    row(3, "1.2", 20);
    row(4, "1.2", 5);
    row(5, "1", 1);
    reload();
    for (auto [id, amount] : {std::pair{1, 30.25}, {3, -4.0}, {4, 0.0}, {5, 11.0}}) {
        SCOPED_TRACE(id);
        TPsrCode* entry = nullptr;
        for (int i = 0; i < psr.Count(); ++i)
            if (psr.GetPsrCodeByIndex(i)->ID() == id) entry = psr.GetPsrCodeByIndex(i);
        ASSERT_NE(entry, nullptr);
        summen.BetragSetzen(*entry, amount);
        ASSERT_EQ(sqx->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + sqx->vR(amount) +
                               " WHERE PSR_ID=" + sqx->vI(id)),
                  "");
        TPsr fresh(sqx);
        fresh.Execute();
        TPsrSummen expected;
        expected.Aufbauen(fresh);
        EXPECT_EQ(psr.BetragSumme().Text(), fresh.BetragSumme().Text());
        EXPECT_EQ(summen.Gesamt().Text(), expected.Gesamt().Text());
        for (const char* code : {"1", "1.1", "1.1.1", "1.1.2", "1.2"}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(summen.Get(code)->curSumme.Text(), expected.Get(code)->curSumme.Text());
            EXPECT_EQ(summen.Get(code)->curBetrag.Text(), expected.Get(code)->curBetrag.Text());
            EXPECT_EQ(summen.Get(code)->iPsrId, expected.Get(code)->iPsrId);
        }
    }
}

INSTANTIATE_OVER_ENGINES(PsrSummenTest);

}  // namespace
}  // namespace vq
