// The master-structure form in the test process on a copy of the demo database, driven through
// its widgets; every change is checked in the database and in the action log.
#include "frm_MasterStruktur.h"
#include "frm_ProjektStruktur.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "CxTabModel.h"
#include "NullableCurrencyEdit.h"
#include "TCheckComboBox.h"
#include "TVQM_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_PAB_.h"
#include "Tvqm_PageControl.h"
#include "client_fixture.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "frm_MasterTexte.h"
#include "frm_StandardTextNeu.h"
#include "frm_VqMeldung.h"
#include "frm_W260Client.h"
#include "mdl_W260Tree.h"
#include "mem_table.h"
#include "older_catalogue.h"
#include "older_codes.h"
#include "pas_ParamRpc.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260Forms.h"
#include "pas_W260_Aenderung.h"
#include "pas_W260_PsrSummen.h"
#include "recorders.h"
#include "run_program.h"
#include "system_info.h"
#include "ui_frm_MasterStruktur.h"
#include "ui_frm_MasterTexte.h"
#include "ui_frm_ProjektStruktur.h"
#include "ui_frm_StandardTextNeu.h"

namespace {

using clienttest::Picture;

using clienttest::ClientFolder;

// Message boxes recorded; questions answered with yes when told so.
class Boxes : public testsupport::RecordingNotifier {
public:
    bool question(const std::string& t, const std::string& x, bool d) override {
        testsupport::RecordingNotifier::question(t, x, d);
        return answer;
    }
    bool answer = true;
};

// Types a text into a widget, one key event per character (also for umlauts).
void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// The cents of an amount as the project page and the workbook write it ("1.053.400,00 €").
long long Cent(const std::string& text) {
    std::string ziffern;
    for (char c : text)
        if (c >= '0' && c <= '9') ziffern += c;
    if (ziffern.empty()) return 0;
    return (text.find('-') != std::string::npos ? -1 : 1) * std::stoll(ziffern);
}

class MasterStrukturTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clienttest::EnsureApplication(); }
    void SetUp() override {
        f.MakeDemo();
        f.WriteLogin();
    }
    void TearDown() override {
        form.reset();
        owner.DestroyComponents();
    }
    vq::TDatW260Client* Dat() {
        if (!dat) dat = new vq::TDatW260Client(&owner, f.uli);
        return dat;
    }
    // The form, shown (and so initialised) on the database as it is now.
    vq::TfrmMasterStruktur& Form() {
        Dat();
        if (!form) {
            form = std::make_unique<vq::TfrmMasterStruktur>();
            form->resize(1200, 800);
            form->show();
            form->ui()->vqm_PageControl4->setCurrentIndex(2);  // "Regeln bearbeiten"
        }
        return *form;
    }
    Ui::frmMasterStruktur& ui() { return *Form().ui(); }
    vq::TW260TreeModel& model() { return *Form().TreeModel(); }
    QTreeView* tree() { return ui().VTree1; }

    // Selects the tree node with that code as a click would.
    void Select(const std::string& code) {
        const QModelIndex i = model().IndexOfCode(code);
        ASSERT_TRUE(i.isValid()) << code;
        tree()->scrollTo(i);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(i).center());
        ASSERT_EQ(CurrentCode(), code);
    }
    std::string CurrentCode() {
        return tree()->currentIndex().data(vq::TW260TreeModel::CodeRole).toString().toStdString();
    }
    // The rule grid: value of a field in a row, the row count, the current row.
    std::string Cell(int row, const char* field) {
        report::MemTable* m = Form().dxMemData1();
        return m->valueAt(row, m->findField(field)).asText();
    }
    int Rows() { return Form().dxMemData1()->recordCount(); }
    void SelectRow(int row) {
        QTableView* grid = ui().cxGrid1;
        const QModelIndex i = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
    }
    int CurrentRow() { return ui().cxGrid1->currentIndex().row(); }
    void Click(QPushButton* b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Rows of a query, each as its columns joined by "|".
    std::vector<std::string> Query(const std::string& sql, const std::vector<std::string>& cols) {
        std::vector<std::string> out;
        f.Run([&](vq::TSQX& sqx) {
            ASSERT_EQ(sqx.QueryOpen(sql), "") << sql;
            while (!sqx.Eof()) {
                std::string row;
                for (const std::string& c : cols) row += (row.empty() ? "" : "|") + sqx.gS(c);
                out.push_back(row);
                sqx.Next();
            }
            sqx.QueryClose();
        });
        return out;
    }
    void Exec(const std::string& sql) {
        f.Run([&](vq::TSQX& sqx) { ASSERT_EQ(sqx.Execute(sql), "") << sql; });
    }
    // "MSR_ID|MSR_Lfd" of the rules of a level below a parent code, in running-number order.
    std::vector<std::string> Siblings(int level, int parent) {
        return Query(
            "SELECT MSR_ID,MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_Ebene=" + std::to_string(level) +
                " AND MSR_MST_IX_Parent=" + std::to_string(parent) + " ORDER BY MSR_Lfd",
            {"MSR_ID", "MSR_Lfd"});
    }
    // The action log, oldest first: "action|table|record|old|new".
    std::vector<std::string> Log() {
        return Query(
            "SELECT * FROM SYL_Logging ORDER BY SYL_ID",
            {"SYL_Aktion", "SYL_Tabelle", "SYL_Record_ID", "SYL_Wert_Alt", "SYL_Wert_Neu"});
    }
    // Clicks the "sichtbar?" box of a row of the rule grid, as the planner does.
    void ClickBox(int row) {
        QTableView* grid = ui().cxGrid1;
        const QModelIndex i = grid->model()->index(row, 1);
        QStyleOptionViewItem opt;
        opt.initFrom(grid);
        opt.rect = grid->visualRect(i);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
    }
    // The row of the rule grid with that code; -1 when there is none.
    int RowOfNr(const std::string& nr) {
        for (int r = 0; r < Rows(); ++r)
            if (Cell(r, "Nr") == nr) return r;
        return -1;
    }
    // "code4|code5|code3" of the filter rows, in the order written.
    std::vector<std::string> Filter() {
        return Query("SELECT * FROM FLT_Filter ORDER BY FLT_ID",
                     {"FLT_Code", "FLT_ErgebnisCode", "FLT_FilterCode"});
    }
    bool Shown(const std::string& code) { return model().IndexOfCode(code).isValid(); }

    // The project page as a page change shows it: the master form gives way first, as it does
    // in the main window (both build the data module's tree).
    std::unique_ptr<vq::TfrmProjektStruktur> Projektseite() {
        form.reset();
        Dat();
        auto p = std::make_unique<vq::TfrmProjektStruktur>();
        p->resize(1100, 700);
        p->show();
        p->FormInit();
        return p;
    }
    // The amount column of the project page by element, for every element it shows a sum for.
    // Checked on the way: every project row's element is shown, and every sum, "Gesamtsumme"
    // among them, is the sum of the rows shown at or below it (amounts read from the database).
    std::map<std::string, long long> Seitensummen(vq::TfrmProjektStruktur& p) {
        std::map<std::string, long long> zeilen;
        for (const std::string& z : Query("SELECT PSR_SEN, PSR_Betrag FROM PSR_ProjektStruktur",
                                          {"PSR_SEN", "PSR_Betrag"}))
            zeilen[z.substr(0, z.find('|'))] +=
                std::llround(std::stod(z.substr(z.find('|') + 1)) * 100);
        long long alle = 0;
        for (const auto& [code, cent] : zeilen) {
            EXPECT_TRUE(p.ViewIndexOfCode(code).isValid()) << code << " out of reach";
            alle += cent;
        }
        std::map<std::string, long long> spalte;
        vq::TW260* tree = p.Tree();
        if (!tree) return spalte;
        for (int i = 0; i < tree->NodeCount(); ++i) {
            const std::string code = tree->NodeAt(i)->Code();
            const QString text = p.ViewIndexOfCode(code).siblingAtColumn(1).data().toString();
            if (text.isEmpty()) continue;
            spalte[code] = Cent(text.toStdString());
            long long darunter = 0;
            for (const auto& [z, cent] : zeilen)
                if (z == code || z.rfind(code + ".", 0) == 0) darunter += cent;
            EXPECT_EQ(spalte[code], darunter) << code;
        }
        EXPECT_EQ(Cent(p.ui()->vqm_EDC_7->Editor()->text().toStdString()), alle);
        return spalte;
    }
    // The project workbook QEB81 made by the real report server on the page's button: code and
    // amount of each row, read by an independent reader.
    std::map<std::string, long long> Projektmappe(vq::TfrmProjektStruktur& p) {
        std::map<std::string, long long> rows;
        Dat()->UserLogin1->SetRepServer(f.ReportServer());
        clienttest::ServerResponses responses;
        QTest::mouseClick(p.ui()->btnAusgabeXls, Qt::LeftButton);
        responses.Stop();
        EXPECT_EQ(responses.seen, std::vector<bool>{false});
        const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
        EXPECT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
        const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(5, ws.max_row + 1):
    code, level, wert = ws[f'A{r}'].value, ws[f'B{r}'].value, ws[f'M{r}'].value
    if code and isinstance(level, (int, float)):
        print(f'{code}|{round((wert or 0) * 100)}')
)";
        auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, answer.Rc_FileName()});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        std::istringstream in(r.stdoutText);
        for (std::string line; std::getline(in, line);)
            rows[line.substr(0, line.find('|'))] = std::stoll(line.substr(line.find('|') + 1));
        return rows;
    }

    // The codes of the expanded nodes of the tree view.
    std::vector<std::string> ExpandedCodes() {
        std::vector<std::string> out;
        model().ForEachIndex([&](const QModelIndex& i) {
            if (tree()->isExpanded(i))
                out.push_back(i.data(vq::TW260TreeModel::CodeRole).toString().toStdString());
            return true;
        });
        return out;
    }

    ClientFolder f;
    Boxes boxes;
    testsupport::RecordingOpener opener;
    vq::TComponent owner{nullptr};
    vq::TDatW260Client* dat = nullptr;
    std::unique_ptr<vq::TfrmMasterStruktur> form;
};

