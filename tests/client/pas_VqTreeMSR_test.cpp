#include "pas_VqTreeMSR.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "older_catalogue.h"
#include "pas_W260_Filter.h"
#include "planning_fixture.h"

namespace vq {
namespace {

// A small catalogue: rules given as (level, code, parent code, running number, text).
class TreeTest : public testsupport::PlanningDb {
protected:
    int nextId = 1;
    void rule(int level, int ix, int parent, int lfd, const std::string& text) {
        ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                               "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart) "
                               "VALUES (" +
                               std::to_string(nextId++) + ",1," + std::to_string(level) + "," +
                               std::to_string(ix) + "," + std::to_string(lfd) + "," +
                               sqx->vS(text) + "," + std::to_string(parent) + "," +
                               std::to_string(level * 10) + ")"),
                  "");
    }
    std::unique_ptr<TW260> build(int maxEbene = 5) {
        filter = std::make_unique<TW260Filter>(sqx);
        filter->Execute();
        auto tree = std::make_unique<TW260>();
        tree->SQX = sqx;
        tree->m_oW260Filter = filter.get();
        tree->MaxEbene = maxEbene;
        tree->StrukturNr = 1;
        EXPECT_EQ(tree->Execute(), "");
        return tree;
    }
    static std::vector<std::string> codes(const TW260& t) {
        std::vector<std::string> out;
        for (int i = 0; i < t.NodeCount(); ++i) out.push_back(t.NodeAt(i)->Code());
        return out;
    }
    std::unique_ptr<TW260Filter> filter;
};

TEST_P(TreeTest, DisplayOrderGapsAndOrphans) {
    rule(1, 3, 0, 1, "Kläranlage");
    rule(1, 5, 0, 2, "Pumpwerk");
    rule(2, 12, 3, 1, "Vorklärung");
    rule(2, 1, 3, 2, "Belebung");
    rule(3, 4, 12, 1, "Rechen");
    rule(2, 7, 5, 1, "Zulauf");
    rule(2, 8, 5, 2, "Ablauf");
    rule(2, 9, 5, 4, "nach der Lücke");
    rule(3, 2, 9, 1, "unter der Lücke");
    rule(2, 6, 99, 1, "ohne Eltern");
    auto tree = build();
    EXPECT_EQ(codes(*tree), (std::vector<std::string>{"3", "3.12", "3.12.4", "3.1", "5", "5.7",
                                                      "5.8", "5.9", "5.9.2"}));
    EXPECT_EQ(tree->LfdZeile, 9);

    TNodeInfo* n3 = tree->GetNodeInfo("3");
    TNodeInfo* n312 = tree->GetNodeInfo("3.12");
    TNodeInfo* n3124 = tree->GetNodeInfo("3.12.4");
    ASSERT_TRUE(n3 && n312 && n3124);
    EXPECT_EQ(tree->GetFirstChildNodeInfo(n3), n312);
    EXPECT_EQ(tree->GetFirstChildNodeInfo(n3124), nullptr);
    EXPECT_EQ(tree->GetNextNodeInfo(n312), tree->GetNodeInfo("3.1"));  // past the subtree
    EXPECT_EQ(tree->GetNextNodeInfo(tree->GetNodeInfo("3.1")), nullptr);
    EXPECT_EQ(tree->GetNextNodeInfo(n3), tree->GetNodeInfo("5"));
    EXPECT_EQ(tree->GetParentNodeInfo(n3124), n312);
    EXPECT_EQ(tree->GetParentNodeInfo(n3), nullptr);
    EXPECT_EQ(n3124->TextProEbene(2), "Vorklärung");
    EXPECT_EQ(n3124->TextProEbene(3), "Rechen");
    EXPECT_EQ(n3124->TextProEbene(4), "");
    EXPECT_EQ(n3124->TextProEbene(0), "");
    EXPECT_EQ(n3124->KostenartProEbene(1, 1), 10);
    EXPECT_EQ(n3124->KostenartProEbene(1, 3), 0);
    EXPECT_TRUE(n312->HasChildren());
    EXPECT_FALSE(n3124->HasChildren());
    EXPECT_EQ(TW260::SortedNodeId(2, 5, 12), "2005012");
    EXPECT_EQ(TW260::SortedNodeId(1, 0, 1000), "1000*");

    // Rules by their sorted node id; texts that no id can be find nothing.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"1000001", "Kläranlage"}, {"2003002", "Belebung"}, {"2005004", "nach der Lücke"},
        {"2099001", "ohne Eltern"}, {"2005003", ""},        {"02005001", ""},
        {"2005", ""},               {"x005001", ""},        {"", ""}};
    for (const auto& [key, text] : keys) {
        const auto* r = tree->RuleByKey(key);
        EXPECT_EQ(r ? r->MSR_Text() : "", text) << key;
    }
}

