// The field manager: editing through its buttons and the button bar, the Return and Escape
// roles, lookups, and the statements it builds, run against a real database file.
#include "TVQM_.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "NullableCurrencyEdit.h"
#include "NullableDateEdit.h"
#include "TRadioGroup.h"
#include "Tvqm_CMB_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDD_.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_MEM_.h"
#include "Tvqm_PAB_.h"
#include "VqmButtonRoles.h"
#include "VqmFormComponents.h"
#include "controls_support.h"
#include "db_fixture.h"
#include "recorders.h"

namespace vq {
namespace {

using vqtest::dt;

// A form with a manager, its three buttons, a second Exit button and a button bar.
struct EditForm {
    // The form is declared first because members are set up in declaration order, and every member
    // below is created with this form as parent.
    std::unique_ptr<QWidget> form = vqtest::newForm();
    QVBoxLayout* layout = new QVBoxLayout(form.get());
    TVQM_* vqm = new TVQM_(form.get());
    // add() puts each button into the layout declared above and hands back the same pointer,
    // typed, so that it can initialise the member.
    QPushButton* save = add(new QPushButton("&Speichern", form.get()));
    QPushButton* undo = add(new QPushButton("&Rückgängig", form.get()));
    QPushButton* exit = add(new QPushButton("&Beenden", form.get()));
    QPushButton* exit2 = add(new QPushButton("Schließen", form.get()));
    Tvqm_PAB_* pab = add(new Tvqm_PAB_(form.get()));

