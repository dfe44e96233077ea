// The project-structure form in the test process, on a copy of the demo database, driven through
// its widgets; every change is checked in the database and in the action log. The project
// workbook comes from the real report server, started as a child process.
#include "frm_ProjektStruktur.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "Money.h"
#include "NullableCurrencyEdit.h"
#include "TVQM_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDT_.h"
#include "client_fixture.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "mdl_W260Tree.h"
#include "older_catalogue.h"
#include "older_codes.h"
#include "pas_ParamRpc.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "recorders.h"
#include "run_program.h"
#include "ui_frm_ProjektStruktur.h"

namespace {

using clienttest::Picture;

using vq::TfrmProjektStruktur;

// One row of PSR_ProjektStruktur or of the action log, as text.
struct Zeile {
    int id;
    std::string code;
    double betrag;
    bool operator==(const Zeile&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Zeile& z) {
    return o << z.id << " " << z.code << " " << z.betrag;
}

class ProjektStrukturTest : public clienttest::DemoClientTest<> {
protected:
    void SetUp() override {
        DemoClientTest::SetUp();
        if (HasFatalFailure()) return;
        Open();
    }
    void Open() {
        form = std::make_unique<TfrmProjektStruktur>();
        form->resize(1100, 700);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->FormInit();
    }
    void Reopen() {
        form->FormFini();
        Open();
    }

    QTreeView* View() const { return form->ui()->VTree1; }
    // Makes the element visible in the tree and answers its index there.
    QModelIndex Show(const std::string& code) {
        const QModelIndex index = form->ViewIndexOfCode(code);
        EXPECT_TRUE(index.isValid()) << code;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) View()->expand(p);
        View()->scrollTo(index);
        return index;
    }
    void Click(const std::string& code) {
        const QRect r = View()->visualRect(Show(code));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_NE(form->AktNode(), nullptr);
        ASSERT_EQ(form->AktNode()->Code(), code);
    }
    void DoubleClick(const std::string& code) {
        Click(code);
        const QRect r = View()->visualRect(Show(code));
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void Press(QPushButton* b) {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A button's accelerator: Alt and the letter. The button clicks itself a moment later (as
    // a pressed button shows); the wait ends with that click.
    void Accelerator(Qt::Key key, QPushButton* b) {
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        ASSERT_TRUE(clicked.count() > 0 || clicked.wait()) << b->objectName().toStdString();
    }
    void Type(const char* amount) {
        QLineEdit* e = form->ui()->vqm_EDC_1->Editor();
        ASSERT_TRUE(e->hasFocus());
        e->selectAll();
        // Characters beyond ASCII ("€") come as the keyboard gives them: a key with its text.
        for (const QChar c : QString::fromUtf8(amount)) {
            if (c.unicode() < 128)
                QTest::keyClick(e, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), {});
        }
    }
    int Icon(const std::string& code) const { return Tree()->GetNodeInfo(code)->NrIcon(); }
    vq::TW260* Tree() const { return form->Tree(); }
    // The amount column of the tree.
    std::string Spalte(const std::string& code) const {
        return form->ViewIndexOfCode(code).siblingAtColumn(1).data().toString().toStdString();
    }
    std::string Betrag() const { return form->ui()->vqm_EDC_1->Editor()->text().toStdString(); }
    std::string Summe() const { return form->ui()->vqm_EDC_7->Editor()->text().toStdString(); }

    std::vector<Zeile> Rows(const std::string& code) {
        std::vector<Zeile> out;
        vq::TSQX* sqx = dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen("SELECT * FROM PSR_ProjektStruktur WHERE PSR_SEN=" +
                                 sqx->vS(code) + " ORDER BY PSR_ID"),
                  "");
        for (; !sqx->Eof(); sqx->Next())
            out.push_back({sqx->gI("PSR_ID"), sqx->gS("PSR_SEN"), sqx->gR("PSR_Betrag")});
        sqx->QueryClose();
        return out;
    }
    int Count(const std::string& table) {
        vq::TSQX* sqx = dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen("SELECT count(*) AS n FROM " + table), "");
        const int n = sqx->gI("n");
        sqx->QueryClose();
        return n;
    }
    // The action log: "action|table|record|old|new" in order of writing.
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        vq::TSQX* sqx = dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen("SELECT * FROM SYL_Logging ORDER BY SYL_ID"), "");
        for (; !sqx->Eof(); sqx->Next())
            out.push_back(sqx->gS("SYL_Aktion") + "|" + sqx->gS("SYL_Tabelle") + "|" +
                          std::to_string(sqx->gI("SYL_Record_ID")) + "|" + sqx->gS("SYL_Wert_Alt") +
                          "|" + sqx->gS("SYL_Wert_Neu"));
        sqx->QueryClose();
        return out;
    }

    // The project workbook of the real report server, asked for with the page's button and
    // read by an independent reader: its rows of level 1 ("code|sum"; the heading of the rows
    // without element is the one without code), the rows below that heading ("code|amount|
    // why"), the amount of every other row by its code, and the sum over level 1.
    struct Mappe {
        std::vector<std::string> oben, ohne;
        std::map<std::string, std::string> betrag;
        vq::Money::Cents summe = 0;
    };
    Mappe ProjektMappe() {
        Mappe mappe;
        dat->UserLogin1->SetRepServer(f.ReportServer());
        clienttest::ServerResponses responses;
        Press(form->ui()->btnAusgabeXls);
        responses.Stop();
        const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
        EXPECT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
        const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(5, ws.max_row + 1):
    level = ws[f'B{r}'].value
    if isinstance(level, (int, float)):
        text = ws.cell(row=r, column=2 + int(level)).value
        print('%s|%d|%.2f|%s' % (ws[f'A{r}'].value or '', level, ws[f'M{r}'].value, text))
)";
        auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, answer.Rc_FileName()});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        bool imAbschnitt = false;
        std::istringstream in(r.stdoutText);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '|');) f.push_back(cell);
            EXPECT_EQ(f.size(), 4u) << line;
            if (f.size() != 4) continue;
            vq::Money m;
            EXPECT_TRUE(vq::Money::Parse(f[2], m)) << line;
            if (f[1] == "1") {
                mappe.summe += m.CentsValue();
                mappe.oben.push_back(f[0] + "|" + f[2]);
                // The heading is the row of level 1 without code.
                imAbschnitt = f[0].empty();
            } else if (imAbschnitt) {
                mappe.ohne.push_back(f[0] + "|" + f[2] + "|" + f[3]);
                continue;
            }
            mappe.betrag[f[0]] = f[2];
        }
        return mappe;
    }
    std::unique_ptr<TfrmProjektStruktur> form;
};

// Answers every question with No.
class NeinNotifier : public testsupport::RecordingNotifier {
public:
    bool question(const std::string& t, const std::string& x, bool) override {
        RecordingNotifier::question(t, x, false);
        return false;
    }
};

