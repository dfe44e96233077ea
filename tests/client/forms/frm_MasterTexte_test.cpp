// The standard-text forms in the test process, on a copy of the demo database, driven through
// their widgets; every change is checked in the database and in the action log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <map>

#include "CxTabModel.h"
#include "TVQM_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_PAB_.h"
#include "client_fixture.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_CxTab.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "frm_Drucken.h"
#include "frm_MasterTexte.h"
#include "frm_StandardTextNeu.h"
#include "notifier.h"
#include "pas_VqTreeMSR.h"
#include "pas_W260_Filter.h"
#include "ui_frm_Drucken.h"
#include "ui_frm_MasterTexte.h"
#include "ui_frm_StandardTextNeu.h"

namespace {

using clienttest::Picture;

// Makes the window the active one, as a click on it would (the offscreen platform activates
// it a little later on its own).
void Aktiviere(QWidget* w) {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
}

// Runs f inside the modal loop of the dialog about to be shown; closes the dialog afterwards
// when f left it open (also after a failed assertion), so that no test hangs.
void ImDialog(QDialog* d, std::function<void()> f) {
    QTimer::singleShot(0, d, [d, f] {
        Aktiviere(d);
        f();
        if (d->isVisible()) d->reject();
    });
}

// A German text of n characters (umlauts count as one).
std::string Text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i % 2 ? "ä" : "x";
    return s;
}

class StandardTexteTest : public clienttest::DemoClientTest<> {
protected:
    void SetUp() override {
        DemoClientTest::SetUp();
        if (HasFatalFailure()) return;
        boxes.answer = true;  // questions are answered with yes unless a test says otherwise
        dat->UserLogin1->SetUserNameCalc(vq::ucFixNameFromHere);
        dat->UserLogin1->SetUserNameForDbFix("MM");
        BaueBaum();
        form = std::make_unique<vq::TfrmMasterTexte>();
        neu = std::make_unique<vq::TfrmStandardTextNeu>(form.get());
        vq::frmMasterTexte = form.get();
        vq::frmStandardTextNeu = neu.get();
    }
    void TearDown() override {
        vq::frmMasterTexte = nullptr;
        vq::frmStandardTextNeu = nullptr;
    }
    // The master-rule tree as the master-structure form builds it.
    void BaueBaum() {
        dat->m_oMasterTree = std::make_unique<vq::TW260>();
        vq::TW260& t = *dat->m_oMasterTree;
        t.m_oW260Filter = dat->m_oW260Filter.get();
        t.PrintDate = vq::Now();
        t.SQX = dat->SQX1;
        t.MaxEbene = 5;
        t.StrukturNr = 1;
        ASSERT_EQ(t.Execute(), "");
    }
    void Sql(const std::string& sql) { ASSERT_EQ(dat->SQX1->Execute(sql), "") << sql; }
    // The columns of the first row of a query, as text.
    std::map<std::string, std::string> Zeile(const std::string& sql,
                                             const std::vector<std::string>& columns) {
        std::map<std::string, std::string> out;
        EXPECT_EQ(dat->SQX1->QueryOpen(sql), "") << sql;
        if (!dat->SQX1->Eof())
            for (const auto& c : columns) out[c] = dat->SQX1->gS(c);
        dat->SQX1->QueryClose();
        return out;
    }
    int Anzahl(const std::string& sql) {
        EXPECT_EQ(dat->SQX1->QueryOpen("SELECT COUNT(*) AS n FROM " + sql), "");
        const int n = dat->SQX1->gI("n");
        dat->SQX1->QueryClose();
        return n;
    }
    // The action log, oldest first: "action|table|record|old|new".
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        EXPECT_EQ(dat->SQX1->QueryOpen("SELECT * FROM SYL_Logging ORDER BY SYL_ID"), "");
        while (!dat->SQX1->Eof()) {
            out.push_back(dat->SQX1->gS("SYL_Aktion") + "|" + dat->SQX1->gS("SYL_Tabelle") + "|" +
                          dat->SQX1->gS("SYL_Record_ID") + "|" + dat->SQX1->gS("SYL_Wert_Alt") +
                          "|" + dat->SQX1->gS("SYL_Wert_Neu"));
            dat->SQX1->Next();
        }
        dat->SQX1->QueryClose();
        return out;
    }
    // Shows the form for the rule with that code without a modal loop.
    void Zeige(const std::string& sCode) {
        form->m_oNodeInfo = dat->m_oMasterTree->GetNodeInfo(sCode);
        ASSERT_NE(form->m_oNodeInfo, nullptr);
        form->show();
        Aktiviere(form.get());
    }
    QTableView* Grid() const { return form->ui()->cxGrid1; }
    std::string Zelle(int row, const char* field) const {
        auto* model = form->CxTabVq1()->DataSource();
        return model->index(row, model->FieldIndex(field)).data().toString().toStdString();
    }
    std::vector<std::string> GridTexte() const {
        std::vector<std::string> out;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            out.push_back(Zelle(r, "Nr") + " " + Zelle(r, "Text"));
        return out;
    }
    std::string Feld(vq::Tvqm_EDT_* c) const { return c->VqmText().toStdString(); }
    void Waehle(int row) {
        Grid()->setFocus();
        Grid()->setCurrentIndex(Grid()->model()->index(row, 1));
    }
    static void Tippe(vq::Tvqm_EDT_* c, const std::string& text) {
        // As typed or pasted: the selection is replaced (key clicks know no umlauts).
        c->Editor()->selectAll();
        c->Editor()->insert(QString::fromStdString(text));
    }
    static void Taste(Qt::Key key) {
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            ADD_FAILURE() << "kein Fokus für Taste " << key;
            return;
        }
        QTest::keyClick(w, key);
    }

    std::unique_ptr<vq::TfrmMasterTexte> form;
    std::unique_ptr<vq::TfrmStandardTextNeu> neu;
};

