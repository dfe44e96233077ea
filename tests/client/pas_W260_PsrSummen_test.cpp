#include "pas_W260_PsrSummen.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "planning_fixture.h"

namespace vq {
namespace {

// A small catalogue with project rows on several levels, duplicates, rows without a node.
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
            regel(++id, level, ix, parent, lfd);
        filter = std::make_unique<TW260Filter>(sqx);
        filter->Execute();
        tree.SQX = sqx;
        tree.m_oW260Filter = filter.get();
        tree.MaxEbene = 5;
        tree.StrukturNr = 1;
        ASSERT_EQ(tree.Execute(), "");
        ASSERT_EQ(tree.NodeCount(), 7);
    }
    void regel(int id, int level, int ix, int parent, int lfd) {
        ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,"
                               "MSR_Ebene,MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) "
                               "VALUES (" +
                               std::to_string(id) + ",1," + std::to_string(level) + "," +
                               std::to_string(ix) + "," + std::to_string(lfd) + ",'Regel'," +
                               std::to_string(parent) + ")"),
                  "");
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
    // Saves the amount of row id as the page does: into the loaded sums (BetragSetzen) and the
    // database. Answers the sums a reload of the database gives now.
    TPsrSummen Speichern(int id, double amount, const TPsrSummen::TImKatalog& imKatalog = {}) {
        TPsrSummen expected;
        TPsrCode* entry = psr.GetPsrCodeById(id);
        EXPECT_NE(entry, nullptr) << id;
        if (!entry) return expected;
        summen.BetragSetzen(*entry, amount);
        EXPECT_EQ(sqx->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=" + sqx->vR(amount) +
                               " WHERE PSR_ID=" + sqx->vI(id)),
                  "");
        TPsr fresh(sqx);
        fresh.Execute();
        expected.Aufbauen(fresh, imKatalog);
        EXPECT_EQ(psr.BetragSumme().Text(), fresh.BetragSumme().Text());
        return expected;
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
    row(6, "0", 9);      // the element of code 0 on level 1, no node of its own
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
        {"2.0.3", 1, 0, "7.00", kPsrIconImProjekt},   {"0", 1, 0, "9.00", kPsrIconImProjekt},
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
    EXPECT_EQ(summen.Icon("2.3"), kPsrIconFrei);
    EXPECT_EQ(summen.Get("1.1.1")->iPsrId, 1);
    EXPECT_EQ(summen.Get("1.1.1")->curBetrag.Text(), "100.00");
    // Every row counts in the sum of the project.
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
        const TPsrSummen expected = Speichern(id, amount);
        EXPECT_EQ(summen.Gesamt().Text(), expected.Gesamt().Text());
        for (const char* code : {"1", "1.1", "1.1.1", "1.1.2", "1.2"}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(summen.Get(code)->curSumme.Text(), expected.Get(code)->curSumme.Text());
            EXPECT_EQ(summen.Get(code)->curBetrag.Text(), expected.Get(code)->curBetrag.Text());
            EXPECT_EQ(summen.Get(code)->iPsrId, expected.Get(code)->iPsrId);
        }
    }
}