TEST_F(ProjektStrukturTest, OpensWithTheProjectRowsAndTheirPictures) {
    auto* ui = form->ui();
    EXPECT_EQ(form->GetNameOfForm(), "frmProjektStruktur");
    // Every element with a row shows 2, every element above rows 1, the others 0.
    EXPECT_EQ(Icon("1"), vq::kPsrIconDarunter);  // has a row of its own and rows below
    EXPECT_EQ(Icon("1.2"), vq::kPsrIconDarunter);
    EXPECT_EQ(Icon("1.2.4"), vq::kPsrIconImProjekt);
    EXPECT_EQ(Tree()->GetNodeInfo("1.2.4")->PSR_ID(), 16);
    EXPECT_EQ(Icon("2"), vq::kPsrIconDarunter);
    EXPECT_EQ(Icon("2.4.7.2.8"), vq::kPsrIconImProjekt);
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconFrei);
    EXPECT_EQ(View()->model()->index(0, 0).data().toString().toStdString(), "1 : Kläranlage");
    // Amounts beside the elements, sums beside the elements above them.
    EXPECT_EQ(Spalte("1.2.4"), "385.000,00 €");
    EXPECT_EQ(Spalte("1.2"), "888.400,00 €");
    EXPECT_EQ(Spalte("1"), "1.053.400,00 €");
    EXPECT_EQ(Spalte("2.5"), "");
    EXPECT_EQ(Summe(), "1.107.400,00 €");
    EXPECT_EQ(View()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Betrag");

    // Selecting an element: its code level by level with the standard texts.
    Click("1.2.3");
    EXPECT_EQ(ui->Label1->text().toStdString(), "Ausgewählt");
    EXPECT_EQ(ui->LabelCode->text().toStdString(), "1.2.3");
    EXPECT_EQ(ui->vqm_EDT_MSE_Code1->VqmText().toStdString(), "1.2.3");
    vq::Tvqm_EDT_* posten[] = {ui->vqm_EDT_Posten1, ui->vqm_EDT_Posten2, ui->vqm_EDT_Posten3,
                               ui->vqm_EDT_Posten4, ui->vqm_EDT_Posten5};
    vq::Tvqm_EDT_* texte[] = {ui->vqm_EDT_Text1, ui->vqm_EDT_Text2, ui->vqm_EDT_Text3,
                              ui->vqm_EDT_Text4, ui->vqm_EDT_Text5};
    const char* parts[] = {"1", "2", "3", "", ""};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(posten[n - 1]->VqmText().toStdString(), parts[n - 1]);
        std::string expected;
        if (n <= 3) {
            vq::TSQX* sqx = dat->SQX1;
            ASSERT_EQ(sqx->QueryOpen("SELECT MST_Text FROM MST_MasterTexte WHERE MST_Ebene=" +
                                     std::to_string(n) + " AND MST_Code=" + parts[n - 1]),
                      "");
            expected = sqx->gS("MST_Text");
            sqx->QueryClose();
            EXPECT_FALSE(expected.empty());
        }
        EXPECT_EQ(texte[n - 1]->VqmText().toStdString(), expected);
    }
    // An element above rows can be neither added nor changed.
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Neu");
    EXPECT_FALSE(ui->btnAktivieren->isEnabled());
    EXPECT_FALSE(ui->btnAendern->isEnabled());
    EXPECT_EQ(Betrag(), "0,00 €");
    // An element in the project.
    Click("1.2.4");
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
    EXPECT_TRUE(ui->btnAktivieren->isEnabled());
    EXPECT_TRUE(ui->btnAendern->isEnabled());
    EXPECT_EQ(Betrag(), "385.000,00 €");
    // A free element.
    Click("2.5");
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Neu");
    EXPECT_TRUE(ui->btnAktivieren->isEnabled());
    EXPECT_FALSE(ui->btnAendern->isEnabled());
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_F(ProjektStrukturTest, AddEnterAmountAndRemoveReachDatabaseAndLog) {
    auto* ui = form->ui();
    const int rows = Count("PSR_ProjektStruktur");
    // Add: "&Neu" opens the amount edit, "&Speichern" writes the row with the amount.
    Click("2.5");
    Press(ui->btnAktivieren);
    EXPECT_TRUE(form->NeuesElement());
    EXPECT_FALSE(View()->isEnabled());
    EXPECT_TRUE(ui->btnspeichern->isVisible());
    EXPECT_EQ(Count("PSR_ProjektStruktur"), rows);  // nothing written yet
    Type("1234,56");
    Picture(*form, "W260Client-projektstruktur-neu.png");
    Press(ui->btnspeichern);
    const std::vector<Zeile> added = Rows("2.5");
    ASSERT_EQ(added, (std::vector<Zeile>{{18, "2.5", 1234.56}}));
    EXPECT_EQ(Log(), std::vector<std::string>{"NEW|PSR_ProjektStruktur|18||2.5"});
    {
        vq::TSQX* sqx = dat->SQX1;
        ASSERT_EQ(sqx->QueryOpen("SELECT * FROM PSR_ProjektStruktur WHERE PSR_ID=18"), "");
        EXPECT_EQ(sqx->gS("PSR_KrzKorr"), "W260");
        EXPECT_GT(sqx->gD("PSR_Standkorr"), 46000.0);
        sqx->QueryClose();
    }
    EXPECT_FALSE(form->NeuesElement());
    EXPECT_TRUE(View()->isEnabled());
    EXPECT_FALSE(ui->btnspeichern->isVisible());
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconImProjekt);
    EXPECT_EQ(Icon("2"), vq::kPsrIconGeaendert);  // changed below in this session
    EXPECT_EQ(Icon("1"), vq::kPsrIconDarunter);   // untouched
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
    // The sums of the ancestors and of the project follow at once.
    EXPECT_EQ(Betrag(), "1.234,56 €");
    EXPECT_EQ(Spalte("2.5"), "1.234,56 €");
    EXPECT_EQ(Spalte("2"), "55.234,56 €");
    EXPECT_EQ(Summe(), "1.108.634,56 €");

    // Enter an amount of an element in the project; Return saves it. Only the amount changes
    // and no log row is written.
    Click("1.2.4");
    Press(ui->btnAendern);
    Type("400.000");
    QTest::keyClick(ui->vqm_EDC_1->Editor(), Qt::Key_Return);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 400000}}));
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(Spalte("1.2.4"), "400.000,00 €");
    EXPECT_EQ(Spalte("1.2"), "903.400,00 €");
    EXPECT_EQ(Spalte("1"), "1.068.400,00 €");
    EXPECT_EQ(Summe(), "1.123.634,56 €");
    EXPECT_EQ(Icon("1.2"), vq::kPsrIconGeaendert);

    // Remove: the question, then the row goes by its key and the log names it.
    Click("2.5");
    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0],
              "Q|Warnung|Soll das angewählte Element aus der Kostenplanung entfernt werden?");
    EXPECT_TRUE(Rows("2.5").empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{"NEW|PSR_ProjektStruktur|18||2.5",
                                               "DEL|PSR_ProjektStruktur|18|2.5|"}));
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconFrei);
    EXPECT_EQ(Icon("2"), vq::kPsrIconGeaendert);
    EXPECT_EQ(Spalte("2"), "54.000,00 €");
    EXPECT_EQ(Spalte("2.5"), "");
    EXPECT_EQ(Summe(), "1.122.400,00 €");

    // Removing the only row below a level-1 element frees it.
    Click("2.4.7.2.8");
    Press(ui->btnAktivieren);
    EXPECT_EQ(Icon("2.4.7.2.8"), vq::kPsrIconFrei);
    EXPECT_EQ(Icon("2.4"), vq::kPsrIconFrei);
    EXPECT_EQ(Icon("2"), vq::kPsrIconFrei);
    EXPECT_EQ(Log().back(), "DEL|PSR_ProjektStruktur|17|2.4.7.2.8|");

    // Answering No keeps the row.
    {
        NeinNotifier nein;
        Click("1.2.4");
        Press(ui->btnAktivieren);
        EXPECT_EQ(nein.lines.size(), 1u);
    }
    EXPECT_EQ(Rows("1.2.4").size(), 1u);
}

// A project row on an element that the filter hides (older data, or hidden by another planner
// after the row was added) stays in reach: its element is shown, its amount is changed and the
// row removed as any other. Once removed, the hidden element is not offered to be added again,
// and the next load leaves it out.
TEST_F(ProjektStrukturTest, AHiddenElementWithARowIsChangedAndRemovedHere) {
    vq::TSQX* sqx = dat->SQX1;
    ASSERT_EQ(sqx->Execute("INSERT INTO FLT_Filter (FLT_ID,FLT_Ebene,FLT_Code,FLT_ErgebnisEbene,"
                           "FLT_ErgebnisCode,FLT_FilterEbene,FLT_FilterCode,FLT_Wert) VALUES "
                           "(90,4,1,5,1,3,1,1)"),
              "");
    Reopen();
    auto* ui = form->ui();
    Click("1.1.1.1.1");
    EXPECT_EQ(Betrag(), "8.500,00 €");
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
    Press(ui->btnAendern);
    Type("9000");
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("1.1.1.1.1"), (std::vector<Zeile>{{5, "1.1.1.1.1", 9000}}));
    EXPECT_EQ(Spalte("1.1.1.1"), "51.000,00 €");
    EXPECT_EQ(Summe(), "1.107.900,00 €");

    Press(ui->btnAktivieren);
    EXPECT_TRUE(Rows("1.1.1.1.1").empty());
    EXPECT_EQ(Log().back(), "DEL|PSR_ProjektStruktur|5|1.1.1.1.1|");
    EXPECT_EQ(Summe(), "1.098.900,00 €");
    EXPECT_EQ(Icon("1.1.1.1.1"), vq::kPsrIconFrei);
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Neu");
    EXPECT_FALSE(ui->btnAktivieren->isEnabled());
    Reopen();
    EXPECT_FALSE(form->ViewIndexOfCode("1.1.1.1.1").isValid());
    EXPECT_TRUE(form->ViewIndexOfCode("1.1.1.1.2").isValid());
    EXPECT_EQ(boxes.lines.size(), 1u);  // the question before the removal
}

// Older data with several filter rows of one element: the page offers the element as its first
// row (the lowest FLT_ID) says, and one it offers is added without a box.
TEST_F(ProjektStrukturTest, AnElementIsOfferedAndAddedAsItsFirstFilterRowSays) {
    ASSERT_EQ(dat->SQX1->Connection()->executeScript(testsupport::MehrereFilterZeilenScript()), "");
    Reopen();
    auto* ui = form->ui();
    for (const testsupport::MehrereFilterZeilen& fall : testsupport::kMehrereFilterZeilen) {
        const std::string code = "1.1.1.2." + std::to_string(fall.code);
        SCOPED_TRACE(code);
        ASSERT_EQ(form->ViewIndexOfCode(code).isValid(), fall.sichtbar);
        if (!fall.sichtbar) continue;
        Click(code);
        Press(ui->btnAktivieren);
        Type("100");
        Press(ui->btnspeichern);
        EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        ASSERT_EQ(Rows(code).size(), 1u);
        EXPECT_EQ(Rows(code)[0].betrag, 100);
        EXPECT_EQ(Icon(code), vq::kPsrIconImProjekt);
    }
}