const char* const kRegelSpalten = "SELECT * FROM MSR_MasterRegeln WHERE MSR_ID=";
const std::vector<std::string> kRegel = {
    "MSR_Nr_Struktur",   "MSR_Ebene",        "MSR_MST_IX",        "MSR_Lfd",    "MSR_Text",
    "MSR_MST_IX_Parent", "MSR_IX_Kostenart", "MSR_IX_Kostenart2", "MSR_MST_ID", "MSR_KrzKorr"};

TEST_F(StandardTexteTest, OffersTheUnusedTextsAndInsertsTheChosenRuleBehindTheLastChild) {
    // No such rule: a warning and no dialog.
    EXPECT_FALSE(form->MasterTexteZuweisen("9.9"));
    EXPECT_EQ(boxes.lines,
              std::vector<std::string>{"W|Warnung|Systemfehler: Strukturelement nicht gefunden."});
    boxes.lines.clear();

    ImDialog(form.get(), [&] {
        EXPECT_EQ(form->windowTitle().toStdString(), "Zuweisen von Standard-Texten zu einer Regel");
        const auto* ui = form->ui();
        EXPECT_EQ(Feld(ui->vqm_EDT_Bezeichnung), "Kläranlage");
        EXPECT_EQ(Feld(ui->vqm_EDT_Ebene), "1");
        EXPECT_EQ(Feld(ui->vqm_EDT_Nr), "1");
        // Level 2 has five texts; the rule's three children use 1, 2 and 3. The two others are
        // used only below the pumping station, and are offered.
        EXPECT_EQ(GridTexte(), (std::vector<std::string>{"4 Pumpstation", "5 Druckleitung"}));
        EXPECT_TRUE(Grid()->isColumnHidden(0));
        auto* model = Grid()->model();
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString().toStdString(), "Standardtext");
        EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString().toStdString(), "Kürzel");
        EXPECT_EQ(Feld(ui->vqm_EDT_1), "Pumpstation");
        EXPECT_EQ(Feld(ui->vqm_EDT_2), "2");
        EXPECT_EQ(Feld(ui->vqm_EDT_3), "4");
        EXPECT_EQ(Feld(ui->vqm_EDT_4), "14.03.2024 09:30 Uhr");
        EXPECT_EQ(Feld(ui->vqm_EDT_5), "W260");
        // Keyboard: down to the second text, Return takes it over.
        EXPECT_EQ(QApplication::focusWidget(), Grid());
        Taste(Qt::Key_Down);
        EXPECT_EQ(Feld(ui->vqm_EDT_1), "Druckleitung");
        EXPECT_EQ(Feld(ui->vqm_EDT_3), "5");
        Picture(*form, "W260Client-mastertexte.png");
        Taste(Qt::Key_Return);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_TRUE(form->MasterTexteZuweisen("1"));
    EXPECT_EQ(form->m_oNodeInfo, nullptr);
    EXPECT_TRUE(boxes.lines.empty());

    // Behind the three children, with the text's code, id and copy of its text.
    const auto regel = Zeile(kRegelSpalten + std::string("60"), kRegel);
    const std::map<std::string, std::string> erwartet = {
        {"MSR_Nr_Struktur", "1"},   {"MSR_Ebene", "2"},           {"MSR_MST_IX", "5"},
        {"MSR_Lfd", "4"},           {"MSR_Text", "Druckleitung"}, {"MSR_MST_IX_Parent", "1"},
        {"MSR_IX_Kostenart", "30"}, {"MSR_IX_Kostenart2", "30"},  {"MSR_MST_ID", "7"},
        {"MSR_KrzKorr", "MM"}};
    EXPECT_EQ(regel, erwartet);
    EXPECT_EQ(Log(), std::vector<std::string>{"NEW|MSR_MasterRegeln|60||Druckleitung"});

    // Escape leaves without a rule.
    ImDialog(form.get(), [&] {
        EXPECT_EQ(GridTexte(), (std::vector<std::string>{"4 Pumpstation", "5 Druckleitung"}));
        Taste(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_FALSE(form->MasterTexteZuweisen("1"));
    EXPECT_EQ(Anzahl("MSR_MasterRegeln"), 60);
}

TEST_F(StandardTexteTest, TheFreeCallMakesADialogOfItsOwnWithoutTheProgramsOne) {
    vq::frmMasterTexte = nullptr;
    bool gezeigt = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<vq::TfrmMasterTexte*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        gezeigt = true;
        QTest::mouseClick(d->ui()->Button2, Qt::LeftButton);
        if (d->isVisible()) d->reject();
    });
    EXPECT_TRUE(vq::MasterTexteZuweisen("2"));
    EXPECT_TRUE(gezeigt);
    // Rule 2 (pumping station) has two children; its first unused level-2 text is code 1.
    EXPECT_EQ(Zeile(kRegelSpalten + std::string("60"), {"MSR_MST_IX", "MSR_Lfd", "MSR_Text"}),
              (std::map<std::string, std::string>{
                  {"MSR_MST_IX", "1"}, {"MSR_Lfd", "3"}, {"MSR_Text", "Mechanische Reinigung"}}));
}

TEST_F(StandardTexteTest, NewStandardTextIsCheckedSavedLoggedAndBecomesTheNewRule) {
    const std::string zuLang = Text(81);
    ImDialog(form.get(), [&] {
        ImDialog(neu.get(), [&] {
            const auto* ui = neu->ui();
            EXPECT_EQ(neu->windowTitle().toStdString(), "Neuer Standardtext ");
            EXPECT_EQ(Feld(ui->vqm_EDT_1), "2");
            EXPECT_EQ(Feld(ui->vqm_EDT_2), "6");
            EXPECT_EQ(Feld(ui->vqm_EDT_3), "");
            EXPECT_EQ(QApplication::focusWidget(), ui->vqm_EDT_3->Editor())
                << QApplication::focusWidget()->objectName().toStdString() << " "
                << QApplication::focusWidget()->metaObject()->className();
            // Blanks only, then a text longer than its column: refused, the dialog stays and
            // keeps what was typed.
            Tippe(ui->vqm_EDT_3, "   ");
            QTest::mouseClick(ui->Button1, Qt::LeftButton);
            Tippe(ui->vqm_EDT_3, zuLang);
            Taste(Qt::Key_Return);
            EXPECT_TRUE(neu->isVisible());
            EXPECT_EQ(Feld(ui->vqm_EDT_3), zuLang);
            EXPECT_EQ(boxes.lines,
                      (std::vector<std::string>{
                          "W|Warnung|Eine leere Texteingabe ist hier nicht zugelassen.",
                          "W|Warnung|Der Text ist zu lang: Ein Standardtext darf höchstens 80 "
                          "Zeichen haben, dieser hat 81.\n\nBitte kürzen Sie den Text."}));
            Tippe(ui->vqm_EDT_3, Text(80));
            Picture(*neu, "W260Client-standardtextneu.png");
            Taste(Qt::Key_Return);
            EXPECT_FALSE(neu->isVisible());
        });
        QTest::mouseClick(form->ui()->btnNeu, Qt::LeftButton);
        Aktiviere(form.get());
        // The new text is offered and current.
        EXPECT_EQ(GridTexte(),
                  (std::vector<std::string>{"4 Pumpstation", "5 Druckleitung", "6 " + Text(80)}));
        EXPECT_EQ(Feld(form->ui()->vqm_EDT_3), "6");
        EXPECT_EQ(Feld(form->ui()->vqm_EDT_5), "MM");
        // Cancelling the dialog for new texts adds nothing.
        ImDialog(neu.get(), [&] {
            Tippe(neu->ui()->vqm_EDT_3, "verworfen");
            Taste(Qt::Key_Escape);
        });
        QTest::mouseClick(form->ui()->btnNeu, Qt::LeftButton);
        Aktiviere(form.get());
        EXPECT_EQ(Grid()->model()->rowCount(), 3);
        // The new text becomes the new rule.
        Waehle(2);
        Taste(Qt::Key_Return);
    });
    EXPECT_TRUE(form->MasterTexteZuweisen("1"));
    EXPECT_EQ(boxes.lines.size(), 2u);
    EXPECT_EQ(Zeile(kRegelSpalten + std::string("60"), {"MSR_MST_IX", "MSR_MST_ID", "MSR_Text"}),
              (std::map<std::string, std::string>{
                  {"MSR_MST_IX", "6"}, {"MSR_MST_ID", "38"}, {"MSR_Text", Text(80)}}));

    const auto text =
        Zeile("SELECT * FROM MST_MasterTexte WHERE MST_ID=38",
              {"MST_Nr_Struktur", "MST_Ebene", "MST_Code", "MST_Text", "MST_KrzKorr"});
    EXPECT_EQ(text, (std::map<std::string, std::string>{{"MST_Nr_Struktur", "1"},
                                                        {"MST_Ebene", "2"},
                                                        {"MST_Code", "6"},
                                                        {"MST_Text", Text(80)},
                                                        {"MST_KrzKorr", "MM"}}));
    EXPECT_EQ(Anzahl("MST_MasterTexte"), 38);
    EXPECT_EQ(Log(), (std::vector<std::string>{"NEW|MST_MasterTexte|38||" + Text(80),
                                               "NEW|MSR_MasterRegeln|60||" + Text(80)}));
}

TEST_F(StandardTexteTest, NewTextNumbersFromOneAndTakesCodeAndIdAtTheInsert) {
    // Structure 2 has no texts yet: its first one gets the number 1. A text added meanwhile by
    // someone else moves the new one on to the next number.
    ImDialog(neu.get(), [&] {
        EXPECT_EQ(Feld(neu->ui()->vqm_EDT_2), "1");
        Sql("INSERT INTO MST_MasterTexte (MST_ID, MST_Nr_Struktur, MST_Ebene, MST_Code, MST_Text) "
            "VALUES (50, 2, 3, 1, 'anderswo')");
        Tippe(neu->ui()->vqm_EDT_3, " Zulauf ");
        QTest::mouseClick(neu->ui()->Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(neu->NeuerStandardText(3, 2));
    EXPECT_EQ(neu->m_iNeueNummer, 2);
    // "Neue Nr." shows the number the text got, not the one offered when the dialog opened.
    EXPECT_EQ(Feld(neu->ui()->vqm_EDT_2), "2");
    EXPECT_EQ(neu->m_iId, 51);
    EXPECT_EQ(neu->m_sText, " Zulauf ");
    EXPECT_EQ(neu->m_sKrzKorr, "MM");
    EXPECT_EQ(Zeile("SELECT * FROM MST_MasterTexte WHERE MST_ID=51", {"MST_Code", "MST_Text"}),
              (std::map<std::string, std::string>{{"MST_Code", "2"}, {"MST_Text", " Zulauf "}}));
    // The text and its log row are written together.
    EXPECT_EQ(Log(), std::vector<std::string>{"NEW|MST_MasterTexte|51|| Zulauf "});
}

TEST_F(StandardTexteTest, ChangesATextThroughTheButtonBarAndLogsOldAndNew) {
    Zeige("1");
    auto* ui = form->ui();
    Waehle(1);
    ASSERT_EQ(Feld(ui->vqm_EDT_1), "Druckleitung");
    QTest::mouseClick(ui->vqm_PAB_1->BtnAendern(), Qt::LeftButton);
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Button2, ui->Button3, ui->btnNeu,
                                                      ui->btnLoeschen, Grid()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), ui->vqm_EDT_1->Editor());
    EXPECT_FALSE(ui->vqm_EDT_1->Editor()->isReadOnly());
    EXPECT_TRUE(ui->vqm_EDT_2->Editor()->isReadOnly());

    // Too long: refused, the change stays open with the text.
    Tippe(ui->vqm_EDT_1, Text(90));
    Taste(Qt::Key_Return);
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Feld(ui->vqm_EDT_1), Text(90));
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("dieser hat 90"), std::string::npos);
    EXPECT_EQ(
        Zeile("SELECT MST_Text FROM MST_MasterTexte WHERE MST_ID=7", {"MST_Text"})["MST_Text"],
        "Druckleitung");

    // Return saves, Escape is not needed: the dialog stays open on the changed row.
    Tippe(ui->vqm_EDT_1, "Druckleitung DN 300");
    Taste(Qt::Key_Return);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ui->Button2->isEnabled());
    EXPECT_EQ(
        Zelle(form->CxTabVq1()->DataSource()->ViewRow(form->CxTabVq1()->CurrentTableRow()), "Text"),
        "Druckleitung DN 300");
    EXPECT_EQ(Feld(ui->vqm_EDT_5), "MM");
    EXPECT_EQ(Zeile("SELECT * FROM MST_MasterTexte WHERE MST_ID=7", {"MST_Text", "MST_KrzKorr"}),
              (std::map<std::string, std::string>{{"MST_Text", "Druckleitung DN 300"},
                                                  {"MST_KrzKorr", "MM"}}));
    EXPECT_EQ(Log(),
              std::vector<std::string>{"CHA|MST_MasterTexte|7|Druckleitung|Druckleitung DN 300"});
    // The rule made from it keeps its copy.
    EXPECT_EQ(
        Zeile("SELECT MSR_Text FROM MSR_MasterRegeln WHERE MSR_ID=7", {"MSR_Text"})["MSR_Text"],
        "Druckleitung");

    // Another planner changes the text meanwhile: nothing is stored, the dialog shows the text
    // as it now is, and the change stays open with what was typed here, to be saved over it on
    // purpose or taken back.
    QTest::mouseClick(ui->vqm_PAB_1->BtnAendern(), Qt::LeftButton);
    Sql("UPDATE MST_MasterTexte SET MST_Text='Druckleitung DN 250' WHERE MST_ID=7");
    Tippe(ui->vqm_EDT_1, "Druckleitung DN 400");
    boxes.lines.clear();
    Taste(Qt::Key_Return);
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("Ein anderer Benutzer hat die Daten inzwischen geändert."),
              std::string::npos)
        << boxes.lines[0];
    EXPECT_EQ(Zeile("SELECT MST_Text FROM MST_MasterTexte WHERE MST_ID=7", {"MST_Text"}),
              (std::map<std::string, std::string>{{"MST_Text", "Druckleitung DN 250"}}));
    EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Feld(ui->vqm_EDT_1), "Druckleitung DN 400");
    Taste(Qt::Key_Return);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_EQ(Zeile("SELECT MST_Text FROM MST_MasterTexte WHERE MST_ID=7", {"MST_Text"}),
              (std::map<std::string, std::string>{{"MST_Text", "Druckleitung DN 400"}}));
    EXPECT_EQ(Log().back(), "CHA|MST_MasterTexte|7|Druckleitung DN 250|Druckleitung DN 400");
    EXPECT_EQ(Log().size(), 2u);

    // Escape during a change undoes it first and leaves it next; the dialog stays open.
    QTest::mouseClick(ui->vqm_PAB_1->BtnAendern(), Qt::LeftButton);
    Tippe(ui->vqm_EDT_1, "verworfen");
    Taste(Qt::Key_Escape);
    EXPECT_EQ(Feld(ui->vqm_EDT_1), "Druckleitung DN 400");
    Taste(Qt::Key_Escape);
    EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Grid()->isEnabled());
    EXPECT_EQ(Log().size(), 2u);
    form->hide();
}