// Parent codes beyond three digits and negative ones name groups of their own: children are
// found by the whole number. The filter hides a level-5 element by its level-4, level-5 and
// level-3 codes.
TEST_P(TreeTest, WideAndNegativeCodesAndTheFilter) {
    rule(1, 1000, 0, 1, "A");
    rule(1, 1001, 0, 2, "B");
    rule(2, 5, 1001, 1, "Kind von B");
    rule(1, -5, 0, 3, "C");
    rule(2, 6, -5, 1, "Kind von C");
    rule(1, 1, 0, 4, "D");
    rule(2, 2, 1, 1, "D2");
    rule(3, 3, 2, 1, "D3");
    rule(4, 4, 3, 1, "D4");
    rule(5, 5, 4, 1, "versteckt");
    rule(5, 6, 4, 2, "sichtbar");
    exec("INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
         "FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (1,4,4,5,5,3,3,1)");
    auto tree = build();
    EXPECT_EQ(codes(*tree), (std::vector<std::string>{"1000", "1001", "1001.5", "-5", "-5.6", "1",
                                                      "1.2", "1.2.3", "1.2.3.4", "1.2.3.4.6"}));
    EXPECT_EQ(tree->LfdZeile, 11);
    EXPECT_EQ(tree->RuleByKey("2*001")->MSR_Text(), "Kind von B");
    EXPECT_EQ(tree->RuleByKey("2-05001")->MSR_Text(), "Kind von C");
}

// The filter hides a plant element only, never the rule above it whose code is the element's
// own, nor that rule's siblings; filter rows of older data that name codes of other levels hide
// nothing. An element the caller keeps (a project row on it) stays, marked as hidden.
TEST_P(TreeTest, AHiddenElementTakesNothingElseOutOfTheTree) {
    rule(1, 1, 0, 1, "Kläranlage");
    rule(2, 1, 1, 1, "Mechanische Reinigung");
    rule(3, 1, 1, 1, "Rechenanlage");
    rule(4, 1, 1, 1, "Bautechnik");
    rule(4, 2, 1, 2, "Maschinentechnik");
    rule(5, 1, 1, 1, "Erdarbeiten");
    rule(5, 2, 1, 2, "Betonarbeiten");
    rule(5, 5, 2, 1, "Rechen");
    // Erdarbeiten (1) below Bautechnik (1) for Rechenanlage (1); the others name no element.
    for (const char* codes : {"1,5,1,3,1", "0,5,1,3,1", "0,5,1,3,0", "1,5,0,3,1"})
        exec(
            "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
            "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (" +
            std::to_string(nextId++) + ",4," + codes + ",1)");
    const std::vector<std::string> alle = {"1",         "1.1",       "1.1.1",   "1.1.1.1",
                                           "1.1.1.1.1", "1.1.1.1.2", "1.1.1.2", "1.1.1.2.5"};
    std::vector<std::string> ohne = alle;
    ohne.erase(ohne.begin() + 4);

    auto tree = build();
    EXPECT_EQ(codes(*tree), ohne);
    EXPECT_EQ(tree->GetNextNodeInfo(tree->GetNodeInfo("1.1.1.1")), tree->GetNodeInfo("1.1.1.2"));
    EXPECT_EQ(tree->GetFirstChildNodeInfo(tree->GetNodeInfo("1.1.1.1")),
              tree->GetNodeInfo("1.1.1.1.2"));

    const auto kept = [&](std::function<bool(const std::string&)> immer) {
        auto t = std::make_unique<TW260>();
        t->SQX = sqx;
        t->m_oW260Filter = filter.get();
        t->MaxEbene = 5;
        t->ImmerZeigen = std::move(immer);
        EXPECT_EQ(t->Execute(), "");
        return t;
    };
    // Asked about hidden elements only, and keeping one of them.
    std::vector<std::string> gefragt;
    auto mitZeile = kept([&](const std::string& code) {
        gefragt.push_back(code);
        return code == "1.1.1.1.1";
    });
    EXPECT_EQ(codes(*mitZeile), alle);
    EXPECT_EQ(gefragt, std::vector<std::string>{"1.1.1.1.1"});
    for (int i = 0; i < mitZeile->NodeCount(); ++i)
        EXPECT_EQ(mitZeile->NodeAt(i)->Ausgeblendet(), mitZeile->NodeAt(i)->Code() == "1.1.1.1.1")
            << mitZeile->NodeAt(i)->Code();
    EXPECT_EQ(codes(*kept([](const std::string&) { return false; })), ohne);
}