TEST_F(ProjektStrukturTest, EditsLeftWithoutSavingWriteNothing) {
    auto* ui = form->ui();
    const int rows = Count("PSR_ProjektStruktur");
    // A new element whose amount edit is left: no row, no log, the field shows 0 again. A
    // typed amount must be saved or undone first.
    Click("2.5");
    Press(ui->btnAktivieren);
    Type("99");
    EXPECT_FALSE(ui->btnCxExit4->isEnabled());
    Press(ui->btnRueck);
    EXPECT_EQ(Betrag(), "0,00 €");
    EXPECT_TRUE(ui->btnspeichern->isEnabled());  // a new element may be saved with 0
    Press(ui->btnCxExit4);
    EXPECT_EQ(Count("PSR_ProjektStruktur"), rows);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconFrei);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_TRUE(View()->isEnabled());
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Neu");

    // Escape leaves a change of an amount that was undone; the stored amount shows again.
    Click("1.2.4");
    Press(ui->btnAendern);
    Type("1");
    Press(ui->btnRueck);
    EXPECT_EQ(Betrag(), "385.000,00 €");
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 385000}}));

    // An emptied field saves 0.
    Press(ui->btnAendern);
    ui->vqm_EDC_1->Editor()->clear();
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 0}}));

    // A new element saved without typing has the amount 0.
    Click("2.5");
    Press(ui->btnAktivieren);
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{18, "2.5", 0}}));

    // Leaving the page (the form finished) during an edit writes nothing either.
    Click("2.4.8");
    Press(ui->btnAktivieren);
    Type("77");
    form->FormFini();
    EXPECT_TRUE(Rows("2.4.8").empty());
    EXPECT_TRUE(boxes.lines.empty());
}

// The project is planned on structure 1: an element's parts are named by structure 1's standard
// texts, also where another structure has a text of the same level and code that comes first.
TEST_F(ProjektStrukturTest, ElementsAreNamedByTheTextsOfTheProjectsStructure) {
    vq::TSQX* sqx = dat->SQX1;
    for (const char* row :
         {"(-2,2,1,1,'Kanalnetz (Struktur 2)')", "(-1,2,2,2,'Pumpen (Struktur 2)')"})
        ASSERT_EQ(sqx->Execute("INSERT INTO MST_MasterTexte (MST_ID,MST_Nr_Struktur,MST_Ebene,"
                               "MST_Code,MST_Text) VALUES " +
                               std::string(row)),
                  "");
    ASSERT_TRUE(dat->m_oW260Filter->FillMST());
    Reopen();
    Click("1.2.3");
    auto* ui = form->ui();
    EXPECT_EQ(ui->vqm_EDT_Text1->VqmText().toStdString(), "Kläranlage");
    EXPECT_EQ(ui->vqm_EDT_Text2->VqmText().toStdString(), "Biologische Reinigung");
    EXPECT_EQ(ui->vqm_EDT_Text3->VqmText().toStdString().empty(), false);
    Picture(*form, "W260Client-projektstruktur-texte.png");
}

TEST_F(ProjektStrukturTest, NoRowsInsideOrAboveRowsOfTheProject) {
    auto* ui = form->ui();
    const int rows = Count("PSR_ProjektStruktur");
    // A free element below an element with its own row: the warning, no edit, no row.
    Click("1.2.4.1");
    ASSERT_EQ(Icon("1.2.4.1"), vq::kPsrIconFrei);
    Press(ui->btnAktivieren);
    EXPECT_EQ(boxes.lines, std::vector<std::string>{
                               "W|Warnung|Das Element 1.2.4.1 kann nicht in die Kostenplanung "
                               "aufgenommen werden, weil das Element 1.2.4 darüber schon in der "
                               "Kostenplanung ist."});
    clienttest::BoxPicture(boxes.lines[0], form.get(), "W260Client-element-darueber.png");
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Count("PSR_ProjektStruktur"), rows);

    // A double click on an element with rows below it does what its disabled button does:
    // nothing (its own row would count the rows below twice).
    for (const char* code : {"2", "2.4", "1.1.1.1"}) {
        SCOPED_TRACE(code);
        DoubleClick(code);
        EXPECT_FALSE(ui->btnAktivieren->isEnabled());
        EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    }
    EXPECT_EQ(Count("PSR_ProjektStruktur"), rows);
    EXPECT_TRUE(Log().empty());

    // Rows below the element that the page does not show yet (another planner's): the save
    // names the row in the way, and the page shows it.
    ASSERT_EQ(dat->SQX1->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                                 "VALUES (60,'2.5.9',5)"),
              "");
    DoubleClick("2.5");
    EXPECT_TRUE(form->NeuesElement());
    Type("10");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 2u);
    EXPECT_EQ(boxes.lines[1],
              "W|Warnung|Das Element 2.5 kann nicht in die Kostenplanung aufgenommen werden, "
              "weil das Element 2.5.9 darunter schon in der Kostenplanung ist.");
    clienttest::BoxPicture(boxes.lines[1], form.get(), "W260Client-element-darunter.png");
    EXPECT_TRUE(Rows("2.5").empty());
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconDarunter);
    ASSERT_EQ(dat->SQX1->Execute("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=60"), "");
    Reopen();
    ui = form->ui();

    // A double click on a free element adds it like the button.
    DoubleClick("2.5");
    EXPECT_TRUE(form->NeuesElement());
    Type("10");
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("2.5").size(), 1u);
    // And on an element in the project removes it.
    DoubleClick("2.5");
    EXPECT_TRUE(Rows("2.5").empty());
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(ProjektStrukturTest, DemoElementsAreFreeAndARowAboveOthersCanBeRemoved) {
    auto* ui = form->ui();
    // In the demo every element that is not in the project, has nothing of it below and lies
    // below no element in it is free: "&Neu" begins its amount. Those below 1.2.4, which is in
    // the project, look the same and are refused with a box naming 1.2.4.
    std::vector<std::string> frei, abgelehnt, darunter;
    for (int i = 0; i < Tree()->NodeCount(); ++i) {
        const std::string code = Tree()->NodeAt(i)->Code();
        if (code.rfind("1.2.4.", 0) == 0) darunter.push_back(code);
        if (Icon(code) != vq::kPsrIconFrei) continue;
        Click(code);
        Press(ui->btnAktivieren);
        if (!form->VQM_1()->VqmIsEditing()) {
            abgelehnt.push_back(code);
            EXPECT_EQ(boxes.lines.back(), "W|Warnung|Das Element " + code +
                                              " kann nicht in die Kostenplanung aufgenommen "
                                              "werden, weil das Element 1.2.4 darüber schon in "
                                              "der Kostenplanung ist.");
            continue;
        }
        frei.push_back(code);
        Press(ui->btnCxExit4);
    }
    EXPECT_EQ(abgelehnt, darunter);
    EXPECT_NE(std::find(abgelehnt.begin(), abgelehnt.end(), "1.2.4.1.1"), abgelehnt.end());
    EXPECT_EQ(boxes.lines.size(), abgelehnt.size());
    EXPECT_GT(frei.size(), 20u);
    EXPECT_EQ(Count("PSR_ProjektStruktur"), 10);

    Click("1.1.2");
    Press(ui->btnAktivieren);
    Type("500");
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("1.1.2").size(), 1u);

    // A row on an element above others (older data, or another client's) shows as such and
    // can be removed; the rows below stay.
    ASSERT_EQ(dat->SQX1->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                                 "VALUES (60,'1.2',7)"),
              "");
    Reopen();
    ui = form->ui();
    Click("1.2");
    EXPECT_EQ(Icon("1.2"), vq::kPsrIconDoppelt);
    EXPECT_EQ(View()->currentIndex().data(Qt::ToolTipRole).toString().left(27),
              QStringLiteral("In der Kostenplanung, und E"));
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
    boxes.answer = true;
    Press(ui->btnAktivieren);
    EXPECT_TRUE(Rows("1.2").empty());
    EXPECT_EQ(Icon("1.2"), vq::kPsrIconGeaendert);
    EXPECT_EQ(Rows("1.2.4").size(), 1u);
    EXPECT_EQ(Log().back(), "DEL|PSR_ProjektStruktur|60|1.2|");
}

TEST_F(ProjektStrukturTest, AnotherUsersChangeIsReportedAndThePageShowsTheDatabase) {
    auto* ui = form->ui();
    const auto other = [&](const std::string& sql) {
        f.Run([&](vq::TSQX& sqx) { ASSERT_EQ(sqx.Execute(sql), "") << sql; });
    };
    // Both planners add 2.5; the other one saves first.
    Click("2.5");
    Press(ui->btnAktivieren);
    other("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (50,'2.5',99)");
    Type("1234,56");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Das Element 2.5 ist schon in der Kostenplanung. Ein anderer "
                                  "Benutzer hat die Daten inzwischen geändert."),
              std::string::npos)
        << boxes.lines[0];
    clienttest::BoxPicture(boxes.lines[0], form.get(), "W260Client-anderer-benutzer.png");
    // One row, the other planner's; the page shows it, and the amount typed here waits in the
    // element's edit: "Rückgängig" shows the stored one, leaving the edit stores nothing.
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{50, "2.5", 99}}));
    EXPECT_EQ(form->AktNode()->Code(), "2.5");
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconImProjekt);
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Betrag(), "1.234,56 €");
    Press(ui->btnRueck);
    EXPECT_EQ(Betrag(), "99,00 €");
    Press(ui->btnCxExit4);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{50, "2.5", 99}}));

    // The other planner changes the amount while this one edits it: the stored one stays, and
    // the typed one is still there to be saved over it on purpose.
    boxes.lines.clear();
    Press(ui->btnAendern);
    other("UPDATE PSR_ProjektStruktur SET PSR_Betrag=120 WHERE PSR_ID=50");
    Type("5");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Der Betrag des Elementes 2.5 wurde geändert"), std::string::npos)
        << boxes.lines[0];
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{50, "2.5", 120}}));
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Betrag(), "5,00 €");
    Press(ui->btnspeichern);
    EXPECT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{50, "2.5", 5}}));
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Betrag(), "5,00 €");

    // The other planner removes the row and adds the element again, under the key that came
    // back: "&Löschen" of the row this page shows leaves the other planner's row, and says so.
    boxes.lines.clear();
    other("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=50");
    other("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES (50,'2.5',77)");
    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 2u);
    EXPECT_NE(boxes.lines[1].find("Das Element 2.5 wurde geändert oder neu in die Kostenplanung "
                                  "aufgenommen. Ein anderer Benutzer"),
              std::string::npos)
        << boxes.lines[1];
    clienttest::BoxPicture(boxes.lines[1], form.get(), "W260Client-zeile-eines-anderen.png");
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{50, "2.5", 77}}));
    EXPECT_EQ(Betrag(), "77,00 €");
    EXPECT_TRUE(Log().empty());
}