TEST_F(StandardTexteTest, DeletesOnlyTextsNoRuleIsMadeFrom) {
    Sql("INSERT INTO MST_MasterTexte (MST_ID, MST_Nr_Struktur, MST_Ebene, MST_Code, MST_Text, "
        "MST_KrzKorr) VALUES (38, 1, 2, 6, 'Vorklärung', 'AB')");
    Zeige("1");
    auto* ui = form->ui();
    ASSERT_EQ(GridTexte(),
              (std::vector<std::string>{"4 Pumpstation", "5 Druckleitung", "6 Vorklärung"}));
    // In use below the pumping station.
    Waehle(0);
    QTest::mouseClick(ui->btnLoeschen, Qt::LeftButton);
    EXPECT_EQ(boxes.lines, std::vector<std::string>{
                               "W|Warnung|Dieser Text kann nicht gelöscht werden, weil er in "
                               "einer Regel verwendet wird."});
    // Unused: asked first; No keeps it, Yes deletes it.
    boxes.lines.clear();
    Waehle(2);
    boxes.answer = false;
    QTest::mouseClick(ui->btnLoeschen, Qt::LeftButton);
    EXPECT_EQ(boxes.lines, std::vector<std::string>{
                               "Q|Warnung|Wollen Sie wirklich, dass dieser Text gelöscht wird?"});
    EXPECT_EQ(Anzahl("MST_MasterTexte WHERE MST_ID=38"), 1);
    boxes.answer = true;
    QTest::mouseClick(ui->btnLoeschen, Qt::LeftButton);
    EXPECT_EQ(Anzahl("MST_MasterTexte WHERE MST_ID=38"), 0);
    EXPECT_EQ(Anzahl("MST_MasterTexte"), 37);
    EXPECT_EQ(GridTexte(), (std::vector<std::string>{"4 Pumpstation", "5 Druckleitung"}));
    EXPECT_EQ(Log(), std::vector<std::string>{"DEL|MST_MasterTexte|38|Vorklärung|"});
    form->hide();
}