TEST_P(TreeTest, EmptyTableAndNoLevels) {
    EXPECT_TRUE(codes(*build()).empty());
    rule(1, 1, 0, 1, "A");
    EXPECT_TRUE(codes(*build(0)).empty());
}

TEST_P(TreeTest, SiblingsWithSharedDigitsAreNotChildren) {
    rule(1, 1, 0, 1, "Eins");
    rule(2, 1, 1, 1, "Eins.Eins");
    rule(2, 12, 1, 2, "Eins.Zwölf");
    auto tree = build();
    TNodeInfo* n11 = tree->GetNodeInfo("1.1");
    EXPECT_EQ(tree->GetFirstChildNodeInfo(n11), nullptr);
    EXPECT_EQ(tree->GetNextNodeInfo(n11), tree->GetNodeInfo("1.12"));
}

TEST_P(TreeTest, TreeStateFileMarksAndExpands) {
    rule(1, 3, 0, 1, "A");
    rule(2, 12, 3, 1, "B");
    login->SetDirTemp(tmp.path());
    TW260 probe;
    probe.SQX = sqx;
    std::ofstream(probe.TreeStateFile(), std::ios::binary) << "3.12\r\n3\r\n";
    auto tree = build();
    EXPECT_EQ(probe.TreeStateFile().substr(probe.TreeStateFile().size() - 4), ".im1");
    EXPECT_EQ(tree->MarkedNode, "3.12");
    EXPECT_TRUE(tree->GetNodeInfo("3.12")->Marked);
    EXPECT_TRUE(tree->GetNodeInfo("3")->Expanded);
    EXPECT_FALSE(tree->GetNodeInfo("3.12")->Expanded);
    std::ofstream(probe.TreeStateFile(), std::ios::binary) << "3\n";
    tree = build();
    EXPECT_TRUE(tree->GetNodeInfo("3")->Marked);
    EXPECT_FALSE(tree->GetNodeInfo("3")->Expanded);
}

// A tree-state file that cannot be read (a named pipe, a device, one too large) gives the tree
// without a state, at once, and is not written over.
TEST_P(TreeTest, TreeStateFileThatCannotBeReadIsLeftAlone) {
    rule(1, 3, 0, 1, "A");
    login->SetDirTemp(tmp.path());
    TW260 probe;
    probe.SQX = sqx;
    const std::string file = probe.TreeStateFile();
    const std::vector<std::function<void()>> makers = {
        [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", file); },
        [&] {
            std::ofstream(file, std::ios::binary) << "3\r\n3\r\n";
            std::filesystem::resize_file(file, TW260::kMaxTreeStateBytes + 1);
        },
    };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove(file);
        makers[i]();
        const auto before = std::filesystem::symlink_status(file).type();
        auto tree = build();
        EXPECT_EQ(tree->MarkedNode, "");
        EXPECT_FALSE(tree->GetNodeInfo("3")->Expanded);
        tree->MarkedNode = "3";
        EXPECT_NE(tree->WriteTreeState([](const TNodeInfo&) { return true; }), "");
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
    }
    EXPECT_EQ(std::filesystem::file_size(file), TW260::kMaxTreeStateBytes + 1);
}