// Another planner removes a row of the demo project and adds the element again a second later
// (its stored change time 09:30:00, the new one 09:30:01), with the same amount, under the key
// that came back; a new row carries the user "W260" as the demo's do. "&Löschen" of the row this
// page shows leaves the other planner's row, and says so.
TEST_F(ProjektStrukturTest, ARowMadeAgainASecondLaterIsNotRemovedFromAnOlderView) {
    auto* ui = form->ui();
    Click("1.2.4");
    ASSERT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 385000}}));
    f.Run([&](vq::TSQX& anderer) {
        ASSERT_EQ(anderer.Execute("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=16"), "");
        ASSERT_EQ(anderer.Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag,"
                                  "PSR_Standkorr,PSR_KrzKorr) VALUES (16,'1.2.4',385000,"
                                  "#3-14-2024 09.30.01#,'W260')"),
                  "");
    });
    boxes.answer = true;
    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 2u);
    EXPECT_NE(boxes.lines[1].find("Das Element 1.2.4 wurde geändert oder neu in die "
                                  "Kostenplanung aufgenommen. Ein anderer Benutzer"),
              std::string::npos)
        << boxes.lines[1];
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 385000}}));
    EXPECT_TRUE(Log().empty());
}

TEST_F(ProjektStrukturTest, ACodeStoredInAnotherFormKeepsItsAmountAndCanBeRemoved) {
    // Older data: 1.2.4 stored with a leading zero, shown as 1.2.4.
    ASSERT_EQ(dat->SQX1->Execute("UPDATE PSR_ProjektStruktur SET PSR_SEN='1.02.4' WHERE "
                                 "PSR_ID=16"),
              "");
    Reopen();
    auto* ui = form->ui();
    Click("1.2.4");
    EXPECT_EQ(Betrag(), "385.000,00 €");
    Press(ui->btnAendern);
    Type("400.000");
    Press(ui->btnspeichern);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.02.4"), (std::vector<Zeile>{{16, "1.02.4", 400000}}));
    EXPECT_EQ(Spalte("1.2.4"), "400.000,00 €");

    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 1u);  // the question only
    EXPECT_TRUE(Rows("1.02.4").empty());
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|PSR_ProjektStruktur|16|1.02.4|"});
    EXPECT_EQ(Icon("1.2.4"), vq::kPsrIconFrei);
}

// Amounts stored by older programs in other forms: the page shows each as it reads it (a text
// as the amount field reads what a planner types; a text that is no amount as none), and
// "Änd&ern" saves over exactly that, without naming another planner.
TEST_F(ProjektStrukturTest, AnAmountStoredInAnotherFormIsChangedAsThePageShowsIt) {
    const struct {
        const char* gespeichert;  // the stored value as a literal of the database file
        const char* gezeigt;
    } faelle[] = {
        {"'12,50'", "12,50 €"},
        {"'1234,56'", "1.234,56 €"},
        {"'8.500,00'", "8.500,00 €"},
        {"'1.042.000,00'", "1.042.000,00 €"},
        {"'42000.25'", "42.000,25 €"},
        {"NULL", "0,00 €"},
        {"2000000000000.004", "2.000.000.000.000,00 €"},
        {"'abc'", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        ASSERT_EQ(dat->SQX1->Execute(std::string("UPDATE PSR_ProjektStruktur SET PSR_Betrag=") +
                                     f.gespeichert + " WHERE PSR_ID=16"),
                  "");
        Reopen();
        boxes.lines.clear();
        Click("1.2.4");
        EXPECT_EQ(Betrag(), f.gezeigt);
        Press(form->ui()->btnAendern);
        Type("77,25");
        Press(form->ui()->btnspeichern);
        EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 77.25}}));
        EXPECT_EQ(Spalte("1.2.4"), "77,25 €");
    }
}

// Amounts an older program stored as text, as German planners write them, count in the tree, in
// "Gesamtsumme" and in the project workbook of the real report server as the page shows them.
// A text that no reading makes an amount counts in no sum: the tree shows "kein Betrag" and the
// sums above it in red, a note names the row, and the workbook is refused with the same words
// until the planner enters the amount.
TEST_F(ProjektStrukturTest, AmountsStoredAsTextCountAsPlannersWriteThem) {
    const auto speichern = [&](int id, const char* text) {
        ASSERT_EQ(dat->SQX1->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag='" +
                                     std::string(text) + "' WHERE PSR_ID=" + std::to_string(id)),
                  "");
    };
    speichern(5, "8.500,00");       // 1.1.1.1.1, 8.500 in the demo
    speichern(16, "1.042.000,00");  // 1.2.4, 385.000 in the demo
    speichern(17, "12,50");         // 2.4.7.2.8, 54.000 in the demo
    Reopen();
    auto* ui = form->ui();
    EXPECT_EQ(Spalte("1.1.1.1.1"), "8.500,00 €");
    EXPECT_EQ(Spalte("1.1.1.1"), "50.500,00 €");
    EXPECT_EQ(Spalte("1.2.4"), "1.042.000,00 €");
    EXPECT_EQ(Spalte("1"), "1.710.400,00 €");
    EXPECT_EQ(Spalte("2.4.7.2.8"), "12,50 €");
    EXPECT_EQ(Spalte("2"), "12,50 €");
    EXPECT_EQ(Summe(), "1.710.412,50 €");
    EXPECT_FALSE(ui->LabelKeinBetrag->isVisible());
    Click("1.2.4");
    EXPECT_EQ(Betrag(), "1.042.000,00 €");
    Mappe mappe = ProjektMappe();
    EXPECT_EQ(mappe.betrag["1.1.1.1.1"], "8500.00");
    EXPECT_EQ(mappe.betrag["1.2.4"], "1042000.00");
    EXPECT_EQ(mappe.betrag["2.4.7.2.8"], "12.50");
    EXPECT_EQ(mappe.summe, 171041250);

    speichern(5, "abc");
    Reopen();
    ui = form->ui();
    EXPECT_EQ(Spalte("1.1.1.1.1"), "kein Betrag");
    const QModelIndex oben = form->ViewIndexOfCode("1.1.1.1").siblingAtColumn(1);
    EXPECT_EQ(oben.data().toString().toStdString(), "42.000,00 €");
    EXPECT_EQ(oben.data(Qt::ForegroundRole).value<QColor>(), vq::NullableCurrencyEdit::kUngueltig);
    EXPECT_EQ(oben.data(Qt::ToolTipRole).toString().toStdString(),
              "Eine Zeile hier hält keinen Betrag und zählt in dieser Summe nicht");
    EXPECT_EQ(Spalte("1"), "1.701.900,00 €");
    EXPECT_EQ(Summe(), "1.701.912,50 €");
    const std::string hinweis =
        "In der Zeile 1.1.1.1.1 der Kostenplanung steht „abc“, und das ist kein Betrag.";
    EXPECT_TRUE(ui->LabelKeinBetrag->isVisible());
    EXPECT_EQ(ui->LabelKeinBetrag->text().toStdString(),
              hinweis +
                  " Sie zählt in keiner Summe, auch nicht in der Gesamtsumme; bitte mit "
                  "\"Ändern\" einen Betrag eingeben.");
    Click("1.1.1.1.1");
    EXPECT_EQ(Betrag(), "");
    Picture(*form, "W260Client-projektstruktur-kein-betrag.png");

    dat->UserLogin1->SetRepServer(f.ReportServer());
    clienttest::ServerResponses responses;
    Press(ui->btnAusgabeXls);
    responses.Stop();
    const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
    EXPECT_EQ(answer.Rc_Code(), 1);
    EXPECT_EQ(answer.Rc_Text().rfind(hinweis, 0), 0u) << answer.Rc_Text();
    EXPECT_EQ(responses.seen, std::vector<bool>{true});

    // The planner enters the amount: it is stored over the text as it stands, and the note goes.
    Press(ui->btnAendern);
    Type("8.500");
    Press(ui->btnspeichern);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_EQ(Rows("1.1.1.1.1"), (std::vector<Zeile>{{5, "1.1.1.1.1", 8500}}));
    EXPECT_EQ(Spalte("1.1.1.1.1"), "8.500,00 €");
    EXPECT_EQ(Spalte("1.1.1.1"), "50.500,00 €");
    EXPECT_FALSE(
        form->ViewIndexOfCode("1.1.1.1").siblingAtColumn(1).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(Summe(), "1.710.412,50 €");
    EXPECT_FALSE(ui->LabelKeinBetrag->isVisible());
    mappe = ProjektMappe();
    EXPECT_EQ(mappe.summe, 171041250);
}

