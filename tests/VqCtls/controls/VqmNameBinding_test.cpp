// Binding by name: the column and kind of a control's name, pushing and pulling plain widgets
// and field controls, and a table record through a form and back.
#include "VqmNameBinding.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "NullableCurrencyEdit.h"
#include "TRadioGroup.h"
#include "Tvqm_CHB_.h"
#include "Tvqm_CHK_.h"
#include "Tvqm_CMX_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDD_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_MEM_.h"
#include "VqRecordMask.h"
#include "VqmFormComponents.h"
#include "cmod_string.h"
#include "controls_support.h"
#include "db_fixture.h"

namespace vq {
namespace {

using vqtest::dt;

// Creates a T as a child of form and gives it the object name. The binding functions take the
// column and the kind from that name, so every control here is made through this helper.
template <class T>
T* named(QWidget* form, const char* name) {
    auto* w = new T(form);
    w->setObjectName(name);
    return w;
}

TEST(NameBinding, FieldAndKindFromTheName) {
    // Per these cases the column is what follows the second underscore: "VQM_EDT_A_B" keeps the
    // inner underscore as "A_B", a name with nothing after the kind gives an empty column, and an
    // upper-case prefix is accepted.
    for (auto [name, field] :
         {std::pair{"vqm_EDT_Bezeichnung", "Bezeichnung"}, {"vqm_EDT", ""}, {"VQM_EDT_A_B", "A_B"}})
        EXPECT_EQ(OdmFieldNameFromControlName(name), field) << name;
    QObject o;
    // Kinds come from the three letters after the prefix, read without regard to case ("mem" gives
    // 2). EDM, unknown letters, names without the prefix and the wrong prefix "xqm" all give 0.
    // The same numbers come back from OdmPullValueFromControl below.
    const std::pair<const char*, int> kinds[] = {
        {"vqm_LAB_x", 2}, {"vqm_EDI_x", 1}, {"vqm_EDD_x", 4}, {"vqm_EDC_x", 3}, {"vqm_CHK_x", 5},
        {"vqm_CHB_x", 5}, {"vqm_AHK_x", 1}, {"vqm_CMZ_x", 1}, {"vqm_mem_x", 2}, {"vqm_EDM_x", 0},
        {"vqm_XYZ_x", 0}, {"Button1", 0},   {"xqm_EDT_x", 0},
    };
    for (auto [name, kind] : kinds) {
        o.setObjectName(name);
        EXPECT_EQ(OdmControlValueKind(&o), kind) << name;
    }
}

TEST(NameBinding, PlainWidgetsPushAndPull) {
    auto form = vqtest::newForm();
    QWidget* f = form.get();
    int i = 0;
    QString s;
    double r = 0;

    auto* group = named<TRadioGroup>(f, "vqm_RBN_Art");
    group->SetItems({"a", "b"});
    // Pushing n selects item n-1 when that item exists, otherwise none. 2 gives 1; 0 and 3 (the
    // group has two items) give -1; 1 gives 0. Pulling then reads 1 for index 0, adding the one
    // back.
    for (auto [pushed, index] : {std::pair{2, 1}, {0, -1}, {3, -1}, {1, 0}}) {
        EXPECT_EQ(OdmPushValueToControl(group, pushed, "", 0), 1);
        EXPECT_EQ(group->ItemIndex(), index) << pushed;
    }
    EXPECT_EQ(OdmPullValueFromControl(group, i, s, r), 1);
    EXPECT_EQ(i, 1);

    auto* list = named<QListWidget>(f, "vqm_LST_Wahl");
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->addItems({"x", "y", "z"});
    // Item 0 is selected beforehand to show that the push clears earlier selections: afterwards
    // only item 1, for the pushed 2, is selected.
    list->item(0)->setSelected(true);
    EXPECT_EQ(OdmPushValueToControl(list, 2, "", 0), 1);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    OdmPullValueFromControl(list, i, s, r);
    EXPECT_EQ(i, 2);
    auto* notAList = named<QLabel>(f, "vqm_LST_Falsch");
    // The name claims a list, but the widget is a label, so the push does nothing and returns 0.
    EXPECT_EQ(OdmPushValueToControl(notAList, 1, "", 0), 0);

    // A plain combo with its companion of codes; nothing selected reads 0.
    auto* combo = named<QComboBox>(f, "vqm_CMB_Einheit");
    combo->addItems({"Stück", "Meter"});
    // The companion combo shares the column name under the prefix VQI_, and its items are the
    // codes row for row. Pushing 12 finds code "12" at index 1. Pushing 99 finds no code and
    // leaves no selection, so the pull overwrites the preset 5 with 0.
    auto* codes = named<QComboBox>(f, "VQI_CMB_Einheit");
    codes->addItems({"11", "12"});
    EXPECT_EQ(OdmPushValueToControl(combo, 12, "", 0), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    OdmPullValueFromControl(combo, i, s, r);
    EXPECT_EQ(i, 12);
    OdmPushValueToControl(combo, 99, "", 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    i = 5;
    OdmPullValueFromControl(combo, i, s, r);
    EXPECT_EQ(i, 0);
    // Without companion the combo keeps the pushed number.
    auto* lone = named<QComboBox>(f, "vqm_CMB_Allein");
    // The combo has no items at all, yet the pushed 7 is what the pull returns.
    OdmPushValueToControl(lone, 7, "", 0);
    OdmPullValueFromControl(lone, i, s, r);
    EXPECT_EQ(i, 7);

    auto* edit = named<QLineEdit>(f, "vqm_EDI_Zahl");
    // The number is shown as text. Text that is not a number pulls as 0.
    OdmPushValueToControl(edit, 42, "", 0);
    EXPECT_EQ(edit->text(), "42");
    edit->setText("x");
    OdmPullValueFromControl(edit, i, s, r);
    EXPECT_EQ(i, 0);

    auto* check = named<QCheckBox>(f, "vqm_AHK_Ja");
    // Any non-zero number checks the box. The pull reports kind 5 and reads 1, not the pushed 3.
    EXPECT_EQ(OdmPushValueToControl(check, 3, "", 0), 1);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(OdmPullValueFromControl(check, i, s, r), 5);
    EXPECT_EQ(i, 1);

    // Outputs of other kinds stay untouched; a name that takes no part is left alone.
    auto* label = named<QLabel>(f, "vqm_LAB_Titel");
    // i and r are preset to 9 so that any write to them by the label's pull would show.
    i = 9;
    r = 9;
    OdmPushValueToControl(label, 0, "Überschrift", 0);
    EXPECT_EQ(OdmPullValueFromControl(label, i, s, r), 2);
    EXPECT_EQ(s, "Überschrift");
    EXPECT_EQ(i, 9);
    EXPECT_EQ(r, 9);
    auto* other = named<QLineEdit>(f, "Edit1");
    // "Edit1" has no vqm_ prefix, so the push returns 0 and the given text "x" never arrives.
    EXPECT_EQ(OdmPushValueToControl(other, 1, "x", 1), 0);
    EXPECT_EQ(other->text(), "");
}

TEST(NameBinding, YesNoControlsReadAsOneOrZeroWhateverTheirCode) {
    auto form = vqtest::newForm();
    auto* chk = named<Tvqm_CHK_>(form.get(), "vqm_CHK_A");
    // The lower-case kind letters "chb" still bind as a yes/no control.
    auto* chb = named<Tvqm_CHB_>(form.get(), "vqm_chb_B");
    for (TCustomVqm* c : {static_cast<TCustomVqm*>(chk), static_cast<TCustomVqm*>(chb)}) {
        EXPECT_EQ(OdmPushValueToControl(c, 1, "", 0), 1);
        // i starts at 7 so the pull must overwrite it with exactly 1.
        int i = 7;
        QString s;
        double r = 0;
        EXPECT_EQ(OdmPullValueFromControl(c, i, s, r), 5);
        EXPECT_EQ(i, 1);
        OdmPushValueToControl(c, 0, "", 0);
        OdmPullValueFromControl(c, i, s, r);
        EXPECT_EQ(i, 0);
    }
}

// A record through a form of field controls and plain widgets, and back into another record.
TEST(RecordMask, PushPullAndChangeTests) {
    // Every field control is named after a TST_ column. LoadedAll runs once they all exist and
    // before the first push.
    auto form = vqtest::newForm();
    QWidget* f = form.get();
    auto* text = named<Tvqm_EDT_>(f, "vqm_EDT_TST_Text");
    auto* memo = named<Tvqm_MEM_>(f, "vqm_MEM_TST_Memo");
    // Upper-case prefix and lower-case column still bind, as the check of betrag after the push
    // shows.
    auto* betrag = named<Tvqm_EDC_>(f, "VQM_EDC_tst_betrag");
    auto* datum = named<Tvqm_EDD_>(f, "vqm_EDD_TST_Datum");
    auto* ja = named<Tvqm_CHK_>(f, "vqm_CHK_TST_Ja");
    auto* art = named<Tvqm_CMX_>(f, "vqm_CMX_TST_Art");
    art->VqmAddToList("1", "eins");
    art->VqmAddToList("4", "vier");
    auto* lfd = named<QLineEdit>(f, "vqm_EDI_TST_Lfd");
    // "TST_Fehlt" names no column of the record, so the push leaves this edit empty.
    auto* unbound = named<QLineEdit>(f, "vqm_EDT_TST_Fehlt");
    VqmFormComponents::Attach(f)->LoadedAll();

    vqtest::TVQRecord_Tst rec;
    rec.m_sTST_Text = "Lüftung";
    rec.m_sTST_Memo = "a\r\nb";
    rec.m_rTST_Betrag = 1234.567;
    rec.m_dTST_Datum = dt(2026, 12, 24, 8, 30);
    rec.m_bTST_Ja = true;
    rec.m_iTST_Art = 4;
    rec.m_iTST_Lfd = 3;
    PushIntoMask(rec, f);
    EXPECT_EQ(text->VqmText(), "Lüftung");
    EXPECT_EQ(memo->VqmText(), "a\r\nb");
    EXPECT_EQ(betrag->VqmValue(), 1234.567);
    EXPECT_EQ(datum->VqmValue(), dt(2026, 12, 24, 8, 30));
    EXPECT_TRUE(ja->VqmValue());
    EXPECT_EQ(art->ViewBox()->text(), "vier");
    EXPECT_EQ(lfd->text(), "3");
    EXPECT_EQ(unbound->text(), "");
    // ChangeInMask compares the record with the controls. It finds no change right after the push
    // and a change once the record's text differs.
    EXPECT_FALSE(ChangeInMask(rec, f));
    rec.m_sTST_Text = "Heizung";
    EXPECT_TRUE(ChangeInMask(rec, f));
    // PushIntoFrame also writes into the controls under f; the original text is then pushed back
    // for the pull below.
    PushIntoFrame(rec, f);
    EXPECT_EQ(text->VqmText(), "Heizung");
    rec.m_sTST_Text = "Lüftung";
    PushIntoMask(rec, f);

    vqtest::TVQRecord_Tst back;
    // Pulling into a fresh record must give every pushed value back, so comparing it with the mask
    // again finds no change.
    PullFromMask(back, f);
    EXPECT_EQ(back.m_sTST_Text, "Lüftung");
    EXPECT_EQ(back.m_sTST_Memo, "a\r\nb");
    EXPECT_EQ(back.m_rTST_Betrag, 1234.567);
    EXPECT_EQ(back.m_dTST_Datum, dt(2026, 12, 24, 8, 30));
    EXPECT_TRUE(back.m_bTST_Ja);
    EXPECT_EQ(back.m_iTST_Art, 4);
    EXPECT_EQ(back.m_iTST_Lfd, 3);
    EXPECT_FALSE(ChangeInMask(back, f));

    // A change in one control shows in the change tests of that column only.
    ja->SetVqmValue(false);
    EXPECT_TRUE(ChangeInMask(back, f));
    // ChangeInMaskField takes a column index of the record, here 8 for TST_Ja and 4 for TST_Text.
    EXPECT_TRUE(ChangeInMaskField(back, f, 8));   // TST_Ja
    EXPECT_FALSE(ChangeInMaskField(back, f, 4));  // TST_Text
    // An index that names no column matches no control.
    for (int index : {0, -1, 99}) {
        EXPECT_FALSE(ChangeInMaskField(back, f, index)) << index;
        EXPECT_FALSE(ChangeInFrameField(back, f, index)) << index;
    }
    // An empty date reads back as 0.
    datum->SetVqmValue(0);
    PullFromFrame(back, f);
    EXPECT_EQ(back.m_dTST_Datum, 0);
    // The same PullFromFrame also reads the unchecked box back as false.
    EXPECT_FALSE(back.m_bTST_Ja);
}

// A memo keeps CR LF line ends towards the database; a record holding the same text with LF or
// CR line ends is not changed by showing it.
TEST(RecordMask, MemoLineEndsAreNoChange) {
    auto form = vqtest::newForm();
    QWidget* f = form.get();
    named<Tvqm_MEM_>(f, "vqm_MEM_TST_Memo");
    VqmFormComponents::Attach(f)->LoadedAll();
    // Line feeds alone, carriage returns alone and CR LF all count as equal to what the memo
    // shows. An added character must still count as a change; 5 is TST_Memo's column index.
    for (const char* text : {"a\nb\n", "a\rb", "a\r\nb"}) {
        vqtest::TVQRecord_Tst rec;
        rec.m_sTST_Memo = text;
        PushIntoMask(rec, f);
        EXPECT_FALSE(ChangeInMask(rec, f)) << text;
        EXPECT_FALSE(ChangeInMaskField(rec, f, 5)) << text;
        rec.m_sTST_Memo += "x";
        EXPECT_TRUE(ChangeInMask(rec, f)) << text;
    }
}

// An amount field the user emptied goes into the record as the no-value mark, and the record's
// statements write it as no value.
class RecordMaskStatements : public ::testing::Test, public testsupport::DbFixture {
protected:
    // Each test starts with the TST table and a fixed user name, which the insert and update below
    // pass as well.
    void SetUp() override {
        exec(vqtest::kTstTable);
        login->SetUserNameCalc(ucFixNameFromHere);
        login->SetUserNameForDbFix("mm");
    }
};

TEST_F(RecordMaskStatements, EmptiedAmountIsWrittenAsNoValue) {
    auto form = vqtest::newForm();
    QWidget* f = form.get();
    auto* betrag = named<Tvqm_EDC_>(f, "vqm_EDC_TST_Betrag");
    named<Tvqm_EDT_>(f, "vqm_EDT_TST_Text");
    VqmFormComponents::Attach(f)->LoadedAll();
    vqtest::TVQRecord_Tst rec;
    rec.m_sTST_Text = "Heizung";
    rec.m_rTST_Betrag = 12.5;
    PushIntoMask(rec, f);
    // Edit mode is entered before clearing the editor. The empty editor then pulls as the no-value
    // mark rather than as 0.
    betrag->SetVqmEditMode(true);
    betrag->Editor()->clear();
    PullFromMask(rec, f);
    EXPECT_TRUE(IsNoValue(rec.m_rTST_Betrag));

    // In the fresh table the first insert gets id 1. Setting the column to 3 by hand first shows
    // that UpdateTable, restricted to TST_Betrag, writes NULL again.
    const int id = rec.InsertIntoTable("TST_Test", *sqx, "mm", nullptr, false);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM TST_Test WHERE TST_Betrag IS NULL"), "1");
    exec("UPDATE TST_Test SET TST_Betrag=3");
    EXPECT_EQ(rec.UpdateTable("TST_Test", *sqx, "mm", id, {"TST_Betrag"}), id);
    EXPECT_EQ(scalar("SELECT count(*) FROM TST_Test WHERE TST_Betrag IS NULL"), "1");
    // A typed amount is written as the number.
    betrag->Editor()->setText("7,25");
    PullFromMask(rec, f);
    EXPECT_EQ(rec.UpdateTable("TST_Test", *sqx, "mm", id, {"TST_Betrag"}), id);
    EXPECT_EQ(scalar("SELECT TST_Betrag FROM TST_Test"), "7,25");
}

// PushIntoFrame writes only to controls inside the given widget. The control beside the frame
// keeps its empty text although the record has a value for its column.
TEST(RecordMask, FrameTakesOnlyItsOwnControls) {
    auto form = vqtest::newForm();
    auto* frame = new QWidget(form.get());
    auto* inner = named<Tvqm_EDT_>(frame, "vqm_EDT_TST_Text");
    auto* outer = named<Tvqm_EDT_>(form.get(), "vqm_EDT_TST_KrzKorr");
    vqtest::TVQRecord_Tst rec;
    rec.m_sTST_Text = "innen";
    rec.m_sTST_KrzKorr = "außen";
    PushIntoFrame(rec, frame);
    EXPECT_EQ(inner->VqmText(), "innen");
    EXPECT_EQ(outer->VqmText(), "");
}

}  // namespace
}  // namespace vq