TEST_F(MasterStrukturTest, ShowsTheTreeAndTheSelectedRuleWithItsRules) {
    // One rule below 1.1.1.2 without a change date.
    Exec(
        "UPDATE MSR_MasterRegeln SET MSR_Standkorr=NULL WHERE MSR_Ebene=5 AND "
        "MSR_MST_IX_Parent=2 AND MSR_MST_IX=6");
    EXPECT_EQ(Form().GetNameOfForm(), "frmMasterStruktur");
    // No tree-state file yet: nothing is marked or expanded.
    EXPECT_FALSE(tree()->currentIndex().isValid());
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().index(0, 0).data().toString().toStdString(), "1 : Kläranlage");
    EXPECT_FALSE(ui().btnDruckRegeln->isHidden());
    EXPECT_TRUE(ui().btnDrucken->isHidden());
    EXPECT_FALSE(ui().btnSucheStarten->isEnabled());
    EXPECT_FALSE(ui().btnWeitersuchen->isEnabled());

    Select("1.1.1.2");
    EXPECT_EQ(ui().vqm_EDT_MSE_Code1->VqmText().toStdString(), "1.1.1.2");
    EXPECT_EQ(ui().vqm_EDT_MSE_Text1->VqmText().toStdString(), "Maschinentechnik");
    const char* posten[] = {"1", "1", "1", "2", ""};
    const char* texte[] = {"Kläranlage", "Mechanische Reinigung", "Rechenanlage",
                           "Maschinentechnik", ""};
    for (int n = 1; n <= 5; ++n) {
        auto* p = Form().findChild<vq::Tvqm_EDT_*>(QString("vqm_EDT_Posten%1").arg(n));
        auto* t = Form().findChild<vq::Tvqm_EDT_*>(QString("vqm_EDT_Text%1").arg(n));
        EXPECT_EQ(p->VqmText().toStdString(), posten[n - 1]) << n;
        EXPECT_EQ(t->VqmText().toStdString(), texte[n - 1]) << n;
        EXPECT_EQ(p->StateColorVqm(), Form().LevelColor(n));
    }
    EXPECT_EQ(dat->m_clAktColor, Form().LevelColor(4));
    EXPECT_EQ(dat->m_oMasterTree->MarkedNode, "1.1.1.2");
    // All level-5 rules below, with their visibility; the hidden ones are not "untergeordnet".
    ASSERT_EQ(Rows(), 5);
    std::string nr, sichtbar;
    for (int r = 0; r < Rows(); ++r) {
        nr += Cell(r, "Nr") + " ";
        sichtbar += Cell(r, "B3") == "True" ? "x" : "-";
    }
    EXPECT_EQ(nr, "5 6 7 8 9 ");
    EXPECT_EQ(sichtbar, "x--xx");
    // "Stand" shows the change date, and nothing for the rule without one.
    const QAbstractItemModel* grid = ui().cxGrid1->model();
    EXPECT_FALSE(grid->index(0, 3).data().toString().isEmpty());
    EXPECT_EQ(grid->index(1, 3).data().toString().toStdString(), "");
    EXPECT_EQ(Form().dxMemData2()->recordCount(), 3);
    EXPECT_EQ(ui().cxGrid1->model()->headerData(1, Qt::Horizontal).toString().toStdString(),
              "sichtbar?");
    EXPECT_FALSE(ui().btnHoch->isEnabled());
    EXPECT_TRUE(ui().btnRunter->isEnabled());

    // A level-5 rule has no rules below it: both grids and the rule edits are hidden, a line
    // says why, and the reports, the reload and the log stay at hand.
    Select("1.1.1.2.5");
    EXPECT_TRUE(ui().cxGrid1->isHidden());
    EXPECT_TRUE(ui().grpUnter->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{ui().btnNeu, ui().btnLoeschen, ui().btnHoch,
                                                      ui().btnRunter})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    auto* hinweis = Form().findChild<QLabel*>("lblKeineRegeln");
    ASSERT_NE(hinweis, nullptr);
    EXPECT_TRUE(hinweis->isVisible());
    Picture(Form(), "W260Client-masterstruktur-element.png");
    for (QPushButton* b : {ui().btnAktualisieren, ui().btnPDF, ui().btnLogger, ui().btnDruckRegeln})
        EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    Select("1");
    EXPECT_FALSE(ui().cxGrid1->isHidden());
    EXPECT_FALSE(ui().grpUnter->isHidden());
    EXPECT_FALSE(ui().btnNeu->isHidden());
    EXPECT_FALSE(hinweis->isVisible());
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_F(MasterStrukturTest, SearchFindsTextsAndCodesOnTheCheckedLevels) {
    Form();
    vq::Tvqm_EDT_* feld = ui().vqm_EDT_SuchBegriff;
    const auto search = [&](const std::string& term, std::vector<int> levels) {
        feld->Editor()->clear();
        Type(feld->Editor(), QString::fromStdString(term));
        for (int n = 1; n <= 5; ++n)
            ui().cxCheckComboBox1->SetChecked(n - 1,
                                              std::count(levels.begin(), levels.end(), n) > 0);
        boxes.lines.clear();
        QTest::mouseClick(ui().btnSucheStarten, Qt::LeftButton);
    };
    // Every rule whose text holds the term, in any letter case, on the checked levels (none
    // checked: all levels); a term equal to a code finds that node as well.
    struct Case {
        std::string term;
        std::vector<int> levels;
        std::function<bool(const vq::TNodeInfo&)> expected;
    };
    const auto hasText = [](const char* t) {
        return [t](const vq::TNodeInfo& n) {
            return vq::UpperCase(n.m_oMSR->MSR_Text()).find(t) != std::string::npos;
        };
    };
    const Case cases[] = {
        {"rechen", {}, hasText("RECHEN")},
        {"  TECHNIK ",
         {4},
         [&](const vq::TNodeInfo& n) {
             return n.m_oMSR->MSR_Ebene() == 4 && hasText("TECHNIK")(n);
         }},
        {"rechen",
         {2, 3},
         [&](const vq::TNodeInfo& n) {
             return (n.m_oMSR->MSR_Ebene() == 2 || n.m_oMSR->MSR_Ebene() == 3) &&
                    hasText("RECHEN")(n);
         }},
        {"1.2", {}, [](const vq::TNodeInfo& n) { return n.Code() == "1.2"; }},
        {"räumer", {}, hasText("RÄUMER")},
    };
    for (const Case& c : cases) {
        search(c.term, c.levels);
        const vq::TW260& t = *dat->m_oMasterTree;
        std::vector<std::string> expected;
        for (int i = 0; i < t.NodeCount(); ++i)
            if (c.expected(*t.NodeAt(i))) expected.push_back(t.NodeAt(i)->Code());
        ASSERT_FALSE(expected.empty()) << c.term;
        EXPECT_EQ(Form().SuchTreffer(), static_cast<int>(expected.size())) << c.term;
        EXPECT_EQ(CurrentCode(), expected.front()) << c.term;
        EXPECT_TRUE(boxes.lines.empty()) << c.term;
        // "&Weitersuchen" walks the hits in display order, the view opening their ancestors.
        std::vector<std::string> walked{CurrentCode()};
        while (ui().btnWeitersuchen->isEnabled() && walked.size() < expected.size()) {
            QTest::mouseClick(ui().btnWeitersuchen, Qt::LeftButton);
            walked.push_back(CurrentCode());
            EXPECT_TRUE(tree()->isExpanded(tree()->currentIndex().parent()) ||
                        !tree()->currentIndex().parent().isValid());
        }
        EXPECT_EQ(walked, expected) << c.term;
        EXPECT_EQ(Form().focusWidget(), tree());
    }
    // After the last hit the button stays enabled; pressing it changes nothing.
    ASSERT_TRUE(ui().btnWeitersuchen->isEnabled());
    const std::string last = CurrentCode();
    QTest::mouseClick(ui().btnWeitersuchen, Qt::LeftButton);
    EXPECT_EQ(CurrentCode(), last);

    // No hit: the warning, and the selection stays.
    search("gibt es nicht", {});
    EXPECT_EQ(boxes.lines, std::vector<std::string>{"W|Warnung|Suchbegriff nicht gefunden."});
    EXPECT_EQ(CurrentCode(), last);
    // A level without the term's rules: no hit either.
    search("Kläranlage", {2, 3, 4, 5});
    EXPECT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(ui().cxCheckComboBox1->ShownText().toStdString(), "E2,E3,E4,E5");

    // An empty (or blank) text disables both buttons.
    feld->Editor()->clear();
    Type(feld->Editor(), "   ");
    EXPECT_FALSE(ui().btnSucheStarten->isEnabled());
    EXPECT_FALSE(ui().btnWeitersuchen->isEnabled());
    ui().cxCheckComboBox1->SetChecked(1, false);
    ui().cxCheckComboBox1->SetChecked(2, false);
    ui().cxCheckComboBox1->SetChecked(3, false);
    ui().cxCheckComboBox1->SetChecked(4, false);
    EXPECT_EQ(ui().cxCheckComboBox1->ShownText().toStdString(), "Alle Ebenen");

    search("rechen", {3, 5});
    QTest::mouseClick(ui().btnWeitersuchen, Qt::LeftButton);
    Picture(Form(), "W260Client-masterstruktur-suche.png");
}