TEST_F(ProjektStrukturTest, DuplicateRowsAreChangedAndRemovedOneByOne) {
    // Two rows of one element (as older versions could leave them).
    ASSERT_EQ(dat->SQX1->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                                 "VALUES (40,'1.2.4',1)"),
              "");
    Reopen();
    auto* ui = form->ui();
    EXPECT_EQ(Spalte("1.2.4"), "385.001,00 €");
    Click("1.2.4");
    const int first = Tree()->GetNodeInfo("1.2.4")->PSR_ID();
    ASSERT_TRUE(first == 16 || first == 40);
    const int other = first == 16 ? 40 : 16;
    Press(ui->btnAendern);
    Type("7");
    Press(ui->btnspeichern);
    std::vector<Zeile> both = Rows("1.2.4");
    ASSERT_EQ(both.size(), 2u);
    const Zeile& changed = both[0].id == first ? both[0] : both[1];
    const Zeile& kept = both[0].id == first ? both[1] : both[0];
    EXPECT_EQ(changed.betrag, 7);
    EXPECT_EQ(kept.betrag, other == 16 ? 385000 : 1);

    // Removing takes one row; the element stays in the project with the other one.
    Press(ui->btnAktivieren);
    ASSERT_EQ(Rows("1.2.4"), std::vector<Zeile>{kept});
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|PSR_ProjektStruktur|" + std::to_string(first) +
                                              "|1.2.4|"});
    EXPECT_EQ(Icon("1.2.4"), vq::kPsrIconImProjekt);
    EXPECT_EQ(Tree()->GetNodeInfo("1.2.4")->PSR_ID(), other);
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
}

// Rows of older data that no element of the catalogue stands for: a plant element without
// rule, a plant area without rule with rows below it, a row without code, leading zeros of a
// missing rule. Their amounts are in "Gesamtsumme" and in no element's sum.
class OhneElementTest : public ProjektStrukturTest {
protected:
    void SetUp() override {
        ProjektStrukturTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(
            dat->SQX1->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) VALUES "
                               "(60,'1.1.1.1.99',1234.56),(61,'1.9',100),(62,'1.9.1',20.01),"
                               "(63,'1.9.1.1.1',0.99),(64,NULL,7.5),(65,'02.9',300)"),
            "");
        Reopen();
    }
    // The rows under the heading as the tree shows them, each with its amount.
    std::vector<std::string> Abschnitt() const {
        std::vector<std::string> rows;
        for (int i = 0;; ++i) {
            const QModelIndex index = form->ViewIndexOhneElement(i);
            if (!index.isValid()) return rows;
            rows.push_back(index.data().toString().toStdString() + " | " +
                           index.siblingAtColumn(1).data().toString().toStdString());
        }
    }
    void ClickOhneElement(int i) {
        const QModelIndex index = form->ViewIndexOhneElement(i);
        ASSERT_TRUE(index.isValid()) << i;
        View()->expand(index.parent());
        View()->scrollTo(index);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                          View()->visualRect(index).center());
        ASSERT_EQ(form->AktOhneElement(), form->Summen().OhneElement().data() + i);
    }
    // The cents of an amount as the page shows it ("1.234,56 €").
    static vq::Money::Cents Cent(std::string text) {
        std::string plain;
        for (char c : text.substr(0, text.find(" €")))
            if (c != '.') plain += c == ',' ? '.' : c;
        vq::Money m;
        EXPECT_TRUE(vq::Money::Parse(plain, m)) << text;
        return m.CentsValue();
    }
    // The sums beside the rows of level 1, the heading of the rows without element among them.
    vq::Money::Cents SummeOben() const {
        vq::Money::Cents sum = 0;
        const QAbstractItemModel* m = View()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const std::string text = m->index(r, 1).data().toString().toStdString();
            if (!text.empty()) sum += Cent(text);
        }
        return sum;
    }
    // The page's rows of level 1 as "code|sum", the heading last.
    std::vector<std::string> SeiteOben() const {
        std::vector<std::string> seite;
        const QAbstractItemModel* m = View()->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            const std::string code =
                m->index(row, 0).data(vq::TW260TreeModel::CodeRole).toString().toStdString();
            const vq::Money::Cents cent = Cent(m->index(row, 1).data().toString().toStdString());
            seite.push_back(code + "|" + vq::Money::FromCents(cent).Text());
        }
        return seite;
    }
    vq::Money::Cents DatenbankSumme() {
        vq::TSQX* sqx = dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen("SELECT SUM(PSR_Betrag) AS s FROM PSR_ProjektStruktur"), "");
        const double sum = sqx->gR("s");
        sqx->QueryClose();
        return vq::Money::FromDouble(sum).CentsValue();
    }
};

