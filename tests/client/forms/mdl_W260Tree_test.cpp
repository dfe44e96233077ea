// The item model over the master-rule tree, checked by Qt's model tester and against the tree's
// own navigation, on the demo catalogue and on a small catalogue with hidden and orphaned rules.
#include "mdl_W260Tree.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <functional>
#include <memory>

#include "client_fixture.h"
#include "cprg_VQ_SQX.h"
#include "dab_W260_MSR.h"
#include "older_codes.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"

namespace {

using clienttest::ClientFolder;

class TreeModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clienttest::EnsureApplication(); }
    void SetUp() override { f.MakeDemo(); }

    // The tree of the database as the structure forms build it.
    std::unique_ptr<vq::TW260> Build(const std::string& sql = "") {
        std::unique_ptr<vq::TW260> tree;
        f.Run([&](vq::TSQX& sqx) {
            if (!sql.empty()) {
                ASSERT_EQ(sqx.Execute(sql), "") << sql;
            }
            filter = std::make_unique<vq::TW260Filter>(&sqx);
            filter->Execute();
            tree = std::make_unique<vq::TW260>();
            tree->SQX = &sqx;
            tree->m_oW260Filter = filter.get();
            tree->MaxEbene = 5;
            tree->StrukturNr = 1;
            ASSERT_EQ(tree->Execute(), "");
        });
        return tree;
    }
    // "code [children]" of the subtree below an index, through the model.
    static std::string Dump(const QAbstractItemModel& m, const QModelIndex& parent) {
        std::string out;
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            out += (out.empty() ? "" : " ") +
                   i.data(vq::TW260TreeModel::CodeRole).toString().toStdString();
            if (m.rowCount(i) > 0) out += " [" + Dump(m, i) + "]";
        }
        return out;
    }
    // The same, the way the forms walk the tree's navigation.
    static std::string Walk(const vq::TW260& t, const vq::TNodeInfo* first) {
        std::string out;
        for (const vq::TNodeInfo* n = first; n; n = t.GetNextNodeInfo(n)) {
            out += (out.empty() ? "" : " ") + n->Code();
            if (n->HasChildren())
                if (const vq::TNodeInfo* c = t.GetFirstChildNodeInfo(n))
                    out += " [" + Walk(t, c) + "]";
        }
        return out;
    }

    ClientFolder f;
    std::unique_ptr<vq::TW260Filter> filter;
};

TEST_F(TreeModelTest, RowsFollowTheTreesNavigationOnTheDemoCatalogue) {
    auto tree = Build();
    ASSERT_GT(tree->NodeCount(), 20);
    vq::TW260TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetTree(tree.get());
    EXPECT_EQ(Dump(model, {}), Walk(*tree, tree->NodeAt(0)));

    // Every shown node is found by its code, and its index leads back to it.
    int shown = 0;
    model.ForEachIndex([&](const QModelIndex& i) {
        vq::TNodeInfo* node = model.NodeOf(i);
        EXPECT_EQ(model.IndexOfCode(node->Code()), i) << node->Code();
        EXPECT_EQ(model.IndexOf(node), i);
        ++shown;
        return true;
    });
    EXPECT_EQ(shown, tree->NodeCount());

    // "code : text" on the level's colour; white outside levels 1 to 5.
    model.SetLevelColors({0x0000FF, 0x00FF00, 0xFF0000, 0x111111, 0x222222});
    const QModelIndex i = model.IndexOfCode("1.2");
    ASSERT_TRUE(i.isValid());
    EXPECT_EQ(i.data().toString().toStdString(), "1.2 : Biologische Reinigung");
    EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(i.data(vq::TW260TreeModel::LevelRole).toInt(), 2);
    EXPECT_EQ(model.parent(i), model.IndexOfCode("1"));
    EXPECT_FALSE(model.IndexOfCode("9.9").isValid());

    // The decoration comes from the form's hook.
    model.SetDecoration([](const vq::TNodeInfo& n) { return QVariant(n.NrIcon() * 10); });
    model.NodeOf(i)->SetNrIcon(2);
    model.NodeChanged(model.NodeOf(i));
    EXPECT_EQ(i.data(Qt::DecorationRole).toInt(), 20);
    EXPECT_EQ(model.IndexOfCode("1").data(Qt::DecorationRole).toInt(), 0);

    // A change of every node reaches every row: a proxy that hides the rows by their decoration
    // judges the nodes below the top level anew, too.
    class OhneMarke : public QSortFilterProxyModel {
    protected:
        bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
            return sourceModel()->index(row, 0, parent).data(Qt::DecorationRole).toInt() != 1;
        }
    } proxy;
    proxy.setSourceModel(&model);
    const QModelIndex unter = proxy.mapFromSource(model.IndexOfCode("1.2"));
    ASSERT_GT(proxy.rowCount(unter), 0);
    model.SetDecoration([](const vq::TNodeInfo& n) {
        return QVariant(std::count(n.Code().begin(), n.Code().end(), '.') == 2 ? 1 : 0);
    });
    EXPECT_EQ(proxy.rowCount(unter), 0);
    EXPECT_GT(proxy.rowCount(proxy.mapFromSource(model.IndexOfCode("1"))), 0);
}