TEST_F(MasterStrukturTest, LevelButtonsExpandAllAndCollapseAll) {
    Form();
    Select("1.1.1");
    tree()->expand(model().IndexOfCode("1.1.1.2"));
    const auto levelsExpanded = [&]() {
        std::set<int> levels;
        model().ForEachIndex([&](const QModelIndex& i) {
            if (tree()->isExpanded(i)) levels.insert(i.data(vq::TW260TreeModel::LevelRole).toInt());
            return true;
        });
        return levels;
    };
    const auto nodesWithChildren = [&](int below) {
        int n = 0;
        model().ForEachIndex([&](const QModelIndex& i) {
            n += model().rowCount(i) > 0 && i.data(vq::TW260TreeModel::LevelRole).toInt() < below;
            return true;
        });
        return n;
    };
    // Level 2: every level-1 node open, every level-2 node closed, also one opened further.
    Click(ui().btx2);
    EXPECT_EQ(levelsExpanded(), std::set<int>{1});
    EXPECT_EQ(static_cast<int>(ExpandedCodes().size()), nodesWithChildren(2));
    EXPECT_FALSE(tree()->isExpanded(model().IndexOfCode("1.1.1.2")));
    Click(ui().btx4);
    EXPECT_EQ(levelsExpanded(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(static_cast<int>(ExpandedCodes().size()), nodesWithChildren(4));
    Click(ui().btx1);
    EXPECT_TRUE(ExpandedCodes().empty());
    // The hidden buttons do the same.
    ui().btn3->click();
    EXPECT_EQ(levelsExpanded(), (std::set<int>{1, 2}));

    Click(ui().btnExpand);
    EXPECT_EQ(static_cast<int>(ExpandedCodes().size()), nodesWithChildren(6));
    EXPECT_EQ(CurrentCode(), "1.1.1");
    EXPECT_EQ(Form().focusWidget(), tree());
    Click(ui().btnCollapse);
    EXPECT_TRUE(ExpandedCodes().empty());
    EXPECT_EQ(CurrentCode(), "1.1.1");
}

// The tree state (marked node, expanded nodes) is written when the page is left and read when
// the form is made again for the page.
TEST_F(MasterStrukturTest, TreeStateIsKeptAcrossAPageChange) {
    Dat();
    vq::TfrmW260Client window;
    window.resize(1200, 800);
    window.show();
    QTabWidget* pc = window.PageControl();
    auto* master = dynamic_cast<vq::TfrmMasterStruktur*>(window.m_oForms->ActiveForm1());
    ASSERT_NE(master, nullptr);
    QTreeView* view = master->ui()->VTree1;
    vq::TW260TreeModel* m = master->TreeModel();
    view->expand(m->IndexOfCode("2"));
    view->expand(m->IndexOfCode("1"));
    view->expand(m->IndexOfCode("1.2"));
    view->setCurrentIndex(m->IndexOfCode("1.2.3"));
    master->ui()->vqm_PageControl4->setCurrentIndex(1);

    pc->setCurrentIndex(2);
    EXPECT_EQ(window.m_oForms->GetActiveForm(1)->GetNameOfForm(), "FrbW260");
    std::ifstream in(f.temp + vq::FileNameWithExt(os::programPath()) + ".im1", std::ios::binary);
    std::stringstream state;
    state << in.rdbuf();
    // Marked node, then expanded nodes with every node's children before the node.
    EXPECT_EQ(state.str(), "1.2.3\r\n1.2\r\n1\r\n2\r\n");
    EXPECT_EQ(f.Inp(vq::FileNameWithExt(os::programPath()), "frmMasterStruktur", "Reiter1"), "2");

    pc->setCurrentIndex(0);
    master = dynamic_cast<vq::TfrmMasterStruktur*>(window.m_oForms->ActiveForm1());
    ASSERT_NE(master, nullptr);
    view = master->ui()->VTree1;
    m = master->TreeModel();
    EXPECT_EQ(view->currentIndex(), m->IndexOfCode("1.2.3"));
    EXPECT_EQ(master->AktNodeInfo(), dat->m_oMasterTree->GetNodeInfo("1.2.3"));
    for (const char* code : {"1", "1.2", "2"}) EXPECT_TRUE(view->isExpanded(m->IndexOfCode(code)));
    EXPECT_FALSE(view->isExpanded(m->IndexOfCode("1.1")));
    EXPECT_EQ(master->ui()->vqm_PageControl4->currentIndex(), 1);
    EXPECT_EQ(master->ui()->vqm_EDT_MSE_Code1->VqmText().toStdString(), "1.2.3");
    window.Button1Click();
    EXPECT_TRUE(boxes.lines.empty());
}

// Running numbers of older data: none beside 0 and negative ones. The grid shows the group in
// the tree's order (none as 0), and "&Runter" on its first row moves that rule one place down in
// that order, numbers the group 1, 2, 3 ... and logs the places, instead of renumbering without
// moving anything.
TEST_F(MasterStrukturTest, RunterMovesTheFirstRowOfAGroupWithoutNumbers) {
    Exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=NULL WHERE MSR_ID=19");
    Exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=-1 WHERE MSR_ID=20");
    Exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=0 WHERE MSR_ID=21");
    Form();
    Select("1.1.1");
    ASSERT_EQ(Rows(), 4);
    // -1 first, then none and 0 by their ids, then 1.
    std::vector<std::string> ids;
    for (int r = 0; r < 4; ++r) ids.push_back(Cell(r, "ID"));
    ASSERT_EQ(ids, (std::vector<std::string>{"20", "19", "21", "18"}));
    SelectRow(0);
    Click(ui().btnRunter);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    ids.clear();
    for (int r = 0; r < 4; ++r) ids.push_back(Cell(r, "ID"));
    EXPECT_EQ(ids, (std::vector<std::string>{"19", "20", "21", "18"}));
    EXPECT_EQ(Siblings(4, 1), (std::vector<std::string>{"19|1", "20|2", "21|3", "18|4"}));
    EXPECT_EQ(Log(), std::vector<std::string>{"MOV|MSR_MasterRegeln|20|1|2"});
    EXPECT_EQ(Cell(CurrentRow(), "ID"), "20");
}

TEST_F(MasterStrukturTest, DeleteRenumbersTheSiblingsAndLogs) {
    // A level-4 rule of another structure under the same parent code must not be renumbered.
    Exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES "
        "(900,2,4,9,7,'andere Struktur',1,30,30)");
    Form();
    Select("1.1.1");
    ASSERT_EQ(Rows(), 4);
    ASSERT_EQ(Siblings(4, 1), (std::vector<std::string>{"18|1", "19|2", "20|3", "21|4", "900|7"}));
    SelectRow(1);
    ASSERT_EQ(Cell(1, "ID"), "19");

    // "No" deletes nothing.
    boxes.answer = false;
    Click(ui().btnLoeschen);
    EXPECT_EQ(boxes.lines, std::vector<std::string>{
                               "Q|Warnung|Wollen Sie wirklich, dass diese Regel gelöscht wird?"});
    EXPECT_EQ(Siblings(4, 1).size(), 5u);

    // The demo project holds an amount below 1.1.1.2: the rule stays, and the planner learns
    // which element holds it.
    boxes.answer = true;
    boxes.lines.clear();
    Click(ui().btnLoeschen);
    ASSERT_EQ(boxes.lines.size(), 2u);
    EXPECT_NE(boxes.lines[1].find("weil sie in der Projektstruktur verwendet wird (Element "
                                  "1.1.1.2.5)"),
              std::string::npos)
        << boxes.lines[1];
    EXPECT_EQ(Siblings(4, 1).size(), 5u);
    EXPECT_TRUE(Log().empty());

    Exec("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=8");
    Click(ui().btnLoeschen);
    // The siblings in structure 1 run 1, 2, 3 again; the rule of structure 2 keeps its number.
    EXPECT_EQ(Siblings(4, 1), (std::vector<std::string>{"18|1", "20|2", "21|3", "900|7"}));
    EXPECT_TRUE(Query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=19", {"MSR_ID"}).empty());
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|MSR_MasterRegeln|19|Maschinentechnik|"});
    // The form is built anew: the node stays selected, its grid holds the remaining rules.
    EXPECT_EQ(CurrentCode(), "1.1.1");
    EXPECT_EQ(Form().AktNodeInfo(), dat->m_oMasterTree->GetNodeInfo("1.1.1"));
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, "Lfd"), "1");
    EXPECT_EQ(Cell(1, "Lfd"), "2");
    EXPECT_EQ(Cell(2, "Lfd"), "3");
}