    // Links the form's buttons to the manager's Save, Undo, Exit and second Exit roles, and links
    // the manager and the button bar in both directions.
    EditForm() {
        vqm->SetVqmButtonSpeichern(save);
        vqm->SetVqmButtonRueck(undo);
        vqm->SetVqmButtonExit(exit);
        vqm->SetVqmButtonCxExit(exit2);
        vqm->SetVqmPAB(pab);
        pab->SetVQM(vqm);
    }
    template <class T>
    T* add(T* w) {
        layout->addWidget(w);
        return w;
    }
    template <class T>
    T* field(const char* name) {
        auto* c = add(new T(form.get()));
        c->setObjectName(name);
        c->SetVQM(vqm);
        return c;
    }
    void show() {
        // LoadedAll runs before the form shows; making the form the active window and processing
        // events lets later key clicks reach its editors.
        VqmFormComponents::Attach(form.get())->LoadedAll();
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
};

TEST(FieldManagerEditing, BeginChangeUndoAndEndSwitchTheButtons) {
    EditForm f;
    auto* text = f.field<Tvqm_EDT_>("vqm_EDT_MSR_Text");
    auto* menge = f.field<Tvqm_EDI_>("vqm_EDI_MSR_Menge");
    text->SetVqmText("Heizung");
    menge->SetVqmValue(3);
    f.show();
    // Before editing, the bar shows only its Change button.
    EXPECT_FALSE(f.pab->BtnSpeichern()->isVisible());  // only Change shows before editing

    // Starting the edit leaves Save and Undo disabled until a change, while Exit stays usable and
    // holds the Escape role and Save holds the Return role.
    f.vqm->VqmBeginEdit(false, false);
    EXPECT_TRUE(f.vqm->VqmIsEditing());
    EXPECT_TRUE(text->VqmEditMode());
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_FALSE(f.undo->isEnabled());
    EXPECT_TRUE(f.exit->isEnabled());
    EXPECT_TRUE(IsCancelButton(f.exit));
    EXPECT_TRUE(IsDefaultButton(f.save));
    EXPECT_TRUE(f.pab->BtnSpeichern()->isVisible());
    EXPECT_FALSE(f.pab->BtnAendern()->isEnabled());

    // The first change by the user enables Save and Undo and disables both Exit buttons.
    text->Editor()->setFocus();
    // Typing into the editor is what marks the manager as changed, not the value set before
    // show().
    QTest::keyClicks(text->Editor(), " Sued");
    EXPECT_TRUE(f.vqm->VqmIsChanged());
    EXPECT_TRUE(f.save->isEnabled());
    EXPECT_TRUE(f.undo->isEnabled());
    EXPECT_FALSE(f.exit->isEnabled());
    EXPECT_FALSE(f.exit2->isEnabled());
    EXPECT_TRUE(f.pab->BtnSpeichern()->isEnabled());
    EXPECT_FALSE(f.pab->BtnExit()->isEnabled());
    // A changed control takes the manager's "changed" colour.
    EXPECT_EQ(text->StateColorVqm(), f.vqm->VqmColorChanged());

    // Undo restores every value and disables Save and Undo again.
    menge->Editor()->setValue(9);
    // Undo restores both values, including the spin box that was set to 9 without any key, and
    // editing goes on.
    f.vqm->VqmRueckEdit(false);
    EXPECT_EQ(text->VqmText(), "Heizung");
    EXPECT_EQ(menge->VqmValue(), 3);
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_FALSE(f.undo->isEnabled());
    EXPECT_TRUE(f.vqm->VqmIsEditing());

    // End leaves the values as they are and hides the buttons.
    text->Editor()->setText("Kälte");
    // Ending keeps "Kälte", which was typed after the undo.
    f.vqm->VqmEndeEdit();
    EXPECT_EQ(text->VqmText(), "Kälte");
    EXPECT_FALSE(text->VqmEditMode());
    EXPECT_FALSE(f.vqm->VqmIsEditing());
    for (QPushButton* b : {f.save, f.undo, f.exit, f.exit2}) EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(f.pab->BtnSpeichern()->isVisible());
}

TEST(FieldManagerEditing, ButtonBarDrivesTheManagerAndKeysFollowTheRoles) {
    EditForm f;
    auto* text = f.field<Tvqm_EDT_>("vqm_EDT_MSR_Text");
    auto* memo = f.field<Tvqm_MEM_>("vqm_MEM_MSR_Memo");
    text->SetVqmText("Heizung");
    memo->SetVqmText("Zeile");
    int saved = 0, exited = 0;
    // The Save handler ends the edit itself, so a Return that presses Save leaves editing mode.
    f.pab->OnBtnSpeichernClick = [&](QObject*) {
        ++saved;
        f.vqm->VqmEndeEdit();
    };
    f.pab->OnBtnExitClick = [&](QObject*) { ++exited; };
    // The form's own buttons stay out of this test: only the bar holds the roles.
    f.vqm->SetVqmButtonSpeichern(nullptr);
    f.vqm->SetVqmButtonRueck(nullptr);
    f.vqm->SetVqmButtonExit(nullptr);
    f.vqm->SetVqmButtonCxExit(nullptr);
    for (QPushButton* b : {f.save, f.undo, f.exit, f.exit2}) b->hide();
    f.show();

    // Clicking the bar's Change button starts editing through the linked manager.
    QTest::mouseClick(f.pab->BtnAendern(), Qt::LeftButton);
    EXPECT_TRUE(f.vqm->VqmIsEditing());
    EXPECT_TRUE(text->VqmEditMode());

    // Escape with nothing changed presses Exit.
    text->Editor()->setFocus();
    // With nothing changed, Escape presses Exit, and editing ends although the Exit handler only
    // counts.
    QTest::keyClick(text->Editor(), Qt::Key_Escape);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(f.vqm->VqmIsEditing());
    EXPECT_FALSE(text->VqmEditMode());

    // After a change Escape presses Undo; Return in a memo stays a new line; Return in a text
    // field presses Save.
    QTest::mouseClick(f.pab->BtnAendern(), Qt::LeftButton);
    text->Editor()->setFocus();
    QTest::keyClicks(text->Editor(), "X");
    EXPECT_TRUE(f.pab->BtnRueck()->isEnabled());
    // After a change Escape presses Undo instead: the text returns to "Heizung", editing goes on,
    // and the Exit count stays at 1.
    QTest::keyClick(text->Editor(), Qt::Key_Escape);
    EXPECT_EQ(text->VqmText(), "Heizung");
    EXPECT_TRUE(f.vqm->VqmIsEditing());
    EXPECT_EQ(exited, 1);
    memo->Editor()->setFocus();
    // In a memo, Return stays a new line, which marks the memo as modified without saving.
    QTest::keyClick(memo->Editor(), Qt::Key_Return);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(memo->GetVqmModified());
    text->Editor()->setFocus();
    QTest::keyClick(text->Editor(), Qt::Key_Return);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(f.vqm->VqmIsEditing());
    // Outside editing Return and Escape find no visible, enabled button.
    QTest::keyClick(text->Editor(), Qt::Key_Return);
    QTest::keyClick(text->Editor(), Qt::Key_Escape);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(exited, 1);
}

TEST(FieldManagerEditing, BarWithoutManagerAndWithoutChangeButton) {
    auto form = vqtest::newForm();
    auto* pab = new Tvqm_PAB_(form.get());
    // Loaded prepares the bar without any manager; its Change button then switches only the bar's
    // own edit mode.
    pab->Loaded();
    QTest::mouseClick(pab->BtnAendern(), Qt::LeftButton);
    EXPECT_TRUE(pab->VqmEditModus());
    EXPECT_TRUE(pab->BtnVisible());
    pab->SetBtnAendernVisible(false);
    // Hiding the Change button lowers the minimum height from 65 to 43, a difference of 22.
    EXPECT_EQ(pab->minimumHeight(), 43);
    pab->SetBtnAendernVisible(true);
    EXPECT_EQ(pab->minimumHeight(), 65);
    EXPECT_EQ(pab->minimumWidth(), 101);
}

TEST(FieldManagerLookups, FieldsByColumnAndList) {
    EditForm f;
    auto* other = new TVQM_(f.form.get());
    auto* a = f.field<Tvqm_EDT_>("vqm_EDT_MSR_Text");
    auto* b = f.field<Tvqm_EDT_>("vqm_EDT_Kurz");
    b->SetVQM(other);
    auto* c = f.field<Tvqm_EDI_>("vqm_EDI_X");
    c->SetVqmFieldname("MSR_Menge");
    // The lookup ignores surrounding spaces and letter case.
    EXPECT_EQ(f.vqm->VqmFieldByName(" msr_text "), a);
    EXPECT_EQ(f.vqm->VqmFieldByName("KURZ"), b);  // a control of another manager
    // VqmFieldExists looks only at this manager's controls, while VqmFieldExistsAll also finds the
    // control of the other manager.
    EXPECT_FALSE(f.vqm->VqmFieldExists("Kurz"));
    EXPECT_TRUE(f.vqm->VqmFieldExistsAll("Kurz"));
    // c is found by the column it was given, and the name-derived "X" no longer finds it.
    EXPECT_EQ(f.vqm->VqmFieldByName("MSR_Menge"), c);
    EXPECT_EQ(f.vqm->VqmFieldByName("X"), nullptr);
    // The bar is a control of the manager too (no column).
    EXPECT_EQ(f.vqm->VqmBuildList(), 3);
    EXPECT_EQ(f.vqm->VqmListFieldByNr(2), a);
    EXPECT_EQ(f.vqm->VqmListFieldByNr(3), c);
    EXPECT_EQ(f.vqm->VqmListFieldByNr(0), nullptr);
    EXPECT_EQ(f.vqm->VqmListFieldByNr(4), nullptr);
    EXPECT_EQ(f.vqm->VqmBuildListAll(), 4);
    // A required field left empty makes the check fail; once it holds "x", the check passes.
    a->SetVqmZwang(true);
    a->SetVqmText("");
    EXPECT_FALSE(f.vqm->VqmIsPlausiZwang());
    a->SetText("x");
    EXPECT_TRUE(f.vqm->VqmIsPlausiZwang());
}

class FieldManagerStatements : public ::testing::Test, public testsupport::DbFixture {
protected:
    void SetUp() override {
        // Row 5 holds 'alt' and 2.5, which the update tests compare against; the user "mm" is what
        // the change stamps write into KrzKorr.
        exec(vqtest::kTstTable);
        exec(
            "INSERT INTO TST_Test (TST_ID, TST_Lfd, TST_Text, TST_Betrag, TST_Art) "
            "VALUES (5, 1, 'alt', 2.5, 1)");
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");
        f.vqm->SetUserLogin(login);
        f.vqm->SetVqmTableName("TST_Test");
    }
    EditForm f;
    testsupport::RecordingNotifier boxes;
};

TEST_F(FieldManagerStatements, UpdateWritesTheModifiedControlsOnly) {
    auto* text = f.field<Tvqm_EDT_>("vqm_EDT_TST_Text");
    auto* betrag = f.field<Tvqm_EDC_>("vqm_EDC_TST_Betrag");
    auto* datum = f.field<Tvqm_EDD_>("vqm_EDD_TST_Datum");
    auto* skip = f.field<Tvqm_EDT_>("vqm_EDT_TST_KrzKorr");
    skip->SetVqmDoNotUpdate(true);
    text->SetVqmText("alt");
    betrag->SetVqmValue(2.5);
    datum->SetVqmText("");
    skip->SetVqmText("");
    f.vqm->VqmBeginEdit(false, false);

    // Nothing modified: no statement (with and without the change stamps).
    std::string sql = "stale";
    // The call returns the id 5 only when it builds a statement; "stale" shows that sql is emptied
    // when nothing is modified.
    EXPECT_EQ(f.vqm->VqmSQLUpdate(sql, 5, false, false), 0);
    EXPECT_EQ(sql, "");
    EXPECT_EQ(f.vqm->VqmSQLUpdate(sql, 5, false, true), 0);
    EXPECT_EQ(sql, "");

    text->Editor()->setText("O'Neil");
    // The single quote in O'Neil is doubled, and only the modified column is written.
    EXPECT_EQ(f.vqm->VqmSQLUpdate(sql, 5, false, false), 5);
    EXPECT_EQ(sql, "UPDATE TST_Test SET TST_Text='O''Neil' WHERE TST_ID=5");

    // A cleared currency editor is written as NULL.
    betrag->Editor()->clear();  // no value
    datum->DateEditor()->setText("24.12.2026");
    datum->TimeEditor()->setText("08:30:00");
    skip->Editor()->setText("niemand");
    const TDateTime before = Now();
    // With the last argument true the change stamps are added; the skipped control's column stays
    // out of the statement, so it takes the stamp "mm" instead of "niemand".
    EXPECT_EQ(f.vqm->VqmSQLUpdate(sql, 5, false, true), 5);
    EXPECT_EQ(sql.find("TST_KrzKorr='niemand'"), std::string::npos);
    EXPECT_EQ(tryExec(sql), "") << sql;
    EXPECT_EQ(scalar("SELECT TST_Text FROM TST_Test WHERE TST_ID=5"), "O'Neil");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TST_Test WHERE TST_ID=5 AND TST_Betrag IS NULL"), "1");
    EXPECT_EQ(scalar("SELECT TST_KrzKorr FROM TST_Test WHERE TST_ID=5"), "mm");
    ASSERT_EQ(sqx->QueryOpen("SELECT TST_Datum, TST_Standkorr FROM TST_Test WHERE TST_ID=5"), "");
    EXPECT_EQ(sqx->gD("TST_Datum"), dt(2026, 12, 24, 8, 30));
    // The tolerance is one second written in days, 1/86400, since TDateTime counts days.
    EXPECT_GE(sqx->gD("TST_Standkorr"), before - 1.0 / 86400);
    sqx->QueryClose();
}

// The radio group is never linked with SetVQM and no edit was begun, yet it is written; the
// unchanged text is not.
TEST_F(FieldManagerStatements, PlainRadioGroupIsAlwaysWritten) {
    auto* text = f.field<Tvqm_EDT_>("vqm_EDT_TST_Text");
    text->SetVqmText("alt");
    auto* group = f.add(new TRadioGroup(f.form.get()));
    group->setObjectName("vqm_RBN_TST_Art");
    group->SetItems({"eins", "zwei", "drei"});
    group->SetItemIndex(2);
    std::string sql;
    EXPECT_EQ(f.vqm->VqmSQLUpdate(sql, 5, false, false), 5);
    // Item index 2 is stored as 3; with no item chosen (-1) the stored value is 0.
    EXPECT_EQ(sql, "UPDATE TST_Test SET TST_Art=3 WHERE TST_ID=5");
    EXPECT_EQ(tryExec(sql), "");
    EXPECT_EQ(scalar("SELECT TST_Art FROM TST_Test WHERE TST_ID=5"), "3");
    group->SetItemIndex(-1);
    f.vqm->VqmSQLUpdate(sql, 5, false, false);
    EXPECT_EQ(sql, "UPDATE TST_Test SET TST_Art=0 WHERE TST_ID=5");
}

TEST_F(FieldManagerStatements, SecondUpdateWritesTheCodeListTextEscaped) {
    auto* art = f.field<Tvqm_CMB_>("vqm_CMB_TST_Text");
    art->VqmAddToList("1", "Stück");
    art->VqmAddToList("2", "Werk's Lieferung");
    art->SetVqmCodeIndex(1);
    // Loaded runs after the list is filled.
    art->Loaded();
    f.vqm->VqmBeginEdit(false, false);
    art->SetVqmValue(2);
    std::string sql;
    // VqmSQLUpdate2 writes the chosen entry's text, with its quote doubled, while VqmSQLUpdate
    // below writes the code 2 unquoted.
    EXPECT_EQ(f.vqm->VqmSQLUpdate2(sql, 5), 5);
    EXPECT_NE(sql.find("TST_Text='Werk''s Lieferung'"), std::string::npos) << sql;
    EXPECT_EQ(tryExec(sql), "") << sql;
    EXPECT_EQ(scalar("SELECT TST_Text FROM TST_Test WHERE TST_ID=5"), "Werk's Lieferung");
    // The first form writes the code instead.
    f.vqm->VqmSQLUpdate(sql, 5, false, false);
    EXPECT_EQ(sql, "UPDATE TST_Test SET TST_Text=2 WHERE TST_ID=5");
}

TEST_F(FieldManagerStatements, InsertFillsRolesAndValuesByType) {
    vqtest::TVQRecord_Tst rec;
    rec.m_iTST_Lfd = 77;
    rec.m_sTST_Text = "";  // an empty text is NULL
    rec.m_sTST_Memo = "";  // an empty memo stays an empty text
    rec.m_rTST_Betrag = 12.75;
    rec.m_dTST_Datum = dt(2026, 1, 31, 12, 0, 0);
    rec.m_bTST_Ja = true;
    rec.m_iTST_Art = 4;
    std::string sql;
    // The new key is the largest existing id plus one, so 5 + 1 = 6.
    const int id = f.vqm->VqmSQLInsert(sql, rec, *sqx, false);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(tryExec(sql), "") << sql;
    // TST_Lfd is stored as 6, the new key, and not the record's 77.
    EXPECT_EQ(scalar("SELECT TST_Lfd FROM TST_Test WHERE TST_ID=6"), "6");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TST_Test WHERE TST_ID=6 AND TST_Text IS NULL"), "1");
    EXPECT_EQ(scalar("SELECT TST_Memo FROM TST_Test WHERE TST_ID=6"), "");
    EXPECT_EQ(scalar("SELECT TST_Betrag FROM TST_Test WHERE TST_ID=6"), "12,75");
    EXPECT_EQ(scalar("SELECT TST_Art FROM TST_Test WHERE TST_ID=6"), "4");
    EXPECT_EQ(scalar("SELECT TST_KrzKorr FROM TST_Test WHERE TST_ID=6"), "mm");
    // TST_ID_Perm is filled with a 38-character text.
    EXPECT_EQ(scalar("SELECT TST_ID_Perm FROM TST_Test WHERE TST_ID=6").size(), 38u);
    ASSERT_EQ(sqx->QueryOpen("SELECT TST_Datum, TST_Ja FROM TST_Test WHERE TST_ID=6"), "");
    EXPECT_EQ(sqx->gD("TST_Datum"), dt(2026, 1, 31, 12, 0, 0));
    EXPECT_TRUE(sqx->gB("TST_Ja"));
    sqx->QueryClose();
    // On an empty table the new key is 1.
    exec("DELETE FROM TST_Test");
    // After all rows are deleted, the key starts again at 1.
    EXPECT_EQ(f.vqm->VqmSQLInsert(sql, rec, *sqx, false), 1);
}

TEST_F(FieldManagerStatements, InsertWhoseKeyQueryFailsBuildsNothing) {
    vqtest::TVQRecord_Tst rec;
    f.vqm->SetVqmTableName("TST_Fehlt");
    // sql starts out holding a statement, to show that a failed key query empties it, so a caller
    // cannot run a stale one.
    std::string sql = "DELETE FROM TST_Test";
    EXPECT_EQ(f.vqm->VqmSQLInsert(sql, rec, *sqx, false), 0);
    EXPECT_EQ(sql, "");
    ASSERT_EQ(boxes.lines.size(), 1u);
    // The failure is shown once, as a warning with the general error title.
    EXPECT_EQ(boxes.lines[0].rfind("W|Es ist ein Fehler aufgetreten:|", 0), 0u) << boxes.lines[0];
}

TEST_F(FieldManagerStatements, LiteralsFollowTheDatabaseType) {
    struct Case {
        const char* type;
        const char* text;
        const char* boolean;
    };
    // The database type is matched with case and spaces ignored, as " mssql" shows; only MYSQL
    // escapes the quote with a backslash, only ADOMDB writes TRUE, and doubles always use a dot.
    for (const Case& c : {Case{"ADOMDB", "'O''Neil'", "TRUE"}, Case{"MYSQL", "'O\\'Neil'", "1"},
                          Case{"ORACLE", "'O''Neil'", "1"}, Case{" mssql", "'O''Neil'", "1"}}) {
        login->SetDbType(c.type);
        EXPECT_EQ(f.vqm->VqmStringToSQL("O'Neil"), c.text) << c.type;
        EXPECT_EQ(f.vqm->VqmBooleanToSQL(true), c.boolean) << c.type;
        EXPECT_EQ(f.vqm->VqmDoubleToSQL(2.5), "2.5") << c.type;
    }
    // Colours come from the linked login component.
    login->SetVqmColorChanged(0x00FF00);
    EXPECT_EQ(f.vqm->VqmColorChanged(), 0x00FF00);
    // Without a login component the manager falls back to its built-in colour.
    f.vqm->SetUserLogin(nullptr);
    EXPECT_EQ(f.vqm->VqmColorChanged(), 12648447);
}

}  // namespace
}  // namespace vq