TEST_F(TreeModelTest, GappedAndOrphanedRulesAndAResetThatForgetsTheOldTree) {
    // A small catalogue: 1 with children 1.1 and 1.2, 1.1 with 1.1.7; a gap in the running
    // numbers below 2 (the rule behind it is shown), a rule whose parent code belongs to no
    // rule, and a negative code.
    auto tree = Build("DELETE FROM MSR_MasterRegeln");
    ASSERT_EQ(tree->NodeCount(), 0);
    vq::TW260TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetTree(tree.get());
    EXPECT_EQ(model.rowCount(), 0);

    const std::string insert =
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES ";
    std::string rows[] = {"(1,1,1,1,1,'Eins',0,30,30)",         "(2,1,1,2,2,'Zwei',0,30,30)",
                          "(3,1,2,1,1,'E1',1,30,30)",           "(4,1,2,2,2,'E2',1,30,30)",
                          "(5,1,3,7,1,'E17',1,30,30)",          "(6,1,2,3,1,'Z3',2,30,30)",
                          "(7,1,2,4,3,'hinter Lücke',2,30,30)", "(8,1,2,5,1,'Waise',9,30,30)",
                          "(9,1,1,-4,3,'negativ',0,30,30)",     "(10,1,2,6,1,'darunter',-4,30,30)"};
    for (const std::string& r : rows)
        f.Run([&](vq::TSQX& sqx) { ASSERT_EQ(sqx.Execute(insert + r), ""); });
    auto tree2 = Build();
    const QPersistentModelIndex old = model.index(0, 0);
    EXPECT_FALSE(old.isValid());
    model.SetTree(tree2.get());
    EXPECT_EQ(Dump(model, {}), "1 [1.1 [1.1.7] 1.2] 2 [2.3 2.4] -4 [-4.6]");
    EXPECT_EQ(Dump(model, {}), Walk(*tree2, tree2->NodeAt(0)));

    // A persistent index into the shown tree does not survive the switch to another tree.
    const QPersistentModelIndex kept = model.IndexOfCode("1.1.7");
    ASSERT_TRUE(kept.isValid());
    tree = Build();
    model.SetTree(tree.get());
    EXPECT_FALSE(kept.isValid());
    tree2.reset();
    EXPECT_EQ(Dump(model, {}), "1 [1.1 [1.1.7] 1.2] 2 [2.3 2.4] -4 [-4.6]");
    model.SetTree(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.NodeOf(model.index(0, 0)), nullptr);
}

// Rules of code 0 on every level stand below their parents with their subtrees, as the tree's
// navigation has them; none at the top but the one of level 1.
TEST_F(TreeModelTest, RulesOfCode0StandBelowTheirParents) {
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Init(), "");
        ASSERT_EQ(sqx.Connection()->executeScript(testsupport::kCodeNull), "");
    });
    auto tree = Build();
    vq::TW260TreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetTree(tree.get());
    EXPECT_EQ(Dump(model, {}), Walk(*tree, tree->NodeAt(0)));
    std::vector<std::string> oben;
    for (int r = 0; r < model.rowCount(); ++r)
        oben.push_back(
            model.index(r, 0).data(vq::TW260TreeModel::CodeRole).toString().toStdString());
    EXPECT_EQ(oben, (std::vector<std::string>{"1", "2", "0"}));
    for (const testsupport::CodeNullRegel& r : testsupport::kCodeNullRegeln) {
        SCOPED_TRACE(r.code);
        const QModelIndex i = model.IndexOfCode(r.code);
        ASSERT_TRUE(i.isValid());
        EXPECT_EQ(i.data().toString().toStdString(), std::string(r.code) + " : " + r.text);
        EXPECT_EQ(i.data(vq::TW260TreeModel::LevelRole).toInt(), r.ebene);
        EXPECT_EQ(model.parent(i), *r.parent ? model.IndexOfCode(r.parent) : QModelIndex());
        if (*r.kind) {
            ASSERT_EQ(model.rowCount(i), 1);
            EXPECT_EQ(model.index(0, 0, i), model.IndexOfCode(r.kind));
        }
    }
}

}  // namespace