// Older programs wrote change times that read as no date: the day 0 of the date-time and
// 1900-01-01. "&Löschen" deletes such a rule as the page shows it, with no word of another user.
TEST_F(MasterStrukturTest, ARuleWithAnOlderStampIsDeleted) {
    Exec("UPDATE MSR_MasterRegeln SET MSR_Standkorr='1899-12-30 00:00:00' WHERE MSR_ID=21");
    Exec("INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
         "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2,MSR_Standkorr) VALUES "
         "(901,1,4,9,5,'Nachklärung',1,30,30,'1900-01-01 00:00:00')");
    Form();
    Select("1.1.1");
    boxes.answer = true;
    for (const int zeile : {4, 3}) {
        SelectRow(zeile);
        const std::string id = Cell(zeile, "ID");
        SCOPED_TRACE(id);
        boxes.lines.clear();
        Click(ui().btnLoeschen);
        EXPECT_EQ(boxes.lines, std::vector<std::string>{
                                   "Q|Warnung|Wollen Sie wirklich, dass diese Regel gelöscht wird?"});
        EXPECT_TRUE(
            Query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=" + id, {"MSR_ID"}).empty());
    }
    EXPECT_EQ(Siblings(4, 1), (std::vector<std::string>{"18|1", "19|2", "20|3"}));
}

TEST_F(MasterStrukturTest, ARuleInUseIsKeptFromEveryPlaceItStandsIn) {
    // Erdarbeiten hangs on parent code 1, so it stands under every level-4 rule of code 1;
    // the demo project holds 8.500 EUR on 1.1.1.1.1, reached through 1.1.1.1.
    for (const char* ort : {"1.2.3.1", "1.1.2.1", "1.1.1.1"}) {
        SCOPED_TRACE(ort);
        boxes.answer = true;
        boxes.lines.clear();
        Select(ort);
        int row = -1;
        for (int i = 0; i < Rows(); ++i)
            if (Cell(i, "Text") == "Erdarbeiten") row = i;
        ASSERT_GE(row, 0);
        SelectRow(row);
        Click(ui().btnLoeschen);
        ASSERT_EQ(boxes.lines.size(), 2u);
        EXPECT_NE(boxes.lines[1].find("in der Projektstruktur verwendet wird (Element 1.1.1.1.1)"),
                  std::string::npos)
            << boxes.lines[1];
        if (std::string(ort) == "1.2.3.1")
            clienttest::BoxPicture(boxes.lines[1], &Form(), "W260Client-regel-verwendet.png");
        EXPECT_EQ(Query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=44", {"MSR_ID"}),
                  std::vector<std::string>{"44"});
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(MasterStrukturTest, DeleteOfTheOnlyChildAndOnAnEmptyGrid) {
    Exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES "
        "(901,1,1,3,3,'Regenbecken',0,30,30),(902,1,2,7,1,'Becken',3,30,30)");
    Form();
    Select("3");
    ASSERT_EQ(Rows(), 1);
    Click(ui().btnLoeschen);
    EXPECT_TRUE(Siblings(2, 3).empty());
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|MSR_MasterRegeln|902|Becken|"});

    // Nothing to delete: no question, no statement, no log row.
    Select("3");
    ASSERT_EQ(Rows(), 0);
    boxes.lines.clear();
    QTest::mouseClick(ui().btnLoeschen, Qt::LeftButton);
    EXPECT_TRUE(boxes.lines.empty());
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(MasterStrukturTest, MoveUpAndDownSwapsRunningNumbers) {
    Form();
    Select("1.1.1");
    SelectRow(2);
    ASSERT_EQ(Cell(2, "ID"), "20");
    Click(ui().btnRunter);
    EXPECT_EQ(Query("SELECT MSR_ID,MSR_Lfd,MSR_KrzKorr FROM MSR_MasterRegeln WHERE MSR_ID IN "
                    "(20,21) ORDER BY MSR_ID",
                    {"MSR_ID", "MSR_Lfd", "MSR_KrzKorr"}),
              (std::vector<std::string>{"20|4|" + dat->UserLogin1->UserNameForDb(),
                                        "21|3|" + dat->UserLogin1->UserNameForDb()}));
    // The record id is the moved rule's id.
    EXPECT_EQ(Log(), std::vector<std::string>{"MOV|MSR_MasterRegeln|20|3|4"});
    // The grid shows the new order with the moved rule current; the tree keeps the old one.
    EXPECT_EQ(Cell(3, "ID"), "20");
    EXPECT_EQ(CurrentRow(), 3);
    EXPECT_FALSE(ui().btnRunter->isEnabled());
    EXPECT_TRUE(ui().btnHoch->isEnabled());
    EXPECT_EQ(model().IndexOfCode("1.1.1.3").row(), 2);

    Click(ui().btnHoch);
    Click(ui().btnHoch);
    EXPECT_EQ(Cell(1, "ID"), "20");
    EXPECT_EQ(Siblings(4, 1), (std::vector<std::string>{"18|1", "20|2", "19|3", "21|4"}));
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "MOV|MSR_MasterRegeln|20|4|3");
    EXPECT_EQ(log[2], "MOV|MSR_MasterRegeln|20|3|2");
    // The first row cannot go up; the buttons are disabled there and a click does nothing.
    SelectRow(0);
    EXPECT_FALSE(ui().btnHoch->isEnabled());
    Form().btnHochClick();
    EXPECT_EQ(Log().size(), 3u);
    // After "&Aktualisieren" the tree shows the new order.
    Click(ui().btnAktualisieren);
    EXPECT_EQ(model().IndexOfCode("1.1.1.3").row(), 1);
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_F(MasterStrukturTest, AMoveWhoseSecondUpdateFailsPutsTheRuleBack) {
    // Updates of the rule 21 fail.
    Exec(
        "CREATE TRIGGER sperre BEFORE UPDATE ON MSR_MasterRegeln WHEN OLD.MSR_ID=21 "
        "BEGIN SELECT RAISE(ABORT,'Regel gesperrt'); END");
    Form();
    Select("1.1.1");
    SelectRow(2);
    Click(ui().btnRunter);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u) << boxes.lines[0];
    EXPECT_NE(boxes.lines[0].find("Regel gesperrt"), std::string::npos);
    EXPECT_EQ(Query("SELECT MSR_ID,MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_ID IN (20,21) "
                    "ORDER BY MSR_ID",
                    {"MSR_ID", "MSR_Lfd"}),
              (std::vector<std::string>{"20|3", "21|4"}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Cell(2, "ID"), "20");
}

TEST_F(MasterStrukturTest, AnotherUsersChangeIsReportedAndTheFormShowsTheDatabase) {
    Form();
    Select("1.1.1");
    ASSERT_EQ(Rows(), 4);
    // Another planner deletes 1.1.1.2 meanwhile; the grid still shows it.
    Exec("DELETE FROM MSR_MasterRegeln WHERE MSR_ID=19");
    Exec("UPDATE MSR_MasterRegeln SET MSR_Lfd=MSR_Lfd-1 WHERE MSR_ID IN (20,21)");
    SelectRow(2);
    ASSERT_EQ(Cell(2, "ID"), "20");
    Click(ui().btnHoch);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W|Warnung|Die Regeln dieser Ebene wurden geändert. Ein "
                                   "anderer Benutzer hat die Daten inzwischen geändert.",
                                   0),
              0u)
        << boxes.lines[0];
    // Nothing was moved; the form reads the rules again and shows three.
    EXPECT_EQ(Siblings(4, 1), (std::vector<std::string>{"18|1", "20|2", "21|3"}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(CurrentCode(), "1.1.1");
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(model().IndexOfCode("1.1.1.3").row(), 1);
}

TEST_F(MasterStrukturTest, VisibilityOnAndOffWritesAndDeletesTheFilterRow) {
    // A rule made after the program loaded its tables (as by "&Neu" of this session).
    Form();
    Exec(
        "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
        "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES "
        "(903,1,5,17,6,'Neues Element',2,30,30)");
    Click(ui().btnAktualisieren);
    Select("1.1.1.2");
    ASSERT_EQ(Rows(), 6);
    const auto filters = [&] {
        return Query(
            "SELECT FLT_Code,FLT_ErgebnisCode,FLT_FilterCode,FLT_Wert FROM FLT_Filter "
            "WHERE FLT_ErgebnisCode IN (8,17) ORDER BY FLT_ID",
            {"FLT_Code", "FLT_ErgebnisCode", "FLT_FilterCode", "FLT_Wert"});
    };
    ASSERT_EQ(Cell(3, "Nr"), "8");
    ASSERT_EQ(Cell(3, "B3"), "True");
    ClickBox(3);
    EXPECT_EQ(filters(), std::vector<std::string>{"2|8|1|1"});
    EXPECT_EQ(Cell(3, "B3"), "False");
    EXPECT_EQ(Form().dxMemData2()->recordCount(), 3);  // 8 is no longer "untergeordnet"
    ClickBox(3);
    EXPECT_TRUE(filters().empty());
    EXPECT_EQ(Cell(3, "B3"), "True");

    ASSERT_EQ(Cell(5, "ID"), "903");
    ClickBox(5);
    EXPECT_EQ(filters(), std::vector<std::string>{"2|17|1|1"});
    EXPECT_EQ(Cell(5, "B3"), "False");
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].substr(0, 15), "NEW|FLT_Filter|");
    EXPECT_EQ(log[1].substr(0, 15), "DEL|FLT_Filter|");
    EXPECT_EQ(log[2].substr(0, 15), "NEW|FLT_Filter|");
    EXPECT_TRUE(boxes.lines.empty());
}

// Erdarbeiten has the code of its parent Bautechnik (1). Hidden below 1.1.1.1, it leaves the
// tree alone: Bautechnik, its other elements and its siblings 1.1.1.2 to 1.1.1.4 with the
// project rows below them stay on both pages, and the sums on the project page and in the
// project workbook are those of the rows shown.
TEST_F(MasterStrukturTest, HidingAnElementCodedAsItsParentHidesItAlone) {
    // The demo project without its row on the element.
    Exec("DELETE FROM PSR_ProjektStruktur WHERE PSR_SEN='1.1.1.1.1'");
    Form();
    Select("1.1.1.1");
    const int row = RowOfNr("1");
    ASSERT_EQ(Cell(row, "Text"), "Erdarbeiten");
    ASSERT_EQ(Cell(row, "B3"), "True");
    const std::vector<std::string> vorher = Filter();
    ClickBox(row);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    std::vector<std::string> nachher = vorher;
    nachher.push_back("1|1|1");
    EXPECT_EQ(Filter(), nachher);
    EXPECT_EQ(Cell(row, "B3"), "False");
    EXPECT_EQ(Form().dxMemData2()->recordCount(), 3);  // 1 and 16 are hidden now

    // The page reads everything again: the element alone is gone.
    Click(ui().btnAktualisieren);
    EXPECT_EQ(CurrentCode(), "1.1.1.1");
    EXPECT_FALSE(Shown("1.1.1.1.1"));
    for (const char* code : {"1.1.1", "1.1.1.1", "1.1.1.1.2", "1.1.1.2", "1.1.1.2.5", "1.1.1.3",
                             "1.1.1.3.10", "1.1.1.4", "1.1.2.1.1"})
        EXPECT_TRUE(Shown(code)) << code;
    for (const char* code : {"1.1.1", "1.1.1.1", "1.1.1.2"})
        tree()->expand(model().IndexOfCode(code));
    Picture(Form(), "W260Client-masterstruktur-ausgeblendet.png");
    // Every part group stays "untergeordnet" below the plant part, Bautechnik among them.
    Select("1.1.1");
    EXPECT_EQ(Form().dxMemData2()->recordCount(), 4);

    auto projekt = Projektseite();
    EXPECT_FALSE(projekt->ViewIndexOfCode("1.1.1.1.1").isValid());
    const std::map<std::string, long long> seite = Seitensummen(*projekt);
    EXPECT_EQ(seite.at("1.1.1"), 15650000);  // 42.000 + 96.000 + 18.500
    EXPECT_EQ(seite.at("1.1.1.2.5"), 9600000);
    EXPECT_EQ(Projektmappe(*projekt), seite);
    projekt->FormFini();
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// An element of the project is not hidden: the box names it and nothing is written. One hidden
// anyway (older data) leaves the master page only: on the project page it stays with its row,
// in every sum and in the project workbook, and the master page's switch shows it again.
TEST_F(MasterStrukturTest, AnElementOfTheProjectStaysInReach) {
    Form();
    Select("1.1.1.1");
    const int row = RowOfNr("1");
    const std::vector<std::string> vorher = Filter();
    ClickBox(row);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0],
              "W|Warnung|Das Element 1.1.1.1.1 kann nicht ausgeblendet werden, weil es in der "
              "Kostenplanung ist.\n\nEntfernen Sie das Element zuerst aus der Kostenplanung.");
    clienttest::BoxPicture(boxes.lines[0], &Form(), "W260Client-ausblenden-abgelehnt.png");
    EXPECT_EQ(Filter(), vorher);
    EXPECT_EQ(Cell(row, "B3"), "True");
    EXPECT_TRUE(Shown("1.1.1.1.1"));
    EXPECT_TRUE(Log().empty());
    boxes.lines.clear();

    // Older data hides it all the same.
    Exec(
        "INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,FLT_ErgebnisCode,"
        "FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES (90,4,1,5,1,3,1,1)");
    Click(ui().btnAktualisieren);
    EXPECT_FALSE(Shown("1.1.1.1.1"));
    EXPECT_TRUE(Shown("1.1.1.1") && Shown("1.1.1.2") && Shown("1.1.1.1.2"));
    EXPECT_EQ(Cell(RowOfNr("1"), "B3"), "False");

    auto projekt = Projektseite();
    const QModelIndex element = projekt->ViewIndexOfCode("1.1.1.1.1");
    ASSERT_TRUE(element.isValid());
    EXPECT_EQ(projekt->Tree()->GetNodeInfo("1.1.1.1.1")->NrIcon(), vq::kPsrIconImProjekt);
    EXPECT_TRUE(element.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_NE(element.data(Qt::ToolTipRole).toString().indexOf("ausgeblendet"), -1);
    EXPECT_FALSE(projekt->ViewIndexOfCode("1.1.1.1.16").isValid());  // hidden, not planned
    const std::map<std::string, long long> seite = Seitensummen(*projekt);
    EXPECT_EQ(seite.at("1.1.1.1.1"), 850000);
    EXPECT_EQ(seite.at("1.1.1"), 16500000);
    EXPECT_EQ(Cent(projekt->ui()->vqm_EDC_7->Editor()->text().toStdString()), 110740000);
    QTreeView* view = projekt->ui()->VTree1;
    view->expand(projekt->ViewIndexOfCode("1.1.1"));
    view->expand(projekt->ViewIndexOfCode("1.1.1.1"));
    view->setCurrentIndex(element);
    Picture(*projekt, "W260Client-projektstruktur-ausgeblendet.png");
    EXPECT_EQ(Projektmappe(*projekt), seite);
    projekt.reset();

    // The switch shows it again.
    Select("1.1.1.1");
    ClickBox(RowOfNr("1"));
    EXPECT_EQ(Filter(), vorher);
    Click(ui().btnAktualisieren);
    EXPECT_TRUE(Shown("1.1.1.1.1"));
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// The project rows of older data (older_codes.h) on the master page: a row whose code names an
// element keeps that element from being hidden and its rules from being deleted, the box naming
// the row as stored; a row that names none keeps nothing, not even the element that its first
// five parts would be taken for. No box speaks of another planner.
TEST_F(MasterStrukturTest, OlderCodesKeepTheElementTheyNameOnly) {
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Init(), "");
        ASSERT_EQ(sqx.Connection()->executeScript(testsupport::kCodeNull), "");
    });
    int id = 70;
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes)
        Exec("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (" +
             std::to_string(id++) + ",'" + a.gespeichert + "',5)");
    Form();
    const auto teile = [](const std::string& code) {
        std::vector<std::string> out;
        std::istringstream in(code);
        for (std::string t; std::getline(in, t, '.');) out.push_back(t);
        return out;
    };
    const auto eltern = [](const std::string& code) { return code.substr(0, code.rfind('.')); };

    // Hidden: the plant elements among them.
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        const std::string ziel = *a.element ? a.element : a.frei;
        if (teile(ziel).size() != 5) continue;
        SCOPED_TRACE(a.art);
        boxes.lines.clear();
        Select(eltern(ziel));
        const int row = RowOfNr(teile(ziel).back());
        ASSERT_GE(row, 0);
        const std::vector<std::string> vorher = Filter();
        ClickBox(row);
        if (*a.element) {
            ASSERT_EQ(boxes.lines.size(), 1u);
            EXPECT_EQ(boxes.lines[0], "W|Warnung|Das Element " + std::string(a.gespeichert) +
                                          " kann nicht ausgeblendet werden, weil es in der "
                                          "Kostenplanung ist.\n\nEntfernen Sie das Element "
                                          "zuerst aus der Kostenplanung.");
            EXPECT_EQ(Filter(), vorher);
        } else {
            EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
            EXPECT_EQ(Filter().size(), vorher.size() + 1);
            EXPECT_EQ(Cell(row, "B3"), "False");
        }
    }

    // Deleted: the rule of each element (below a parent; the rules of level 1 have no grid).
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        const std::string ziel = *a.element ? a.element : a.frei;
        if (teile(ziel).size() < 2) continue;
        SCOPED_TRACE(a.art);
        boxes.lines.clear();
        Click(ui().btnAktualisieren);
        Select(eltern(ziel));
        const int row = RowOfNr(teile(ziel).back());
        ASSERT_GE(row, 0);
        SelectRow(row);
        const std::string regel = Cell(row, "ID");
        Click(ui().btnLoeschen);
        ASSERT_FALSE(boxes.lines.empty());
        EXPECT_EQ(boxes.lines[0].substr(0, 2), "Q|");
        const bool da =
            !Query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=" + regel, {"MSR_ID"}).empty();
        if (*a.element) {
            ASSERT_EQ(boxes.lines.size(), 2u);
            // Named as stored, beside any row of the demo through the same rule.
            const std::string& box = boxes.lines[1];
            EXPECT_NE(box.find("in der Projektstruktur verwendet wird (Element"), std::string::npos)
                << box;
            EXPECT_NE(box.find(a.gespeichert), std::string::npos) << box;
            EXPECT_TRUE(da);
        } else {
            EXPECT_EQ(boxes.lines.size(), 1u) << boxes.lines.back();
            EXPECT_FALSE(da);
        }
    }
    for (const std::string& line : boxes.lines)
        EXPECT_EQ(line.find("anderer Benutzer"), std::string::npos) << line;
}