TEST_F(StandardTexteTest, AnEmptyListDeletesChangesAndInsertsNothing) {
    // Every level-2 text is used by a child of rule 1 once the two others are gone.
    Sql("DELETE FROM MST_MasterTexte WHERE MST_Ebene=2 AND MST_Code>3");
    Zeige("1");
    auto* ui = form->ui();
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(Feld(ui->vqm_EDT_1), "");
    EXPECT_FALSE(ui->vqm_PAB_1->isEnabled());
    QTest::mouseClick(ui->btnLoeschen, Qt::LeftButton);
    QTest::mouseClick(ui->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Ok);
    EXPECT_TRUE(boxes.lines.empty());
    EXPECT_EQ(Anzahl("MSR_MasterRegeln"), 59);
    EXPECT_TRUE(Log().empty());
    form->hide();
}

TEST_F(StandardTexteTest, ATooLongTextFromOlderDataIsShownWholeButMakesNoRule) {
    // The file database keeps what another program stored beyond the column's size.
    Sql("UPDATE MST_MasterTexte SET MST_Text='" + Text(90) + "' WHERE MST_ID=6");
    Zeige("1");
    ASSERT_EQ(Zelle(0, "Text"), Text(90));
    EXPECT_EQ(Feld(form->ui()->vqm_EDT_1), Text(90));
    Waehle(0);
    Taste(Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes.lines.size(), 1u);
    EXPECT_NE(boxes.lines[0].find("höchstens 80 Zeichen"), std::string::npos) << boxes.lines[0];
    EXPECT_EQ(Anzahl("MSR_MasterRegeln"), 59);
    EXPECT_TRUE(Log().empty());
    form->hide();
}