TEST_F(OhneElementTest, AreSeenChangedAndRemovedUnderTheirHeading) {
    auto* ui = form->ui();
    // After the elements of level 1, with their sum; each with its code as stored and why.
    const QModelIndex kopf = form->ViewIndexOhneElement(-1);
    ASSERT_TRUE(kopf.isValid());
    EXPECT_TRUE(View()->isExpanded(kopf));
    EXPECT_EQ(kopf.row(), View()->model()->rowCount() - 1);
    EXPECT_EQ(kopf.data().toString().toStdString(), "Nicht im Katalog");
    EXPECT_EQ(kopf.siblingAtColumn(1).data().toString().toStdString(), "1.663,06 €");
    EXPECT_EQ(Abschnitt(),
              (std::vector<std::string>{"(leer) : kein Code | 7,50 €",
                                        "02.9 : keine Regel im Katalog | 300,00 €",
                                        "1.1.1.1.99 : keine Regel im Katalog | 1.234,56 €",
                                        "1.9 : keine Regel im Katalog | 100,00 €",
                                        "1.9.1 : keine Regel 1.9 im Katalog | 20,01 €",
                                        "1.9.1.1.1 : keine Regel 1.9 im Katalog | 0,99 €"}));
    EXPECT_NE(kopf.data(Qt::AccessibleDescriptionRole).toString().toStdString().find("Gesamtsumme"),
              std::string::npos);
    // The elements' sums are over the rows they show; every row is in "Gesamtsumme".
    EXPECT_EQ(Spalte("1.1.1.1"), "50.500,00 €");
    EXPECT_EQ(Spalte("1"), "1.053.400,00 €");
    EXPECT_EQ(Summe(), "1.109.063,06 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));
    EXPECT_EQ(DatenbankSumme(), Cent(Summe()));

    // Seen: its code and amount; it can be changed and removed, not added.
    ClickOhneElement(2);
    EXPECT_EQ(ui->LabelCode->text().toStdString(), "1.1.1.1.99 : keine Regel im Katalog");
    EXPECT_EQ(ui->vqm_EDT_MSE_Code1->VqmText().toStdString(), "1.1.1.1.99");
    EXPECT_EQ(ui->vqm_EDT_Posten5->VqmText().toStdString(), "99");
    EXPECT_EQ(Betrag(), "1.234,56 €");
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Löschen");
    EXPECT_TRUE(ui->btnAktivieren->isEnabled());
    Picture(*form, "W260Client-projektstruktur-nicht-im-katalog.png");

    // Changed: the row as stored, the heading's sum and "Gesamtsumme" follow; no log row.
    Press(ui->btnAendern);
    Type("1.000,01");
    Press(ui->btnspeichern);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.1.1.1.99"), (std::vector<Zeile>{{60, "1.1.1.1.99", 1000.01}}));
    EXPECT_EQ(form->ViewIndexOhneElement(-1).siblingAtColumn(1).data().toString().toStdString(),
              "1.428,51 €");
    EXPECT_EQ(form->ViewIndexOhneElement(2).siblingAtColumn(1).data().toString().toStdString(),
              "1.000,01 €");
    EXPECT_EQ(Betrag(), "1.000,01 €");
    EXPECT_EQ(Summe(), "1.108.828,51 €");
    EXPECT_EQ(Spalte("1.1.1.1"), "50.500,00 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));
    EXPECT_EQ(DatenbankSumme(), Cent(Summe()));
    EXPECT_TRUE(Log().empty());

    // Removed: the row without code goes by its key, the next row takes its place.
    ClickOhneElement(0);
    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0],
              "Q|Warnung|Soll die angewählte Zeile aus der Kostenplanung entfernt werden?");
    EXPECT_EQ(Count("PSR_ProjektStruktur WHERE PSR_ID=64"), 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|PSR_ProjektStruktur|64||"});
    EXPECT_EQ(Abschnitt().size(), 5u);
    ASSERT_NE(form->AktOhneElement(), nullptr);
    EXPECT_EQ(form->AktOhneElement()->oZeile.Code(), "02.9");
    EXPECT_EQ(Summe(), "1.108.821,01 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));

    // The short form keeps them, and the selected one: they are in the project.
    Press(ui->btnKurzform);
    EXPECT_EQ(Abschnitt().size(), 5u);
    ASSERT_NE(form->AktOhneElement(), nullptr);
    EXPECT_EQ(form->AktOhneElement()->oZeile.Code(), "02.9");
    Press(ui->btnKurzform);

    // A double click removes as the button does; once the last row is gone, so is the heading.
    while (form->ViewIndexOhneElement(0).isValid()) {
        ClickOhneElement(0);
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {},
                           View()->visualRect(form->ViewIndexOhneElement(0)).center());
    }
    EXPECT_FALSE(form->ViewIndexOhneElement(-1).isValid());
    EXPECT_EQ(Count("PSR_ProjektStruktur WHERE PSR_ID>=60"), 0);
    EXPECT_EQ(Summe(), "1.107.400,00 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));
    EXPECT_EQ(DatenbankSumme(), Cent(Summe()));
    EXPECT_NE(form->AktNode(), nullptr);
}

// Another planner's change of such a row: the box says so, the page shows the database, and the
// amount typed here waits in the row's edit to be saved over it on purpose; a row another
// planner removed is gone from the page.
TEST_F(OhneElementTest, AnotherUsersChangeIsReported) {
    auto* ui = form->ui();
    const auto other = [&](const std::string& sql) {
        f.Run([&](vq::TSQX& sqx) { ASSERT_EQ(sqx.Execute(sql), "") << sql; });
    };
    ClickOhneElement(3);
    Press(ui->btnAendern);
    other("UPDATE PSR_ProjektStruktur SET PSR_Betrag=120 WHERE PSR_ID=61");
    Type("5");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Der Betrag des Elementes 1.9 wurde geändert"), std::string::npos)
        << boxes.lines[0];
    EXPECT_EQ(Rows("1.9"), (std::vector<Zeile>{{61, "1.9", 120}}));
    ASSERT_NE(form->AktOhneElement(), nullptr);
    EXPECT_EQ(form->AktOhneElement()->oZeile.ID(), 61);
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Betrag(), "5,00 €");
    Press(ui->btnspeichern);
    EXPECT_EQ(Rows("1.9"), (std::vector<Zeile>{{61, "1.9", 5}}));
    EXPECT_EQ(Summe(), "1.108.968,06 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));

    other("DELETE FROM PSR_ProjektStruktur WHERE PSR_ID=63");
    ClickOhneElement(5);
    Press(ui->btnAktivieren);
    ASSERT_EQ(boxes.lines.size(), 3u);
    EXPECT_NE(boxes.lines[2].find("Das Element 1.9.1.1.1 wurde aus der Kostenplanung entfernt."),
              std::string::npos)
        << boxes.lines[2];
    EXPECT_EQ(Abschnitt().size(), 5u);
    EXPECT_EQ(Summe(), "1.108.967,07 €");
    EXPECT_EQ(SummeOben(), Cent(Summe()));
    EXPECT_EQ(DatenbankSumme(), Cent(Summe()));
}

// The project workbook of the real report server lists the same rows as the page: the sums of
// level 1 and the heading of the rows without element, to the cent, each such row with its code
// as stored; its rows of level 1 add up to "Gesamtsumme" and to the database's sum.
TEST_F(OhneElementTest, AreInTheProjectWorkbookAsOnThePage) {
    const Mappe mappe = ProjektMappe();
    EXPECT_EQ(mappe.oben, SeiteOben());
    EXPECT_EQ(mappe.oben, (std::vector<std::string>{"1|1053400.00", "2|54000.00", "|1663.06"}));
    EXPECT_EQ(mappe.ohne,
              (std::vector<std::string>{"|7.50|kein Code", "02.9|300.00|keine Regel im Katalog",
                                        "1.1.1.1.99|1234.56|keine Regel im Katalog",
                                        "1.9|100.00|keine Regel im Katalog",
                                        "1.9.1|20.01|keine Regel 1.9 im Katalog",
                                        "1.9.1.1.1|0.99|keine Regel 1.9 im Katalog"}));
    EXPECT_EQ(mappe.summe, Cent(Summe()));
    EXPECT_EQ(mappe.summe, DatenbankSumme());
    EXPECT_TRUE(boxes.lines.empty());
}

// The demo catalogue with rules of code 0 on every level (older_codes.h).
class CodeNullTest : public OhneElementTest {
protected:
    void SetUp() override {
        ProjektStrukturTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(dat->SQX1->Connection()->executeScript(testsupport::kCodeNull), "");
        Reopen();
    }
    static std::string Eltern(const std::string& code) {
        const std::size_t punkt = code.rfind('.');
        return punkt == std::string::npos ? std::string() : code.substr(0, punkt);
    }
};

// The project rows of older data (older_codes.h), 101,00 € and on, one each: a row whose code
// names an element is that element's, on the page and in the workbook of the real report
// server; any other is listed under "Nicht im Katalog", and the element that its first five
// parts would be taken for is free and added without a word.
TEST_F(CodeNullTest, OlderCodesAreTheirElementsRowsOrInNoOnesWay) {
    int id = 70;
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        ASSERT_EQ(dat->SQX1->Execute("INSERT INTO PSR_ProjektStruktur (PSR_ID,PSR_SEN,PSR_Betrag) "
                                     "VALUES (" +
                                     std::to_string(id) + "," + dat->SQX1->vS(a.gespeichert) + "," +
                                     std::to_string(id + 31) + ")"),
                  "");
        ++id;
    }
    Reopen();
    const Mappe mappe = ProjektMappe();
    std::vector<std::string> ohne, ohneMappe;
    id = 70;
    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        SCOPED_TRACE(a.art);
        const std::string betrag = std::to_string(id + 31);
        ++id;
        if (*a.element) {
            EXPECT_EQ(Icon(a.element), vq::kPsrIconImProjekt);
            EXPECT_EQ(Spalte(a.element), betrag + ",00 €");
            EXPECT_EQ(mappe.betrag.count(a.element) ? mappe.betrag.at(a.element) : "",
                      betrag + ".00");
            if (const std::string eltern = Eltern(a.element); !eltern.empty()) {
                EXPECT_EQ(Icon(eltern), vq::kPsrIconDarunter);
            }
        } else {
            ohne.push_back(std::string(a.gespeichert) + " : kein gültiger Code | " + betrag +
                           ",00 €");
            ohneMappe.push_back(std::string(a.gespeichert) + "|" + betrag +
                                ".00|kein gültiger Code");
        }
    }
    std::vector<std::string> abschnitt = Abschnitt();
    std::sort(ohne.begin(), ohne.end());
    std::sort(abschnitt.begin(), abschnitt.end());
    EXPECT_EQ(abschnitt, ohne);
    std::vector<std::string> ohneInDerMappe = mappe.ohne;
    std::sort(ohneMappe.begin(), ohneMappe.end());
    std::sort(ohneInDerMappe.begin(), ohneInDerMappe.end());
    EXPECT_EQ(ohneInDerMappe, ohneMappe);
    EXPECT_EQ(mappe.oben, SeiteOben());
    EXPECT_EQ(SummeOben(), Cent(Summe()));
    EXPECT_EQ(DatenbankSumme(), Cent(Summe()));
    EXPECT_EQ(mappe.summe, Cent(Summe()));

    // Selected, a row that names no element shows its code as stored and no parts.
    auto* ui = form->ui();
    const std::vector<std::string> gelistet = Abschnitt();
    const auto plus = std::find_if(gelistet.begin(), gelistet.end(), [](const std::string& z) {
        return z.rfind("1.1.1.3.+11 : ", 0) == 0;
    });
    ASSERT_NE(plus, gelistet.end());
    ClickOhneElement(static_cast<int>(plus - gelistet.begin()));
    EXPECT_EQ(ui->LabelCode->text().toStdString(), "1.1.1.3.+11 : kein gültiger Code");
    EXPECT_EQ(ui->vqm_EDT_MSE_Code1->VqmText().toStdString(), "1.1.1.3.+11");
    for (vq::Tvqm_EDT_* feld : {ui->vqm_EDT_Posten1, ui->vqm_EDT_Posten5, ui->vqm_EDT_Text5})
        EXPECT_EQ(feld->VqmText().toStdString(), "");
    Picture(*form, "W260Client-projektstruktur-alte-codes.png");

    for (const testsupport::AlterCode& a : testsupport::kAlteCodes) {
        if (!*a.frei) continue;
        SCOPED_TRACE(a.art);
        EXPECT_EQ(Icon(a.frei), vq::kPsrIconFrei);
        Click(a.frei);
        Press(ui->btnAktivieren);
        Type("5");
        Press(ui->btnspeichern);
        EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        boxes.lines.clear();
        EXPECT_EQ(Rows(a.frei).size(), 1u);
        EXPECT_EQ(Icon(a.frei), vq::kPsrIconImProjekt);
    }
}