// Rules of code 0 on every level stand below their parents; selected, each shows its parts and
// its rules, and the rules below it are hidden and deleted as any others.
TEST_F(MasterStrukturTest, RulesOfCode0StandBelowTheirParentsAndActAsAnyRule) {
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Init(), "");
        ASSERT_EQ(sqx.Connection()->executeScript(testsupport::kCodeNull), "");
    });
    Form();
    for (const testsupport::CodeNullRegel& r : testsupport::kCodeNullRegeln) {
        SCOPED_TRACE(r.code);
        const QModelIndex i = model().IndexOfCode(r.code);
        ASSERT_TRUE(i.isValid());
        EXPECT_EQ(model().parent(i), *r.parent ? model().IndexOfCode(r.parent) : QModelIndex());
        Select(r.code);
        auto* posten = Form().findChild<vq::Tvqm_EDT_*>(QString("vqm_EDT_Posten%1").arg(r.ebene));
        auto* text = Form().findChild<vq::Tvqm_EDT_*>(QString("vqm_EDT_Text%1").arg(r.ebene));
        EXPECT_EQ(posten->VqmText().toStdString(), "0");
        EXPECT_EQ(text->VqmText().toStdString(), r.text);
        if (*r.kind) {
            ASSERT_EQ(Rows(), 1);
            EXPECT_EQ(Cell(0, "Nr"),
                      std::string(r.kind).substr(std::string(r.kind).rfind('.') + 1));
        }
    }
    for (const char* code : {"1", "1.1", "1.1.1", "1.1.1.4"})
        tree()->expand(model().IndexOfCode(code));
    Select("1.1.1.0");
    Picture(Form(), "W260Client-masterstruktur-code-0.png");

    // Hidden: the element below the part group of code 0, and the element of code 0 below
    // 1.1.1.4 (in that place only).
    ClickBox(RowOfNr("21"));
    Select("1.1.1.4");
    ClickBox(RowOfNr("0"));
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_EQ(Query("SELECT * FROM FLT_Filter WHERE FLT_ID>8 ORDER BY FLT_ID",
                    {"FLT_Code", "FLT_ErgebnisCode", "FLT_FilterCode"}),
              (std::vector<std::string>{"0|21|1", "4|0|1"}));
    Click(ui().btnAktualisieren);
    EXPECT_FALSE(Shown("1.1.1.0.21"));
    EXPECT_FALSE(Shown("1.1.1.4.0"));
    EXPECT_TRUE(Shown("1.2.3.4.0"));

    // Deleted: the child of each rule of code 0.
    for (const testsupport::CodeNullRegel& r : testsupport::kCodeNullRegeln) {
        if (!*r.kind) continue;
        SCOPED_TRACE(r.code);
        Select(r.code);
        ASSERT_EQ(Rows(), 1);
        SelectRow(0);
        const std::string regel = Cell(0, "ID");
        Click(ui().btnLoeschen);
        EXPECT_EQ(boxes.lines.size(), 1u) << boxes.lines.back();
        boxes.lines.clear();
        EXPECT_TRUE(
            Query("SELECT MSR_ID FROM MSR_MasterRegeln WHERE MSR_ID=" + regel, {"MSR_ID"}).empty());
        EXPECT_FALSE(Shown(r.kind));
        EXPECT_EQ(Log().back().substr(0, 22 + regel.size()), "DEL|MSR_MasterRegeln|" + regel + "|");
    }
}

