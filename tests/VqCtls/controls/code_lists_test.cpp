// The code-list fields: entries and codes, selection by value, the original entry and the
// modified test, the swap between view box and combo, and the value list from the database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "TRadioGroup.h"
#include "TVQM_.h"
#include "Tvqm_CMB_.h"
#include "Tvqm_CMX_.h"
#include "Tvqm_CMZ_.h"
#include "Tvqm_RBN_.h"
#include "VqmFormComponents.h"
#include "controls_support.h"
#include "db_fixture.h"

namespace vq {
namespace {

// Creates a T on form and adds the (code, text) pairs in order, so entry i carries the i-th code.
template <class T>
T* listOf(QWidget* form, std::initializer_list<std::pair<const char*, const char*>> entries) {
    auto* c = new T(form);
    for (auto [code, text] : entries) c->VqmAddToList(code, text);
    return c;
}

// What every code-list field shares, run over the four kinds.
TEST(CodeLists, SelectionByValueAndCodeIndex) {
    auto form = vqtest::newForm();
    // Each maker builds a fresh control of one of the four kinds, each with codes 3 and 5.
    const std::vector<std::function<TVqmCodeList*()>> makers = {
        [&] {
            return listOf<Tvqm_CMB_>(form.get(), {{"3", "Drei"}, {"5", "Fünf"}});
        },
        [&] {
            return listOf<Tvqm_CMX_>(form.get(), {{"3", "Drei"}, {"5", "Fünf"}});
        },
        [&] {
            return listOf<Tvqm_CMZ_>(form.get(), {{"3", "Drei"}, {"5", "Fünf"}});
        },
        [&] {
            return listOf<Tvqm_RBN_>(form.get(), {{"3", "Drei"}, {"5", "Fünf"}});
        },
    };
    for (const auto& make : makers) {
        TVqmCodeList* c = make();
        // The radio group differs from the combos in two ways: GetVqmText gives the entry's text,
        // not its code, and an unknown code leaves its selection in place.
        const bool radio = dynamic_cast<Tvqm_RBN_*>(c) != nullptr;
        EXPECT_EQ(c->VqmListCount(), 2);
        EXPECT_EQ(c->VqmListItemCode(1), "5");
        EXPECT_EQ(c->VqmListItemText(1), "Fünf");
        // Nothing selected: no code, value 0.
        c->Loaded();
        EXPECT_EQ(c->VqmValue(), 0);
        EXPECT_EQ(c->GetVqmText(), "");
        // Value 5 finds code "5" at index 1. VqmTextSQL gives the code "5" for every kind.
        c->SetVqmValue(5);
        EXPECT_EQ(c->SelectedIndex(), 1);
        EXPECT_EQ(c->VqmValue(), 5);
        EXPECT_EQ(c->GetVqmText(), radio ? "Fünf" : "5");
        EXPECT_EQ(c->VqmTextSQL("ADOMDB"), "5");
        // A code in no entry: combos lose their selection, the radio group keeps it.
        c->SetVqmValue(4);
        EXPECT_EQ(c->SelectedIndex(), radio ? 1 : -1);
        // The code index of the finishing step is 1-based; 0 or beyond the list selects none.
        for (auto [index, selected] : {std::pair{1, 0}, {0, -1}, {-1, -1}, {3, -1}}) {
            c->SetVqmCodeIndex(index);
            c->Loaded();
            EXPECT_EQ(c->SelectedIndex(), selected) << "code index " << index;
            EXPECT_FALSE(c->GetVqmModified());
        }
        // The last loop step left nothing selected, so the compulsory check fails until value 3
        // selects an entry.
        c->SetVqmZwang(true);
        EXPECT_FALSE(c->GetVqmIsPlausiZwang());
        c->SetVqmValue(3);
        EXPECT_TRUE(c->GetVqmIsPlausiZwang());
    }
}

TEST(CodeLists, OriginalEntryAndModifiedTest) {
    auto form = vqtest::newForm();
    auto* cmb = listOf<Tvqm_CMB_>(form.get(), {{"1", "Stück"}, {"2", "Meter"}});
    // Code index 1 selects "Stück" on Loaded, and entering edit mode keeps that entry's text as
    // the original.
    cmb->SetVqmCodeIndex(1);
    cmb->Loaded();
    cmb->SetVqmEditMode(true);
    EXPECT_EQ(cmb->VqmValueOrg(), "Stück");
    cmb->Combo()->setCurrentIndex(1);
    EXPECT_TRUE(cmb->GetVqmModified());
    // Going back to the original selects code 1 again and clears the modified state.
    cmb->VqmExecute_OrgToVal();
    EXPECT_EQ(cmb->VqmValue(), 1);
    EXPECT_FALSE(cmb->GetVqmModified());
    // Same entry, text edited by the user: modified for the editable list.
    cmb->Combo()->setEditText("Stücke");
    EXPECT_TRUE(cmb->GetVqmModified());
    cmb->VqmExecute_OrgToVal();
    // Going back to the original also replaces the edited text with the entry's own text.
    EXPECT_EQ(cmb->Combo()->currentText(), "Stück");

    auto* rbn = listOf<Tvqm_RBN_>(form.get(), {{"1", "Anlagenart"}, {"2", "Anlagenteil"}});
    rbn->SetVqmCodeIndex(2);
    rbn->Loaded();
    // Unlike the combo, the radio group's original is the code "2", not the entry's text.
    EXPECT_EQ(rbn->VqmValueOrg(), "2");
    // A written text keeps the selection; the modified test looks at the index only.
    rbn->SetVqmText("Anlagenart");
    EXPECT_EQ(rbn->VqmValue(), 2);
    EXPECT_FALSE(rbn->GetVqmModified());
    rbn->SetVqmEditMode(true);
    // Clicking the first radio button in edit mode selects code 1 and marks the group modified.
    QTest::mouseClick(rbn->Group()->findChildren<QRadioButton*>().at(0), Qt::LeftButton);
    EXPECT_TRUE(rbn->GetVqmModified());
    EXPECT_EQ(rbn->VqmValue(), 1);
}

TEST(CodeLists, ViewBoxInViewModeComboWhileEditing) {
    auto form = vqtest::newForm();
    // TVQM_ switches every control linked by SetVQM between view mode and editing. Before
    // VqmBeginEdit the view box shows the selected entry. While editing the combo shows, and
    // changing an entry makes VqmIsChanged true. VqmEndeEdit returns to the box.
    auto* vqm = new TVQM_(form.get());
    auto* cmx = listOf<Tvqm_CMX_>(form.get(), {{"10", "Material"}, {"20", "Lohn"}});
    auto* cmz = listOf<Tvqm_CMZ_>(form.get(), {{"1", "Heizung"}, {"2", "Lüftung"}});
    cmz->SetVqmNoTextEditing(true);
    for (TVqmCodeCombo* c : {static_cast<TVqmCodeCombo*>(cmx), static_cast<TVqmCodeCombo*>(cmz)}) {
        c->SetVQM(vqm);
        // Code index 2 selects entry 1 when LoadedAll runs, so each box must show
        // VqmListItemText(1).
        c->SetVqmCodeIndex(2);
    }
    VqmFormComponents::Attach(form.get())->LoadedAll();
    // The form is shown so isVisible can report the box and combo swap; widgets of a hidden window
    // never read as visible.
    form->show();
    EXPECT_FALSE(cmz->Combo()->isEditable());
    for (TVqmCodeCombo* c : {static_cast<TVqmCodeCombo*>(cmx), static_cast<TVqmCodeCombo*>(cmz)}) {
        EXPECT_TRUE(c->ViewBox()->isVisible());
        EXPECT_FALSE(c->Combo()->isVisible());
        EXPECT_EQ(c->ViewBox()->text(), c->VqmListItemText(1));
    }
    vqm->VqmBeginEdit(false, false);
    for (TVqmCodeCombo* c : {static_cast<TVqmCodeCombo*>(cmx), static_cast<TVqmCodeCombo*>(cmz)}) {
        EXPECT_FALSE(c->ViewBox()->isVisible());
        EXPECT_TRUE(c->Combo()->isVisible());
        c->Combo()->setCurrentIndex(0);
    }
    EXPECT_TRUE(vqm->VqmIsChanged());
    vqm->VqmEndeEdit();
    // Back in view mode the box shows the entry chosen while editing.
    EXPECT_TRUE(cmx->ViewBox()->isVisible());
    EXPECT_EQ(cmx->ViewBox()->text(), "Material");
    EXPECT_EQ(cmz->ViewBox()->text(), "Heizung");
    EXPECT_EQ(cmx->VqmValue(), 10);
    // Writing a value shows its text in the box; a code in no entry clears it.
    cmx->SetVqmValue(20);
    EXPECT_EQ(cmx->ViewBox()->text(), "Lohn");
    cmx->SetVqmValue(99);
    EXPECT_EQ(cmx->ViewBox()->text(), "");
    EXPECT_EQ(cmx->VqmValue(), 0);
}

TEST(CodeLists, TextAndValueByCode) {
    auto form = vqtest::newForm();
    auto* cmx = new Tvqm_CMX_(form.get());
    // Each VqmCodes line is "code;text;value". "7;Beton;2,5" gives code 7, its text and the value
    // "2,5". An unknown code gives an empty text.
    cmx->VqmCodes() << "7;Beton;2,5"
                    << "8";
    cmx->Loaded();
    EXPECT_EQ(cmx->VqmGetTextZuCode(7), "Beton");
    EXPECT_EQ(cmx->VqmGetWertZuCode(7), "2,5");
    EXPECT_EQ(cmx->VqmGetTextZuCode(9), "");
    EXPECT_EQ(cmx->VqmListItemCode(1), "8");  // an entry without ";" is all code
    EXPECT_EQ(cmx->VqmListItemText(1), "");
    // Setting a text rewrites only the middle part of the stored line, keeping code and value, and
    // renames the combo item.
    cmx->VqmSetTextZuCode(7, "Stahlbeton");
    EXPECT_EQ(cmx->VqmCodes().at(0), "7;Stahlbeton;2,5");
    EXPECT_EQ(cmx->Combo()->itemText(0), "Stahlbeton");
}

class ValueListFill : public ::testing::Test, public testsupport::DbFixture {
protected:
    void SetUp() override {
        exec(
            "CREATE TABLE LIX_Listen (LIX_ID INTEGER NOT NULL PRIMARY KEY, "
            "LIX_LIV_Kuerzel VARCHAR(20), LIX_LIV_Beschriftung VARCHAR(80), LIX_Lfd INTEGER, "
            "LIX_LIS_ID INTEGER, LIX_LIS_Kurzbeschreibung VARCHAR(80), "
            "LIX_LIS_Wert VARCHAR(50))");
        // The EINHEIT rows are inserted out of their LIX_Lfd order: Lfd 1 and 2 are codes 11 and
        // 12. LIS_ID supplies the code, Kurzbeschreibung the text and Wert the value. The GEWERK
        // row belongs to another list.
        const char* rows[] = {"1, 'EINHEIT', 'Einheit', 3, 13, 'm²', 'qm'",
                              "2, 'EINHEIT', 'Einheit', 1, 11, 'Stück', 'St'",
                              "3, 'EINHEIT', 'Einheit', 2, 12, 'Meter', 'm'",
                              "4, 'EINHEIT', 'Einheit', 5, 15, 'Pauschal', 'psch'",
                              "5, 'EINHEIT', 'Einheit', 4, 14, 'Tonne', 't'",
                              "6, 'GEWERK', 'Gewerk', 1, 21, 'Heizung', ''"};
        for (const char* r : rows)
            exec(std::string("INSERT INTO LIX_Listen (LIX_ID, LIX_LIV_Kuerzel, "
                             "LIX_LIV_Beschriftung, LIX_Lfd, LIX_LIS_ID, "
                             "LIX_LIS_Kurzbeschreibung, LIX_LIS_Wert) VALUES (") +
                 r + ")");
        form = vqtest::newForm();
    }
    std::unique_ptr<QWidget> form;
};

TEST_F(ValueListFill, AppendsRowsInOrderWithDashEntryAndCaption) {
    auto* cmx = new Tvqm_CMX_(form.get());
    // The list name has blanks and lower case, yet the EINHEIT rows are found.
    cmx->SetVqmListname(" einheit ");
    // With true the list starts with the entry "0;---;". 2 limits the fill to the first two rows
    // in Lfd order, and the caption comes from LIX_LIV_Beschriftung.
    cmx->VqmLixFill(*sqx, true, 2);
    EXPECT_EQ(cmx->VqmCodes(), (QStringList{"0;---;", "11;Stück;St", "12;Meter;m"}));
    EXPECT_EQ(cmx->Label_Caption(), "Einheit");
    EXPECT_EQ(cmx->Combo()->count(), 3);
    // Three entries plus the five EINHEIT rows make 8.
    cmx->VqmLixFill(*sqx, false, 0);  // appends, all rows
    EXPECT_EQ(cmx->VqmListCount(), 8);
    EXPECT_EQ(cmx->VqmGetWertZuCode(15), "psch");
}

TEST_F(ValueListFill, DatabaseErrorLeavesTheListAsItWas) {
    // Dropping the table makes the fill's query fail.
    exec("DROP TABLE LIX_Listen");
    auto* cmx = new Tvqm_CMX_(form.get());
    cmx->VqmAddToList("1", "eins");
    cmx->SetVqmListname("EINHEIT");
    cmx->VqmLixFill(*sqx, true, 0);
    EXPECT_EQ(cmx->VqmCodes(), (QStringList{"1;eins"}));
    // The database component is usable afterwards.
    EXPECT_EQ(scalar("SELECT 1"), "1");
}

}  // namespace
}  // namespace vq