// Rows of older data that no element of the catalogue stands for count in the sum of the project
// and in no element's sum; each is listed with why, so that the sums of level 1 and the rows
// without element add up to the project to the cent. A saved amount of such a row follows
// there, as a reload would give it.
TEST_P(PsrSummenTest, RowsWithoutElementCountApartFromTheElements) {
    // Down to level 5 below 1.1.1.
    regel(8, 4, 1, 1, 1);
    regel(9, 5, 1, 1, 1);
    TW260 katalog;
    katalog.SQX = sqx;
    katalog.m_oW260Filter = filter.get();
    katalog.MaxEbene = 5;
    katalog.StrukturNr = 1;
    ASSERT_EQ(katalog.Execute(), "");
    ASSERT_NE(katalog.GetNodeInfo("1.1.1.1.1"), nullptr);
    const auto imKatalog = [&katalog](const std::string& code) {
        return katalog.GetNodeInfo(code) != nullptr;
    };

    struct Fall {
        int id;
        const char* code;  // nullptr: NULL
        double betrag;
        const char* grund;  // "": an element stands for it
    } faelle[] = {
        {1, "1.1.1", 100, ""},
        {2, "01.1.1.1.1", 10.10, ""},  // leading zeros, the rule is there
        {3, "1.1.1.1.9", 1234.56, "keine Regel im Katalog"},
        {4, "1.9", 100, "keine Regel im Katalog"},
        {5, "1.9.1", 20.01, "keine Regel 1.9 im Katalog"},
        {6, "1.9.1.1.1", 0.99, "keine Regel 1.9 im Katalog"},
        {7, "", 7.50, "kein Code"},
        {8, nullptr, 0.25, "kein Code"},
        {9, "02.9", 300, "keine Regel im Katalog"},  // leading zeros, no rule 2.9
        {10, "0", 9, "keine Regel im Katalog"},      // code 0 on level 1, no such rule
        {11, "1.x", 1, "kein gültiger Code"},
        {12, "1.1.1.1.1.1", 2, "kein gültiger Code"},
        {13, "1..1", 3, "kein gültiger Code"},
        {14, "2.3", 5, ""},
    };
    Money gesamt, ohne;
    for (const Fall& f : faelle) {
        if (f.code)
            row(f.id, f.code, f.betrag);
        else
            ASSERT_EQ(sqx->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                                   "VALUES (" +
                                   sqx->vI(f.id) + ",NULL," + sqx->vR(f.betrag) + ")"),
                      "");
        gesamt += Money::FromDouble(f.betrag);
        if (*f.grund) ohne += Money::FromDouble(f.betrag);
    }
    psr.Execute();
    summen.Aufbauen(psr, imKatalog);

    std::map<int, std::string> gruende;
    for (const TPsrOhneElement& o : summen.OhneElement()) gruende[o.oZeile.ID()] = o.sGrund;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(gruende.count(f.id) ? gruende[f.id] : "", f.grund);
        if (const TPsrOhneElement* o = summen.OhneElement(f.id, f.code ? f.code : "")) {
            EXPECT_EQ(o->oZeile.Betrag(), f.betrag);
        }
    }
    EXPECT_EQ(summen.Gesamt().Text(), gesamt.Text());
    EXPECT_EQ(summen.OhneElementSumme().Text(), ohne.Text());
    EXPECT_EQ(summen.OhneElementSumme().Text(), "1678.31");
    // The elements' sums hold only what their own rows and the rows below them give.
    EXPECT_EQ(summen.Get("1")->curSumme.Text(), "110.10");
    EXPECT_EQ(summen.Get("1.1.1.1")->curSumme.Text(), "10.10");
    EXPECT_EQ(summen.Get("1.1.1.1.1")->iPsrId, 2);
    EXPECT_EQ(summen.Get("1.9"), nullptr);
    EXPECT_EQ(summen.Get("2.9"), nullptr);
    EXPECT_EQ(
        (summen.Get("1")->curSumme + summen.Get("2")->curSumme + summen.OhneElementSumme()).Text(),
        summen.Gesamt().Text());
    EXPECT_EQ(summen.GroessteSumme().Text(), gesamt.Text());

    // A saved amount of a row without element: its list and the sum of the project follow, no
    // element's sum.
    const TPsrSummen expected = Speichern(3, 1000, imKatalog);
    EXPECT_EQ(summen.Gesamt().Text(), expected.Gesamt().Text());
    EXPECT_EQ(summen.OhneElementSumme().Text(), expected.OhneElementSumme().Text());
    EXPECT_EQ(summen.OhneElement(3, "1.1.1.1.9")->oZeile.Betrag(), 1000);
    EXPECT_EQ(summen.Get("1.1.1.1")->curSumme.Text(), "10.10");
    EXPECT_EQ(summen.Get("1")->curSumme.Text(), expected.Get("1")->curSumme.Text());

    // Before the catalogue is known, a row with a code counts for the element it names.
    summen.Aufbauen(psr);
    EXPECT_EQ(summen.Get("1.9")->curSumme.Text(), "121.00");
    EXPECT_EQ(summen.OhneElement().size(), 5u);
    EXPECT_TRUE(boxes.lines.empty());
}

// Rows that hold no amount (a text no reading makes one; a text column on the servers, as older
// schemas had it) add nothing to any sum: each element counts them at and below it, and the list
// names them. An amount saved for one of them follows as a reload would give it.
TEST_P(PsrSummenTest, RowsWithoutAmountCountInNoSumAndAreNamed) {
    if (onServer()) exec("ALTER TABLE PSR_ProjektStruktur MODIFY PSR_Betrag VARCHAR(30)");
    ASSERT_EQ(sqx->Init(), "");
    for (auto [id, code, text] : {std::tuple{1, "1", "a"},
                                  {2, "1.1.1", "abc"},
                                  {3, "1.1.2", "50,50"},
                                  {4, "1.2", "x"},
                                  {5, "1.9", "y"},
                                  {6, "2", "b"},
                                  {7, "2.3", "c"}})
        ASSERT_EQ(sqx->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                               "VALUES (" +
                               sqx->vI(id) + "," + sqx->vS(code) + "," + sqx->vS(text) + ")"),
                  "");
    reload();
    EXPECT_EQ(summen.OhneBetragText(),
              "In den Zeilen 1 („a“), 1.1.1 („abc“), 1.2 („x“), 1.9 („y“), 2 („b“), … der "
              "Kostenplanung steht kein Betrag.");
    EXPECT_EQ(summen.Gesamt().Text(), "50.50");
    EXPECT_EQ(summen.Get("1")->curSumme.Text(), "50.50");
    EXPECT_EQ(summen.Get("1")->iOhneBetrag, 4);
    EXPECT_TRUE(summen.Get("1")->bKeinBetrag);
    EXPECT_EQ(summen.Get("1.1")->iOhneBetrag, 1);
    EXPECT_FALSE(summen.Get("1.1.2")->bKeinBetrag);

    for (auto [id, amount] : {std::pair{1, 1.0}, {7, 0.0}, {5, 2.5}, {6, 3.0}, {4, 4.0}}) {
        SCOPED_TRACE(id);
        const TPsrSummen expected = Speichern(id, amount);
        EXPECT_EQ(summen.Gesamt().Text(), expected.Gesamt().Text());
        EXPECT_EQ(summen.OhneBetragText(), expected.OhneBetragText());
        for (const char* code : {"1", "1.1", "1.1.1", "1.2", "1.9", "2", "2.3"}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(summen.Get(code)->curSumme.Text(), expected.Get(code)->curSumme.Text());
            EXPECT_EQ(summen.Get(code)->iOhneBetrag, expected.Get(code)->iOhneBetrag);
            EXPECT_EQ(summen.Get(code)->bKeinBetrag, expected.Get(code)->bKeinBetrag);
        }
    }
    EXPECT_EQ(summen.OhneBetragText(),
              "In der Zeile 1.1.1 der Kostenplanung steht „abc“, und das ist kein Betrag.");
}

INSTANTIATE_OVER_ENGINES(PsrSummenTest);

}  // namespace
}  // namespace vq