// Another planner's switch shows after "&Aktualisieren" and after a page change: each load
// reads the filter again.
TEST_F(MasterStrukturTest, AnotherPlannersSwitchShowsAfterAReload) {
    Dat();
    vq::TfrmW260Client window;
    window.resize(1200, 800);
    window.show();
    QTabWidget* pc = window.PageControl();
    const auto master = [&] {
        return dynamic_cast<vq::TfrmMasterStruktur*>(window.m_oForms->ActiveForm1());
    };
    const auto shown = [&](const std::string& code) {
        return master()->TreeModel()->IndexOfCode(code).isValid();
    };
    // The other planner's client: a database component of its own on the database file.
    const auto andererPlaner = [&](bool bAus) {
        f.Run([&](vq::TSQX& sqx) {
            sqx.UserLogin()->SetUserNameCalc(vq::ucFixNameFromHere);
            sqx.UserLogin()->SetUserNameForDbFix("ab");
            const vq::TAenderungsErgebnis e =
                bAus ? vq::FilterEinschalten(sqx, 1, 1, 2) : vq::FilterAusschalten(sqx, 1, 1, 2, 0);
            EXPECT_TRUE(e.Ok()) << e.sText;
        });
    };
    ASSERT_NE(master(), nullptr);
    ASSERT_TRUE(shown("1.1.2.1.1"));
    andererPlaner(true);
    EXPECT_TRUE(shown("1.1.2.1.1"));  // until the page reads again
    QTest::mouseClick(master()->ui()->btnAktualisieren, Qt::LeftButton);
    EXPECT_FALSE(shown("1.1.2.1.1"));
    EXPECT_TRUE(shown("1.1.2.1") && shown("1.1.2.1.2") && shown("1.1.2.2"));

    // Shown again by the other planner: the project page reads the filter anew, and so does
    // the master page when it is back.
    andererPlaner(false);
    pc->setCurrentIndex(1);
    auto* projekt = dynamic_cast<vq::TfrmProjektStruktur*>(window.m_oForms->ActiveForm1());
    ASSERT_NE(projekt, nullptr);
    EXPECT_TRUE(projekt->ViewIndexOfCode("1.1.2.1.1").isValid());
    andererPlaner(true);
    pc->setCurrentIndex(0);
    ASSERT_NE(master(), nullptr);
    EXPECT_FALSE(shown("1.1.2.1.1"));
    pc->setCurrentIndex(1);
    projekt = dynamic_cast<vq::TfrmProjektStruktur*>(window.m_oForms->ActiveForm1());
    EXPECT_FALSE(projekt->ViewIndexOfCode("1.1.2.1.1").isValid());
    EXPECT_EQ(Log().size(), 3u);
    window.Button1Click();
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// A switch of "sichtbar?" that meets another planner's switch of the same element stores
// nothing, and the box promises a reload: the tree is read again too (the element the other
// planner hid leaves it, as after "&Aktualisieren"), the selected node stays selected and the
// grid shows the element as the database holds it.
TEST_F(MasterStrukturTest, ASwitchThatMetAnotherPlannersReloadsTheTreeToo) {
    Form();
    Select("1.1.2.1");
    tree()->expand(model().IndexOfCode("1.1.2.1"));
    const int row = RowOfNr("1");
    ASSERT_EQ(Cell(row, "B3"), "True");
    ASSERT_TRUE(Shown("1.1.2.1.1"));
    // The other planner's client hides the element: a database component of its own.
    f.Run([](vq::TSQX& sqx) {
        const vq::TAenderungsErgebnis e = vq::FilterEinschalten(sqx, 1, 1, 2);
        ASSERT_TRUE(e.Ok()) << e.sText;
    });
    const std::vector<std::string> filter = Filter();
    ClickBox(row);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Es wurde nichts gespeichert; die Anzeige wird neu geladen."),
              std::string::npos)
        << boxes.lines[0];
    EXPECT_EQ(Filter(), filter);
    EXPECT_FALSE(Shown("1.1.2.1.1"));
    EXPECT_TRUE(Shown("1.1.2.1.2"));
    EXPECT_EQ(CurrentCode(), "1.1.2.1");
    EXPECT_EQ(Cell(RowOfNr("1"), "B3"), "False");
    Picture(Form(), "W260Client-masterstruktur-schalter-neu-geladen.png");
}

// Older data with several filter rows of one element, of any value: the page reads them as every
// reading does, by the element's first row (the lowest FLT_ID). The grid, the tree and
// "Untergeordnete Elemente" show each element as that row says, and the switch turns it over
// and back without a box.
TEST_F(MasterStrukturTest, AnElementWithSeveralFilterRowsShowsAsItsFirstRowSays) {
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Init(), "");
        ASSERT_EQ(sqx.Connection()->executeScript(testsupport::MehrereFilterZeilenScript()), "");
    });
    Form();
    const auto untergeordnet = [&](int code) {
        report::MemTable* m = Form().dxMemData2();
        for (int r = 0; r < m->recordCount(); ++r)
            if (m->valueAt(r, m->findField("Nr")).asInteger() == code) return true;
        return false;
    };
    const auto zeigt = [&](int code, bool sichtbar) {
        Click(ui().btnAktualisieren);
        Select("1.1.1.2");
        EXPECT_EQ(Cell(RowOfNr(std::to_string(code)), "B3"), sichtbar ? "True" : "False");
        EXPECT_EQ(Shown("1.1.1.2." + std::to_string(code)), sichtbar);
        EXPECT_EQ(untergeordnet(code), sichtbar);
    };
    for (const testsupport::MehrereFilterZeilen& fall : testsupport::kMehrereFilterZeilen) {
        SCOPED_TRACE(fall.code);
        zeigt(fall.code, fall.sichtbar);
        for (const bool sichtbar : {!fall.sichtbar, fall.sichtbar}) {
            ClickBox(RowOfNr(std::to_string(fall.code)));
            EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
            zeigt(fall.code, sichtbar);
        }
    }
}

// Elements whose codes are wider than four digits or negative (the columns hold every int) each
// have a filter row of their own: hiding 1.1.1.2.12345 hides that element alone, in the grid,
// the tree, the catalogue of the report server and on the project page, where the element 10000
// of the project stays as it is; showing it again is no other planner's change.
TEST_F(MasterStrukturTest, EveryElementCodeIsHiddenForItselfAlone) {
    const int codes[] = {9999, 10000, 12345, -999, -1000, INT_MAX, INT_MIN};
    for (std::size_t k = 0; k < std::size(codes); ++k)
        Exec(
            "INSERT INTO MSR_MasterRegeln (MSR_ID,MSR_Nr_Struktur,MSR_Ebene,MSR_MST_IX,MSR_Lfd,"
            "MSR_Text,MSR_MST_IX_Parent,MSR_IX_Kostenart,MSR_IX_Kostenart2) VALUES (" +
            std::to_string(950 + k) + ",1,5," + std::to_string(codes[k]) + "," +
            std::to_string(20 + k) + ",'Element " + std::to_string(codes[k]) + "',2,30,30)");
    Exec(
        "INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES "
        "(90,'1.1.1.2.10000',700)");
    const auto code = [](int c) { return "1.1.1.2." + std::to_string(c); };
    // Per code whether the grid ticks it and the tree shows it.
    const auto gezeigt = [&](int versteckt) {
        for (const int c : codes) {
            SCOPED_TRACE(c);
            EXPECT_EQ(Cell(RowOfNr(std::to_string(c)), "B3"), c == versteckt ? "False" : "True");
            EXPECT_EQ(Shown(code(c)), c != versteckt);
            EXPECT_TRUE(Shown("1.1.2.2." + std::to_string(c)));
        }
    };
    Form();
    Select("1.1.1.2");
    gezeigt(0);
    ClickBox(RowOfNr("12345"));
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    Click(ui().btnAktualisieren);
    gezeigt(12345);
    tree()->expand(model().IndexOfCode("1.1.1.2"));
    tree()->scrollTo(model().IndexOfCode(code(INT_MIN)));
    Picture(Form(), "W260Client-masterstruktur-grosse-codes.png");

    // The catalogue from the report server, read back by pdftotext.
    Dat()->UserLogin1->SetRepServer(f.ReportServer());
    clienttest::ServerResponses responses;
    Click(ui().btnPDF);
    responses.Stop();
    const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
    ASSERT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
    const std::string text =
        testsupport::runProgram("/usr/bin/pdftotext", {"-layout", answer.Rc_FileName(), "-"})
            .stdoutText;
    std::set<std::string> gedruckt;
    std::istringstream zeilen(text);
    for (std::string zeile; std::getline(zeilen, zeile);) {
        std::istringstream w(zeile);
        std::string erstes;
        if (w >> erstes) gedruckt.insert(erstes);
    }
    for (const int c : codes) EXPECT_EQ(gedruckt.count(code(c)), c == 12345 ? 0u : 1u) << c;

    auto projekt = Projektseite();
    for (const int c : codes) EXPECT_EQ(projekt->ViewIndexOfCode(code(c)).isValid(), c != 12345);
    const QModelIndex imProjekt = projekt->ViewIndexOfCode(code(10000));
    EXPECT_FALSE(imProjekt.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(imProjekt.data(Qt::ToolTipRole).toString().indexOf("ausgeblendet"), -1);
    projekt.reset();

    Select("1.1.1.2");
    ClickBox(RowOfNr("12345"));
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    Click(ui().btnAktualisieren);
    gezeigt(0);
    EXPECT_EQ(Filter().size(), 8u);  // the demo's rows
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(MasterStrukturTest, OpeningTheLevelChoiceChangesNothing) {
    vq::TCheckComboBox* box = ui().cxCheckComboBox1;
    ASSERT_EQ(box->ShownText().toStdString(), "Alle Ebenen");
    // The press opens the list under the pointer; the release of the same click lands there.
    QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(box->CheckedCount(), 0);
    EXPECT_EQ(box->ShownText().toStdString(), "Alle Ebenen");
    // A click in the open list checks the item and the list stays open.
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(box->Checked(1));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box->ShownText().toStdString(), "E2");
    box->hidePopup();
}

TEST_F(MasterStrukturTest, TheVisibilitySwitchIsForPlantElementsOnly) {
    Form();
    const auto filterRows = [&] {
        return Query("SELECT FLT_ID FROM FLT_Filter ORDER BY FLT_ID", {"FLT_ID"});
    };
    const std::vector<std::string> before = filterRows();
    // Below a plant part the grid lists part groups: no switch is offered, and none is taken.
    Select("1.1.1");
    ASSERT_EQ(Cell(1, "Text"), "Maschinentechnik");
    QTableView* grid = ui().cxGrid1;
    EXPECT_TRUE(grid->isColumnHidden(1));
    const QModelIndex box = grid->model()->index(1, 1);
    EXPECT_FALSE(grid->model()->flags(box) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(grid->model()->setData(box, Qt::Unchecked, Qt::CheckStateRole));
    QApplication::processEvents();
    EXPECT_EQ(filterRows(), before);
    EXPECT_TRUE(Log().empty());
    // Below a part group the plant elements carry the switch.
    Select("1.1.1.2");
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsUserCheckable);

    // The element that a filter row of those codes would have hidden stays on the project page
    // (which builds the tree anew, as the next page does).
    form.reset();
    vq::TfrmProjektStruktur projekt;
    projekt.show();
    projekt.FormInit();
    EXPECT_TRUE(projekt.ViewIndexOfCode("1.1.1.1.2").isValid());
    projekt.FormFini();
}

TEST_F(MasterStrukturTest, CostTypesAreSavedIntoTheRuleAlone) {
    Form();
    // The cost-type edit is hidden in the layout; shown, it works as follows.
    ui().btnAendern->show();
    ui().vqm_PAB_1->show();
    ui().vqm_PageControl1->show();
    Select("1.1");
    SelectRow(1);
    ASSERT_EQ(Cell(1, "ID"), "9");
    EXPECT_EQ(ui().vqm_EDI_1->VqmValue(), 30);
    const auto all = [&] {
        return Query("SELECT * FROM MSR_MasterRegeln ORDER BY MSR_ID",
                     {"MSR_ID", "MSR_IX_Kostenart", "MSR_IX_Kostenart2", "MSR_KrzKorr",
                      "MSR_Standkorr", "MSR_Lfd", "MSR_Text"});
    };
    const auto before = all();
    Click(ui().btnAendern);
    EXPECT_FALSE(ui().cxGrid1->isEnabled());
    EXPECT_FALSE(ui().btnNeu->isEnabled());
    for (auto [edit, value] : {std::pair{ui().vqm_EDI_1, "31"}, std::pair{ui().vqm_EDI_2, "22"}}) {
        edit->Editor()->selectAll();
        Type(edit->Editor(), value);
    }
    Click(ui().vqm_PAB_1->BtnSpeichern());
    const auto after = all();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Query("SELECT MSR_IX_Kostenart,MSR_IX_Kostenart2 FROM MSR_MasterRegeln WHERE "
                    "MSR_ID=9",
                    {"MSR_IX_Kostenart", "MSR_IX_Kostenart2"}),
              std::vector<std::string>{"31|22"});
    EXPECT_TRUE(Log().empty());
    // The grid and the tree in memory know the new values; the edit is over.
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Cell(1, "Kostenart"), "31");
    EXPECT_EQ(dat->m_oMasterTree->GetNodeInfo("1.1.2")->m_oMSR->MSR_IX_Kostenart2(), 22);
    EXPECT_TRUE(ui().cxGrid1->isEnabled());
    EXPECT_TRUE(ui().btnNeu->isEnabled());
    EXPECT_TRUE(boxes.lines.empty());
    EXPECT_EQ(vq::CostTypeText(31, false), "3.1 : Bautechnik");
    EXPECT_EQ(vq::CostTypeText(22, true), "Fremdleistung");
    EXPECT_EQ(vq::CostTypeText(99, false), "");
}