// Rules of code 0 stand below their parents on the page too: selected, each names its parts
// level by level with the texts of its level; added to the project (its child, or itself on
// level 5), it and every element above it take the pictures and sums of the row, as in the
// workbook of the real report server.
TEST_F(CodeNullTest, RulesOfCode0AreElementsBelowTheirParents) {
    auto* ui = form->ui();
    vq::Tvqm_EDT_* posten[] = {ui->vqm_EDT_Posten1, ui->vqm_EDT_Posten2, ui->vqm_EDT_Posten3,
                               ui->vqm_EDT_Posten4, ui->vqm_EDT_Posten5};
    vq::Tvqm_EDT_* texte[] = {ui->vqm_EDT_Text1, ui->vqm_EDT_Text2, ui->vqm_EDT_Text3,
                              ui->vqm_EDT_Text4, ui->vqm_EDT_Text5};
    for (const testsupport::CodeNullRegel& r : testsupport::kCodeNullRegeln) {
        SCOPED_TRACE(r.code);
        const int betrag = r.ebene;
        const QModelIndex index = form->ViewIndexOfCode(r.code);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(index.parent(), *r.parent ? form->ViewIndexOfCode(r.parent) : QModelIndex());
        Click(r.code);
        EXPECT_EQ(ui->LabelCode->text().toStdString(), r.code);
        EXPECT_EQ(posten[r.ebene - 1]->VqmText().toStdString(), "0");
        EXPECT_EQ(texte[r.ebene - 1]->VqmText().toStdString(), r.text);

        const std::string element = *r.kind ? r.kind : r.code;
        Click(element);
        Press(ui->btnAktivieren);
        Type(std::to_string(betrag).c_str());
        Press(ui->btnspeichern);
        EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        EXPECT_EQ(Rows(element).size(), 1u);
        EXPECT_EQ(Icon(element), vq::kPsrIconImProjekt);
        EXPECT_EQ(Spalte(element), std::to_string(betrag) + ",00 €");
        for (std::string oben = Eltern(element); !oben.empty(); oben = Eltern(oben))
            EXPECT_EQ(Icon(oben), vq::kPsrIconGeaendert) << oben;
        EXPECT_EQ(SummeOben(), Cent(Summe()));
    }
    Picture(*form, "W260Client-projektstruktur-code-0.png");
    const Mappe mappe = ProjektMappe();
    EXPECT_EQ(mappe.oben, SeiteOben());
    // Each rule of code 0 sums the row of its level only (the amount is the level); 1 those of
    // the levels 2 to 5.
    for (const testsupport::CodeNullRegel& r : testsupport::kCodeNullRegeln) {
        SCOPED_TRACE(r.code);
        const std::string summe = std::to_string(r.ebene) + ".00";
        EXPECT_EQ(vq::Money::FromCents(Cent(Spalte(r.code))).Text(), summe);
        EXPECT_EQ(mappe.betrag.count(r.code) ? mappe.betrag.at(r.code) : "", summe);
    }
    EXPECT_EQ(Spalte("1"), "1.053.414,00 €");
    EXPECT_EQ(mappe.betrag.at("1"), "1053414.00");
    EXPECT_TRUE(boxes.lines.empty());
}

TEST_F(ProjektStrukturTest, ShortFormAndTreeStateAcrossReopening) {
    auto* ui = form->ui();
    QAbstractItemModel* m = View()->model();
    Click("2.5");
    Press(ui->btnKurzform);
    EXPECT_EQ(ui->btnKurzform->text().toStdString(), ">> Langform");
    EXPECT_TRUE(form->KurzForm());
    // The focused element is hidden; the element above it stands in.
    EXPECT_EQ(form->AktNode()->Code(), "2");
    // Only elements in the project and those above them.
    EXPECT_FALSE(form->ViewIndexOfCode("2.5").isValid());
    EXPECT_TRUE(form->ViewIndexOfCode("2.4").isValid());
    EXPECT_FALSE(form->ViewIndexOfCode("1.3").isValid());
    const QModelIndex two = form->ViewIndexOfCode("2");
    ASSERT_EQ(m->rowCount(two), 1);
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            const std::string code = i.data(vq::TW260TreeModel::CodeRole).toString().toStdString();
            EXPECT_NE(Icon(code), vq::kPsrIconFrei) << code;
            walk(i);
        }
    };
    walk({});
    Press(ui->btnKurzform);
    EXPECT_EQ(ui->btnKurzform->text().toStdString(), "<< Kurzform");
    EXPECT_TRUE(form->ViewIndexOfCode("2.5").isValid());
    EXPECT_EQ(form->AktNode()->Code(), "2.5");

    // "++" opens every element, "--" closes them; the marked and opened elements come back.
    Press(ui->Button5);
    EXPECT_TRUE(View()->isExpanded(form->ViewIndexOfCode("1.2.3.4")));
    Press(ui->Button6);
    EXPECT_FALSE(View()->isExpanded(form->ViewIndexOfCode("1")));
    Click("1.2.4");  // opens 1 and 1.2
    Reopen();
    EXPECT_EQ(form->AktNode()->Code(), "1.2.4");
    EXPECT_TRUE(View()->isExpanded(form->ViewIndexOfCode("1.2")));
    EXPECT_TRUE(View()->isExpanded(form->ViewIndexOfCode("1")));
    EXPECT_FALSE(View()->isExpanded(form->ViewIndexOfCode("2")));
    EXPECT_EQ(f.Inp("test_client_forms", "PROJEKTSTRUKTUR", "LetzterID"), "0");
    EXPECT_NE(f.Inp("test_client_forms", "PROJEKTSTRUKTUR", "Breite1"), "<fehlt>");
    // The tree-state file: the marked element, then children before their parents.
    std::ifstream in(Tree()->TreeStateFile(), std::ios::binary);
    std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(state, "1.2.4\r\n1.2\r\n1\r\n");
}

TEST_F(ProjektStrukturTest, ProjectWorkbookFromTheReportServerShowsAmountsAndSums) {
    dat->UserLogin1->SetRepServer(f.ReportServer());
    clienttest::ServerResponses responses;
    auto* ui = form->ui();
    // A new element and a changed amount, then the workbook.
    Click("2.5");
    Press(ui->btnAktivieren);
    Type("1234,56");
    Press(ui->btnspeichern);
    Click("1.2.4");
    Press(ui->btnAendern);
    Type("400000");
    Press(ui->btnspeichern);
    Press(ui->btnAusgabeXls);
    responses.Stop();
    ASSERT_EQ(responses.seen, std::vector<bool>{false});
    const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
    ASSERT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
    const std::string book = answer.Rc_FileName();
    ASSERT_TRUE(std::filesystem::exists(book)) << book;

    // Code, level and the amount column "WERT" of every row, read by an independent reader.
    const std::string script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(5, ws.max_row + 1):
    code, level, wert = ws[f'A{r}'].value, ws[f'B{r}'].value, ws[f'M{r}'].value
    if code is not None:
        print(f'{code}|{level}|' + ('%.2f' % (wert or 0)).rstrip('0').rstrip('.'))
)";
    auto r = testsupport::runProgram("/usr/bin/python3", {"-c", script, book});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::map<std::string, std::string> rows;
    std::istringstream in(r.stdoutText);
    for (std::string line; std::getline(in, line);)
        rows[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    EXPECT_EQ(rows["2.5"], "2|1234.56");
    EXPECT_EQ(rows["2"], "1|55234.56");
    EXPECT_EQ(rows["1.2.4"], "3|400000");
    EXPECT_EQ(rows["1.2"], "2|903400");
    EXPECT_EQ(rows["1"], "1|1068400");
    EXPECT_EQ(rows.count("1.3"), 0u);  // not in the project
    // The amounts the form shows are the workbook's.
    EXPECT_EQ(Spalte("1"), "1.068.400,00 €");
    EXPECT_EQ(Spalte("2"), "55.234,56 €");
    EXPECT_TRUE(boxes.lines.empty());
}

// Amounts that a stored amount and the reports cannot hold exactly, and texts that are no
// amount, are refused with their reason when saved: nothing is written, the typed text stays
// for correcting (in red), and the amount before stays in the project.
TEST_F(ProjektStrukturTest, AmountsThatCannotBeStoredAreRefusedWithTheReason) {
    auto* ui = form->ui();
    const std::string riesig = "1" + std::string(308, '0');
    struct Case {
        std::string typed;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {riesig, "hat mehr als 15 Stellen"},
        {"1234567890123456", "hat mehr als 15 Stellen"},
        {"12,345", "hat mehr als 2 Nachkommastellen"},
        {"abc", "ist kein Betrag"},
        {"1,5E300", "ist kein Betrag"},
        {"1,234.56", "ist kein Betrag"},
    };
    for (const bool neu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.substr(0, 20) + (neu ? " neu" : " ändern"));
            boxes.lines.clear();
            Click(neu ? "2.5" : "1.2.4");
            Press(neu ? ui->btnAktivieren : ui->btnAendern);
            Type(c.typed.c_str());
            // Leaving the field keeps the text, in red; Return (or "&Speichern") refuses it.
            ui->btnRueck->setFocus();
            EXPECT_EQ(Betrag(), c.typed);
            EXPECT_EQ(ui->vqm_EDC_1->Editor()->palette().color(QPalette::Text),
                      vq::NullableCurrencyEdit::kUngueltig);
            if (c.typed == "abc" && !neu) Picture(*form, "W260Client-betrag-abgelehnt.png");
            ui->vqm_EDC_1->Editor()->setFocus();
            QTest::keyClick(ui->vqm_EDC_1->Editor(), Qt::Key_Return);
            ASSERT_EQ(boxes.lines.size(), 1u);
            EXPECT_EQ(boxes.lines[0].rfind("W|Warnung|", 0), 0u) << boxes.lines[0];
            EXPECT_NE(boxes.lines[0].find(c.reason), std::string::npos) << boxes.lines[0];
            EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
            EXPECT_EQ(Betrag(), c.typed);
            EXPECT_TRUE(ui->vqm_EDC_1->Editor()->hasFocus());
            Press(ui->btnRueck);
            Press(ui->btnCxExit4);
        }
    }
    EXPECT_TRUE(Rows("2.5").empty());
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 385000}}));
    EXPECT_EQ(Summe(), "1.107.400,00 €");
    EXPECT_TRUE(Log().empty());
    // The largest amount the column holds exactly is taken.
    Click("1.2.4");
    Press(ui->btnAendern);
    Type("9.999.999.999.999,99");
    Press(ui->btnspeichern);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 9999999999999.99}}));
    EXPECT_EQ(Spalte("1.2.4"), "9.999.999.999.999,99 €");
}