// Written back: the marked node, then the chosen nodes with each node's children first; 3.12
// follows 3.1 without being its child. Reading the file again gives the same state.
TEST_P(TreeTest, TreeStateFileWrittenChildrenFirstReadsBack) {
    rule(1, 3, 0, 1, "A");
    rule(2, 1, 3, 1, "A1");
    rule(3, 7, 1, 1, "A17");
    rule(2, 12, 3, 2, "A12");
    rule(3, 5, 12, 1, "A125");
    rule(1, 4, 0, 2, "B");
    login->SetDirTemp(tmp.path());
    auto tree = build();
    tree->MarkedNode = "3.12.5";
    const std::set<std::string> open = {"3", "3.1", "3.12", "4"};
    ASSERT_EQ(tree->WriteTreeState([&](const TNodeInfo& n) { return open.count(n.Code()) > 0; }),
              "");
    std::ifstream in(tree->TreeStateFile(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "3.12.5\r\n3.1\r\n3.12\r\n3\r\n4\r\n");
    tree = build();
    std::set<std::string> expanded;
    for (int i = 0; i < tree->NodeCount(); ++i)
        if (tree->NodeAt(i)->Expanded) expanded.insert(tree->NodeAt(i)->Code());
    EXPECT_EQ(expanded, open);
    EXPECT_TRUE(tree->GetNodeInfo("3.12.5")->Marked);
}

// A sibling group beyond running number 999: every rule is reached, in the order of its number.
TEST_P(TreeTest, RunningNumbersBeyondThreeDigitsAreAllReached) {
    ASSERT_EQ(sqx->Execute("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,"
                           "MSR_MST_IX,MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES "
                           "(1,1,1,1,1,'Wurzel',0)"),
              "");
    std::string script;
    for (int lfd = 1002; lfd >= 1; --lfd)
        script += "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,"
                  "MSR_Lfd,MSR_Text,MSR_MST_IX_Parent) VALUES (" +
                  std::to_string(lfd + 1) + ",1,2," + std::to_string(lfd) + "," +
                  std::to_string(lfd) + ",'R" + std::to_string(lfd) + "',1);";
    exec(script);
    auto tree = build();
    ASSERT_EQ(tree->NodeCount(), 1 + 1002);
    EXPECT_EQ(tree->NodeAt(999)->Code(), "1.999");
    EXPECT_EQ(tree->NodeAt(1000)->Code(), "1.1000");
    EXPECT_EQ(tree->NodeAt(1002)->Code(), "1.1002");
}

// Older data: a gap and a double in the running numbers of one group, a rule behind the gap
// with its elements, filter rows of other levels, of value 0 and without value. Every rule is
// in the tree, the group in the order of the numbers and, where they repeat, of the ids; the
// filter hides the element its one active row names, nothing else.
TEST_P(TreeTest, OlderDataLeavesNoRuleOutOfReach) {
    exec(testsupport::kOlderCatalogue);
    auto tree = build();
    std::vector<std::string> erwartet(std::begin(testsupport::kOlderCatalogueCodes),
                                      std::end(testsupport::kOlderCatalogueCodes));
    EXPECT_EQ(codes(*tree), erwartet);
    EXPECT_EQ(tree->LfdZeile, static_cast<int>(erwartet.size()) + 1);  // the hidden element
    EXPECT_EQ(tree->GetNodeInfo(testsupport::kOlderCatalogueHidden), nullptr);

    std::vector<int> ids;
    for (const auto* r : tree->Geschwister(4, 11)) ids.push_back(r->MSR_ID());
    EXPECT_EQ(ids, (std::vector<int>{904, 905, 906, 907}));
    TNodeInfo* nach = tree->GetNodeInfo("7.6.11.8");
    ASSERT_NE(nach, nullptr);
    EXPECT_TRUE(nach->HasChildren());
    EXPECT_EQ(tree->GetFirstChildNodeInfo(nach), tree->GetNodeInfo("7.6.11.8.17"));
    EXPECT_EQ(tree->GetNextNodeInfo(tree->GetNodeInfo("7.6.11.6")), tree->GetNodeInfo("7.6.11.7"));
    EXPECT_EQ(tree->GetNextNodeInfo(tree->GetNodeInfo("7.6.11.7")), nach);
    EXPECT_EQ(tree->RuleAt(4, 11, 5)->MSR_ID(), 906);  // of one number, the lowest id
    EXPECT_EQ(tree->RuleAt(4, 11, 3), nullptr);
}

// A rule of code 0 is a level of its own on every level: it stands below its parent, among its
// siblings, with its subtree below it; the tree's navigation and the texts per level find it
// there.
TEST_P(TreeTest, ARuleOfCode0StandsBelowItsParentOnEveryLevel) {
    rule(1, 1, 0, 1, "Anlage");
    rule(1, 0, 0, 2, "Allgemein");
    rule(2, 5, 0, 1, "unter Allgemein");
    rule(2, 0, 1, 1, "Vorarbeiten");
    rule(3, 7, 0, 1, "unter Vorarbeiten");
    rule(2, 2, 1, 2, "Bereich");
    rule(3, 0, 2, 1, "Provisorien");
    rule(4, 8, 0, 1, "unter Provisorien");
    rule(3, 3, 2, 2, "Teil");
    rule(4, 0, 3, 1, "Sonstiges");
    rule(5, 9, 0, 1, "unter Sonstiges");
    rule(4, 4, 3, 2, "Gruppe");
    rule(5, 0, 4, 1, "Inbetriebnahme");
    rule(5, 6, 4, 2, "Element");
    auto tree = build();
    EXPECT_EQ(codes(*tree), (std::vector<std::string>{
                                "1", "1.0", "1.0.7", "1.2", "1.2.0", "1.2.0.8", "1.2.3", "1.2.3.0",
                                "1.2.3.0.9", "1.2.3.4", "1.2.3.4.0", "1.2.3.4.6", "0", "0.5"}));
    struct Fall {
        const char* code;
        const char* parent;  // "": none
        const char* kind;
        const char* naechster;  // the next sibling
        const char* text;
    } faelle[] = {
        {"0", "", "0.5", "", "Allgemein"},
        {"1.0", "1", "1.0.7", "1.2", "Vorarbeiten"},
        {"1.2.0", "1.2", "1.2.0.8", "1.2.3", "Provisorien"},
        {"1.2.3.0", "1.2.3", "1.2.3.0.9", "1.2.3.4", "Sonstiges"},
        {"1.2.3.4.0", "1.2.3.4", "", "1.2.3.4.6", "Inbetriebnahme"},
    };
    const auto code = [](const TNodeInfo* n) { return n ? n->Code() : std::string(); };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.code);
        const TNodeInfo* n = tree->GetNodeInfo(f.code);
        ASSERT_NE(n, nullptr);
        const int ebene = n->m_oMSR->MSR_Ebene();
        EXPECT_EQ(code(tree->GetParentNodeInfo(n)), f.parent);
        EXPECT_EQ(code(tree->GetFirstChildNodeInfo(n)), f.kind);
        EXPECT_EQ(code(tree->GetNextNodeInfo(n)), f.naechster);
        EXPECT_EQ(n->TextProEbene(ebene), f.text);
        // Its child names it as the part of its level.
        if (*f.kind) {
            EXPECT_EQ(tree->GetNodeInfo(f.kind)->TextProEbene(ebene), f.text);
        }
        if (*f.parent) {
            EXPECT_EQ(n->TextProEbene(ebene - 1), tree->GetNodeInfo(f.parent)->m_oMSR->MSR_Text());
        }
    }
    EXPECT_EQ(code(tree->GetNextNodeInfo(tree->GetNodeInfo("1"))), "0");
}

INSTANTIATE_OVER_ENGINES(TreeTest);

}  // namespace
}  // namespace vq