// The report buttons ask the real report server (a child process in a folder of its own): the
// catalogue QEB91 and the rules by level QEB94 as PDF, opened by the server with the desktop,
// and QEB91 as a workbook. A request the server cannot answer shows the response dialog.
TEST_F(MasterStrukturTest, ReportButtonsAskTheReportServer) {
    const std::string serverDir = f.tmp.path() + "server/";
    std::filesystem::create_directories(serverDir + "temp");
    const std::filesystem::path bin = std::filesystem::path(W260REPO_PROGRAM).parent_path();
    for (const char* file : {"W260Repo", "Qel103.so"}) {
        std::error_code ec;
        std::filesystem::create_hard_link(bin / file, serverDir + file, ec);
        if (ec) std::filesystem::copy_file(bin / file, serverDir + file);
    }
    f.tmp.write("server/W260Repo.uli", "[USERLOGIN]\r\nDIRTEMP=$" + serverDir +
                                           "temp/\r\nDIRREPO=$" + W260_REPORTS_DIR + "/\r\n");
    Dat()->UserLogin1->SetRepServer(serverDir + "W260Repo");
    // What the server hands to the desktop is written into a file.
    const std::string opened = f.tmp.path() + "geoeffnet.txt";
    setenv("W260_SHELL_OPEN_LOG", opened.c_str(), 1);
    vq::TfrmVqMeldung meldung(dat->UserLogin1);
    std::vector<std::string> dialogs;
    vq::SetServerResponseView([&](vq::TRpcClient* rpc, bool bFehler) {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<vq::TfrmVqMeldung*>(QApplication::activeModalWidget());
            if (!d) return;
            dialogs.push_back(d->windowTitle().toStdString() + "|" +
                              d->FeldText("vqm_EDT_1").trimmed().toStdString() + "|" +
                              d->FeldText("vqm_EDT_2").trimmed().toStdString());
            d->reject();
        });
        meldung.ShowServerResponse(rpc, bFehler);
    });
    const auto answer = [&] { return *dat->RpcClient1->ParamRpc()->Pr_Response(); };
    const auto openedFiles = [&] {
        std::ifstream in(opened);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const auto pdfText = [](const std::string& pdf) {
        return testsupport::runProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"}).stdoutText;
    };

    Form();
    Click(ui().btnPDF);
    ASSERT_EQ(answer().Rc_Code(), 0) << answer().Rc_Text();
    const std::string qeb91 = answer().Rc_FileName();
    EXPECT_EQ(vq::UpperCase(vq::FileNameWithExt(qeb91)).substr(0, 5), "QEB91");
    EXPECT_NE(pdfText(qeb91).find("Rechenanlage"), std::string::npos);

    Click(ui().btnDruckRegeln);
    ASSERT_EQ(answer().Rc_Code(), 0) << answer().Rc_Text();
    const std::string qeb94 = answer().Rc_FileName();
    EXPECT_NE(qeb94, qeb91);
    EXPECT_NE(pdfText(qeb94).find("Tauchmotorpumpe"), std::string::npos);
    EXPECT_EQ(openedFiles(), (std::vector<std::string>{qeb91, qeb94}));

    Click(ui().btnAusgabeXls);
    ASSERT_EQ(answer().Rc_Code(), 0) << answer().Rc_Text();
    const std::string xlsx = answer().Rc_FileName();
    ASSERT_EQ(std::filesystem::path(xlsx).extension(), ".xlsx");
    EXPECT_EQ(openedFiles().size(), 3u);
    EXPECT_EQ(openedFiles().back(), xlsx);
    // Read back by an independent reader: every rule text of the catalogue is in a cell.
    auto cells = testsupport::runProgram("/usr/bin/python3",
                                         {"-c",
                                          "import sys, openpyxl\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                          "for ws in wb.worksheets:\n"
                                          "    for row in ws.iter_rows(values_only=True):\n"
                                          "        for v in row:\n"
                                          "            if v is not None: print(v)\n",
                                          xlsx});
    ASSERT_EQ(cells.exitCode, 0) << cells.stderrText;
    for (const char* text : {"Kläranlage", "Rechenanlage", "Tauchmotorpumpe"})
        EXPECT_NE(cells.stdoutText.find(text), std::string::npos) << text;
    EXPECT_TRUE(dialogs.empty());

    // A server that cannot be started: the response dialog shows the client's message.
    dat->UserLogin1->SetRepServer(serverDir + "fehlt");
    dat->UserLogin1->SetRepServer2("");
    Click(ui().btnPDF);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("Programm-Rückmeldung|Reportserver konnte nicht angesprochen "
                               "werden.\r\nDetails: Das Programm \"" +
                                   serverDir + "fehlt\" konnte nicht gestartet werden",
                               0),
              0u)
        << dialogs[0];
    EXPECT_EQ(openedFiles().size(), 3u);
    vq::SetServerResponseView(nullptr);
    unsetenv("W260_SHELL_OPEN_LOG");
    EXPECT_TRUE(boxes.lines.empty());
}

// The right mouse button (no key held) on "Druck Re&geln" opens the report menu for QEB94 at the
// button's top left corner, for every user; on "Ausgabe PDF" only on the makers' own machines.
TEST_F(MasterStrukturTest, RightMouseButtonOpensTheReportMenu) {
    std::vector<std::string> menus;
    vq::TRpcClient::SetPopupPresenter([&](vq::TRpcClient& c, int x, int y) {
        menus.push_back(c.Rm_ReportName + "@" + std::to_string(x) + "," + std::to_string(y));
    });
    Form();
    const auto at = [](QWidget* w) {
        const QPoint p = w->mapToGlobal(QPoint(0, 0));
        return std::to_string(p.x()) + "," + std::to_string(p.y());
    };
    QTest::mouseClick(ui().btnDruckRegeln, Qt::RightButton);
    QTest::mouseClick(ui().btnDruckRegeln, Qt::RightButton, Qt::ShiftModifier);
    QTest::mouseClick(ui().btnPDF, Qt::RightButton);
    vq::TRpcClient::SetPopupPresenter(nullptr);
    EXPECT_EQ(menus, std::vector<std::string>{"QEB94@" + at(ui().btnDruckRegeln)});
    // No request was made.
    EXPECT_TRUE(dat->RpcClient1->ParamRpc()->Pr_Response()->Rc_FileName().empty());
}