// Whether a line edit shows its text whole: its cursor goes from the end of the text to its
// start without the text scrolling, so the way is the text's width. (A line edit scrolls its
// text when it paints.)
bool GanzJetzt(QLineEdit* e) {
    const auto cursor = [e] {
        e->repaint();
        return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    e->end(false);
    const int ende = cursor();
    e->home(false);
    const int anfang = cursor();
    return ende - anfang >= e->fontMetrics().horizontalAdvance(e->text()) - 1;
}
// The same once the layouts have followed a new text (they do so in the event loop).
bool Ganz(QLineEdit* e) {
    return QTest::qWaitFor([e] { return GanzJetzt(e); });
}

// The largest amounts the client accepts (15 digits), and sums of them beyond what a double
// holds to the cent: the tree's amount column, "Betrag" and the sum show them to the cent and
// whole, in the form as it opens.
TEST_F(ProjektStrukturTest, LargestAmountsAreShownWholeAndToTheCent) {
    vq::TSQX* sqx = dat->SQX1;
    ASSERT_EQ(sqx->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=999999999999999"), "");
    ASSERT_EQ(sqx->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=-999999999999999 "
                           "WHERE PSR_SEN='1.2.4'"),
              "");
    ASSERT_EQ(sqx->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=0.01 "
                           "WHERE PSR_SEN='2.4.7.2.8'"),
              "");
    Reopen();
    Click("1.2.4");
    Show("1.2.3.4.15");
    EXPECT_EQ(Betrag(), "-999.999.999.999.999,00 €");
    // 7 times the largest amount and 1 cent: a double would have no cent here.
    EXPECT_EQ(Summe(), "6.999.999.999.999.993,01 €");
    EXPECT_EQ(Spalte("1"), "6.999.999.999.999.993,00 €");
    EXPECT_EQ(Spalte("2"), "0,01 €");
    EXPECT_EQ(Spalte("1.2.4"), "-999.999.999.999.999,00 €");

    auto* ui = form->ui();
    EXPECT_TRUE(Ganz(ui->vqm_EDC_1->Editor()));
    EXPECT_TRUE(Ganz(ui->vqm_EDC_7->Editor()));
    Picture(*form, "W260Client-projektstruktur-betraege.png");
    // The amount column is as wide as each of its texts asks (the delegate's size for it).
    QStyleOptionViewItem option;
    option.initFrom(View());
    for (const char* code : {"1", "1.2", "1.2.4", "2", "1.2.3.4.15"}) {
        const QModelIndex cell = Show(code).siblingAtColumn(1);
        EXPECT_GE(View()->columnWidth(1),
                  View()->itemDelegateForIndex(cell)->sizeHint(option, cell).width())
            << code;
    }

    // Typed, the widest amount stays whole too.
    Press(ui->btnAendern);
    Type("-999.999.999.999.999,99");
    EXPECT_NE(ui->vqm_EDC_1->Editor()->InputError().toStdString().find("mehr als 15 Stellen"),
              std::string::npos);
    Type("-999999999999998");
    ui->vqm_EDC_1->Editor()->clearFocus();  // leaving the field shows the amount in full
    EXPECT_EQ(Betrag(), "-999.999.999.999.998,00 €");
    EXPECT_TRUE(Ganz(ui->vqm_EDC_1->Editor()));
    Press(ui->btnRueck);
    Press(ui->btnCxExit4);

    // An amount typed as the field shows it is taken and stored as it reads.
    for (const auto& [gezeigt, gespeichert] :
         {std::pair{"999.999.999.999.999,00 €", 999999999999999.0},
          std::pair{"-999.999.999.999.999,00", -999999999999999.0},
          std::pair{"10.000.000.000.000,50 €", 10000000000000.5}}) {
        SCOPED_TRACE(gezeigt);
        Click("1.2.4");
        Press(ui->btnAendern);
        Type(gezeigt);
        Press(ui->btnspeichern);
        EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
        EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
        EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", gespeichert}}));
    }
    EXPECT_EQ(Betrag(), "10.000.000.000.000,50 €");
}

// The keyboard: the accelerators of the buttons, Return saves.
TEST_F(ProjektStrukturTest, AcceleratorsWork) {
    auto* ui = form->ui();
    Click("1.2.4");
    Accelerator(Qt::Key_E, ui->btnAendern);  // "Änd&ern"
    ASSERT_TRUE(form->VQM_1()->VqmIsEditing());
    Type("12");
    Accelerator(Qt::Key_S, ui->btnspeichern);  // "&Speichern"
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 12}}));
    Click("2.5");
    Accelerator(Qt::Key_N, ui->btnAktivieren);  // "&Neu"
    EXPECT_TRUE(form->NeuesElement());
    Type("3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Rows("2.5"), (std::vector<Zeile>{{18, "2.5", 3}}));
    Accelerator(Qt::Key_L, ui->btnAktivieren);  // "&Löschen"
    EXPECT_TRUE(Rows("2.5").empty());
    EXPECT_EQ(ui->btnAktivieren->text().toStdString(), "&Neu");
}

// The database file stops taking writes while the client runs (here: made immutable, as a file
// system mounted read-only would do; a chmod leaves the open file writable). A change is refused
// with that reason, named as such, not as some error of the database.
TEST_F(ProjektStrukturTest, AFileThatStopsTakingWritesIsNamedAsSuch) {
    const auto chattr = [&](const char* flag) {
        return testsupport::runProgram("/usr/bin/chattr", {flag, f.db});
    };
    const testsupport::ProgramResult immutable = chattr("+i");
    if (immutable.exitCode != 0)
        GTEST_SKIP() << "chattr +i is not possible here: " << immutable.stderrText;
    struct Danach {
        std::function<void()> f;
        ~Danach() { f(); }
    } danach{[&] { chattr("-i"); }};
    auto* ui = form->ui();
    Click("1.2.4");
    Press(ui->btnAendern);
    Type("12");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 1u);
    const std::string& line = boxes.lines[0];
    const vq::TBenutzerMeldung m =
        vq::MeldungFuerBenutzer(line.substr(line.find('|', line.find('|') + 1) + 1));
    EXPECT_EQ(m.sText,
              "Die Datenbankdatei kann nicht mehr geschrieben werden: sie wurde schreibgeschützt, "
              "während das Programm lief. Es wurde nichts gespeichert. Bitte fragen Sie Ihren "
              "System-Administrator.");
    EXPECT_NE(m.sDetails.find("disk I/O error (the database file cannot be written: "),
              std::string::npos)
        << m.sDetails;
    clienttest::BoxPicture(line, form.get(), "W260Client-datei-schreibgeschuetzt.png");
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    chattr("-i");
    EXPECT_EQ(Rows("1.2.4"), (std::vector<Zeile>{{16, "1.2.4", 385000}}));
}

// A statement that fails is shown; the form keeps its state and the edit stays open.
TEST_F(ProjektStrukturTest, AFailingStatementIsShownAndChangesNothing) {
    auto* ui = form->ui();
    Click("2.5");
    Press(ui->btnAktivieren);
    Type("5");
    ASSERT_EQ(dat->SQX1->Execute("ALTER TABLE PSR_ProjektStruktur RENAME TO PSR_Weg"), "");
    Press(ui->btnspeichern);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_EQ(boxes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u) << boxes.lines[0];
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_TRUE(form->NeuesElement());
    EXPECT_EQ(Icon("2.5"), vq::kPsrIconFrei);
    Press(ui->btnRueck);
    Press(ui->btnCxExit4);

    Click("1.2.4");
    Press(ui->btnAktivieren);  // "&Löschen", asked and answered
    ASSERT_EQ(boxes.lines.size(), 3u);
    EXPECT_EQ(boxes.lines[2].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u) << boxes.lines[2];
    EXPECT_EQ(Icon("1.2.4"), vq::kPsrIconImProjekt);
    EXPECT_EQ(Spalte("1.2.4"), "385.000,00 €");
    ASSERT_EQ(dat->SQX1->Execute("ALTER TABLE PSR_Weg RENAME TO PSR_ProjektStruktur"), "");
    EXPECT_TRUE(Log().empty());
}

}  // namespace