TEST_F(StandardTexteTest, TabGoesThroughTheControlsThatTakeInput) {
    Zeige("1");
    auto* ui = form->ui();
    // The button bar stands at the top of its group, level with the first field.
    QWidget* gruppe = ui->GroupBox3;
    EXPECT_EQ(ui->vqm_PAB_1->BtnAendern()->mapTo(gruppe, QPoint(0, 0)).y(),
              ui->vqm_EDT_1->mapTo(gruppe, QPoint(0, 0)).y());
    Grid()->setFocus();
    std::vector<QWidget*> reihe;
    for (int i = 0; i < 6; ++i) {
        Taste(Qt::Key_Tab);
        reihe.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(reihe,
              (std::vector<QWidget*>{ui->btnNeu, ui->btnLoeschen, ui->vqm_EDT_1->Editor(),
                                     ui->vqm_PAB_1->BtnAendern(), ui->Button2, ui->Button3}));
    form->hide();

    neu->show();
    Aktiviere(neu.get());
    EXPECT_EQ(QApplication::focusWidget(), neu->ui()->vqm_EDT_3->Editor());
    Taste(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), neu->ui()->Button1);
    Taste(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), neu->ui()->Button2);
    neu->hide();
}

TEST_F(StandardTexteTest, GridLayoutIsKeptApartFromThePrintForm) {
    vq::TfrmDrucken drucken;
    EXPECT_EQ(drucken.CxTabVq1()->LayoutSection(), "FRMMASTERTEXTE/cxGrid1");
    EXPECT_EQ(form->CxTabVq1()->LayoutSection(), "FRMMASTERTEXTE/frmMasterTexte.cxGrid1");
    // A layout the print form stored before stays its own when this form stores one.
    drucken.ui()->cxGrid1->setColumnWidth(2, 321);
    drucken.CxTabVq1()->EinstellungenSpeichern("", false);
    Grid()->setColumnWidth(2, 123);
    form->CxTabVq1()->EinstellungenSpeichern("", false);
    const std::string inp = drucken.CxTabVq1()->UserLayoutFile();
    vq::TIniFile ini(inp);
    EXPECT_EQ(ini.ReadString("FRMMASTERTEXTE/cxGrid1", "Column.Text", ""), "2,321,1");
    EXPECT_EQ(ini.ReadString("FRMMASTERTEXTE/frmMasterTexte.cxGrid1", "Column.Text", ""),
              "2,123,1");
    const std::string id = ini.ReadString("FRMMASTERTEXTE/frmMasterTexte.cxGrid1", "Column.ID", "");
    EXPECT_EQ(id.substr(id.size() - 2), ",0") << id;
}

}  // namespace