// "&Neu": the standard-text dialog, in it a new standard text of the next level, taken over as
// the new rule; the tree is built anew with it.
TEST_F(MasterStrukturTest, NewRuleWithANewStandardText) {
    Form();
    Select("2");
    ASSERT_EQ(Rows(), 2);
    const auto maxId = [&](const char* table, const char* column) {
        return std::stoi(
            Query(std::string("SELECT MAX(") + column + ") AS m FROM " + table, {"m"}).front());
    };
    const int mst = maxId("MST_MasterTexte", "MST_ID") + 1;
    const int msr = maxId("MSR_MasterRegeln", "MSR_ID") + 1;
    bool angelegt = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<vq::TfrmMasterTexte*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTimer::singleShot(0, [&] {
            auto* n = qobject_cast<vq::TfrmStandardTextNeu*>(QApplication::activeModalWidget());
            ASSERT_NE(n, nullptr);
            Type(n->ui()->vqm_EDT_3->Editor(), "Regenüberlaufbecken");
            QTest::mouseClick(n->ui()->Button1, Qt::LeftButton);
            angelegt = !n->isVisible();
            if (n->isVisible()) n->reject();
        });
        QTest::mouseClick(d->ui()->btnNeu, Qt::LeftButton);
        QTest::mouseClick(d->ui()->Button2, Qt::LeftButton);
        if (d->isVisible()) d->reject();
    });
    Click(ui().btnNeu);
    EXPECT_TRUE(angelegt);
    EXPECT_EQ(Query("SELECT MST_ID,MST_Ebene,MST_Code,MST_Text FROM MST_MasterTexte WHERE MST_ID=" +
                        std::to_string(mst),
                    {"MST_ID", "MST_Ebene", "MST_Code", "MST_Text"}),
              std::vector<std::string>{std::to_string(mst) + "|2|6|Regenüberlaufbecken"});
    // The new rule goes behind the last child, made from the new text.
    EXPECT_EQ(
        Query("SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=" + std::to_string(msr),
              {"MSR_Ebene", "MSR_MST_IX", "MSR_Lfd", "MSR_MST_IX_Parent", "MSR_MST_ID",
               "MSR_IX_Kostenart", "MSR_Text"}),
        std::vector<std::string>{"2|6|3|2|" + std::to_string(mst) + "|30|Regenüberlaufbecken"});
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "NEW|MST_MasterTexte|" + std::to_string(mst) + "||Regenüberlaufbecken",
                         "NEW|MSR_MasterRegeln|" + std::to_string(msr) + "||Regenüberlaufbecken"}));
    // The form was built anew: the rule is in the tree and in the grid of the selected rule.
    EXPECT_EQ(CurrentCode(), "2");
    ASSERT_TRUE(model().IndexOfCode("2.6").isValid());
    EXPECT_EQ(model().IndexOfCode("2.6").data().toString().toStdString(),
              "2.6 : Regenüberlaufbecken");
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(2, "Text"), "Regenüberlaufbecken");
    EXPECT_TRUE(boxes.lines.empty());
}

// Older data on the demo database: a gap and a double in the running numbers of the part groups
// of 7.6.11, a rule behind the gap with its elements and a project amount, filter rows of other
// levels, of value 0 and without value. Every rule is in reach on both pages, in the standard
// texts' dialog, in the moves and in the project workbook of the report server.
TEST_F(MasterStrukturTest, OlderDataKeepsEveryRuleInReach) {
    f.Run([](vq::TSQX& sqx) {
        ASSERT_EQ(sqx.Init(), "");
        ASSERT_EQ(sqx.Connection()->executeScript(testsupport::kOlderCatalogue), "");
    });
    Form();
    for (const char* code : testsupport::kOlderCatalogueCodes) EXPECT_TRUE(Shown(code)) << code;
    EXPECT_FALSE(Shown(testsupport::kOlderCatalogueHidden));

    // The group in the tree's order; the buttons follow the place of the row.
    Select("7.6.11");
    ASSERT_EQ(Rows(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r, "ID"), std::to_string(904 + r));
    EXPECT_EQ(Form().dxMemData2()->recordCount(), 4);
    const struct {
        int row;
        bool hoch, runter;
    } knoepfe[] = {{0, false, true}, {1, true, true}, {2, true, true}, {3, true, false}};
    for (const auto& k : knoepfe) {
        SelectRow(k.row);
        EXPECT_EQ(ui().btnHoch->isEnabled(), k.hoch) << k.row;
        EXPECT_EQ(ui().btnRunter->isEnabled(), k.runter) << k.row;
    }
    for (const char* code : {"7", "7.6", "7.6.11", "7.6.11.5", "7.6.11.8"})
        tree()->expand(model().IndexOfCode(code));
    tree()->scrollTo(model().IndexOfCode("7.6.11.8.18"));
    Picture(Form(), "W260Client-masterstruktur-altdaten.png");

    // A new rule is offered the texts no part group uses, those behind the gap included.
    std::vector<std::string> angeboten;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<vq::TfrmMasterTexte*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        report::MemTable* m = d->dxMemData1();
        for (int r = 0; r < m->recordCount(); ++r)
            angeboten.push_back(m->valueAt(r, m->findField("Nr")).asText());
        d->reject();
    });
    Click(ui().btnNeu);
    EXPECT_EQ(angeboten, (std::vector<std::string>{"1", "2", "3", "4", "9"}));

    // A rule behind the gap goes up past its neighbour: the group is numbered 1, 2, 3, 4 in its
    // new order, the gap and the double closed. The log names the places the rule moved between
    // (in a group numbered 1, 2, 3 ... its running numbers).
    const auto gruppe = [&] {
        return Query(
            "SELECT MSR_ID,MSR_Lfd FROM MSR_MasterRegeln WHERE MSR_Ebene=4 AND "
            "MSR_MST_IX_Parent=11 ORDER BY MSR_Lfd,MSR_ID",
            {"MSR_ID", "MSR_Lfd"});
    };
    SelectRow(2);
    Click(ui().btnHoch);
    EXPECT_EQ(gruppe(), (std::vector<std::string>{"904|1", "906|2", "905|3", "907|4"}));
    EXPECT_EQ(Log(), std::vector<std::string>{"MOV|MSR_MasterRegeln|906|3|2"});
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Cell(1, "ID"), "906");
    // The page shows the group as stored: the next move goes from the new numbers.
    SelectRow(3);
    ASSERT_EQ(Cell(3, "ID"), "907");
    Click(ui().btnHoch);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_EQ(gruppe(), (std::vector<std::string>{"904|1", "906|2", "907|3", "905|4"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"MOV|MSR_MasterRegeln|906|3|2",
                                               "MOV|MSR_MasterRegeln|907|4|3"}));
    EXPECT_EQ(CurrentCode(), "7.6.11");
    EXPECT_EQ(Cell(CurrentRow(), "ID"), "907");

    // A filter row of other levels, of value 0 or without value hides nothing; the switch
    // writes and deletes a row of its own levels beside the one of other levels.
    const auto zeilen = [&] {
        return Query(
            "SELECT FLT_ID,FLT_Ebene,FLT_ErgebnisEbene,FLT_FilterEbene FROM FLT_Filter "
            "WHERE FLT_ErgebnisCode=17 ORDER BY FLT_ID",
            {"FLT_ID", "FLT_Ebene", "FLT_ErgebnisEbene", "FLT_FilterEbene"});
    };
    Select("7.6.11.5");
    EXPECT_EQ(Cell(RowOfNr("19"), "B3"), "True");
    EXPECT_EQ(Cell(RowOfNr("20"), "B3"), "False");
    Select("7.6.11.8");
    ASSERT_EQ(Cell(0, "Nr"), "17");
    EXPECT_EQ(Cell(0, "B3"), "True");
    EXPECT_EQ(Cell(1, "B3"), "True");
    ClickBox(0);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_EQ(Cell(0, "B3"), "False");
    const std::vector<std::string> beide = zeilen();
    ASSERT_EQ(beide.size(), 2u);
    EXPECT_EQ(beide[0], "901|3|4|2");
    EXPECT_EQ(beide[1].substr(beide[1].find('|')), "|4|5|3");
    ClickBox(0);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_EQ(Cell(0, "B3"), "True");
    EXPECT_EQ(zeilen(), std::vector<std::string>{"901|3|4|2"});

    // The project page shows the rows behind the gap and on the double, and the project
    // workbook of the report server lists what the page sums.
    auto projekt = Projektseite();
    const std::map<std::string, long long> seite = Seitensummen(*projekt);
    EXPECT_EQ(seite.at("7"), 370000);
    EXPECT_EQ(seite.at("7.6.11.7"), 120000);
    EXPECT_EQ(seite.at("7.6.11.8.18"), 250000);
    QTreeView* view = projekt->ui()->VTree1;
    for (const char* code : {"7", "7.6", "7.6.11", "7.6.11.8"})
        view->expand(projekt->ViewIndexOfCode(code));
    view->setCurrentIndex(projekt->ViewIndexOfCode("7.6.11.8.18"));
    view->scrollTo(projekt->ViewIndexOfCode("7.6.11.8.18"));
    Picture(*projekt, "W260Client-projektstruktur-altdaten.png");
    EXPECT_EQ(Projektmappe(*projekt), seite);
    projekt->FormFini();
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// With no rule at all there is no node to add a level-1 rule to: "&Neu" reports the missing
// element and nothing is written.
TEST_F(MasterStrukturTest, AnEmptyCatalogueOffersNoFirstRule) {
    Exec("DELETE FROM MSR_MasterRegeln");
    Form();
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_FALSE(ui().btnHoch->isEnabled());
    Click(ui().btnNeu);
    EXPECT_EQ(boxes.lines,
              std::vector<std::string>{"W|Warnung|Systemfehler: Strukturelement nicht gefunden."});
    EXPECT_TRUE(Query("SELECT MSR_ID FROM MSR_MasterRegeln", {"MSR_ID"}).empty());
    EXPECT_TRUE(Log().empty());
    // The other buttons do nothing without a node.
    boxes.lines.clear();
    Click(ui().btnLoeschen);
    Click(ui().btx3);
    Click(ui().btnAktualisieren);
    EXPECT_TRUE(boxes.lines.empty());
}

}  // namespace
