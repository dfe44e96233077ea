// The field controls one by one: state colours, the original value and the modified test per
// control type, values as text, typed value and SQL literal, and typing into the nullable
// date, time and amount editors.
#include <gtest/gtest.h>

#include <limits>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "GlyphCheckBox.h"
#include "NullableCurrencyEdit.h"
#include "NullableDateEdit.h"
#include "TVQM_.h"
#include "Tvqm_CHB_.h"
#include "Tvqm_CHK_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDD_.h"
#include "Tvqm_EDI_.h"
#include "Tvqm_EDT_.h"
#include "Tvqm_LAB_.h"
#include "Tvqm_MEM_.h"
#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "cmod_string.h"
#include "controls_support.h"

namespace vq {
namespace {

using vqtest::dt;

TEST(VqmColor, StoredColoursAreBlueGreenRed) {
    EXPECT_EQ(ColorFromBgr(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBgr(0xFFE2C6), QColor(0xC6, 0xE2, 0xFF));
    EXPECT_EQ(BgrFromColor(QColor(0xC6, 0xE2, 0xFF)), 0xFFE2C6);
}

// The state colour rule over mode, output field, mandatory field and modification, with the
// manager's own colours (each one distinct) and without a manager (the default colours).
TEST(FieldControlColours, FollowModeKindAndModification) {
    auto form = vqtest::newForm();
    auto* vqm = new TVQM_(form.get());
    vqm->SetVqmColorEnabled(1);
    vqm->SetVqmColorDisabled(2);
    vqm->SetVqmColorForced(3);
    vqm->SetVqmColorChanged(4);
    vqm->SetVqmColorChangedDis(5);
    struct Case {
        bool edit, output, mandatory, modified;
        int withManager, withoutManager;
    };
    const Case cases[] = {
        {true, false, false, false, 1, 0xF5F5F5},  {true, false, false, true, 4, 0xC0FFFF},
        {true, false, true, false, 3, 0xF4DEA4},   {true, false, true, true, 4, 0xC0FFFF},
        {true, true, false, false, 2, 0xC8D0D4},   {true, true, false, true, 5, 0x80E0E0},
        {false, false, false, false, 2, 0xC8D0D4}, {false, false, false, true, 2, 0xC8D0D4},
        {false, true, false, true, 5, 0x80E0E0},   {false, false, true, false, 2, 0xC8D0D4},
    };
    for (const Case& c : cases) {
        for (bool linked : {true, false}) {
            auto* f = new Tvqm_EDT_(form.get());
            if (linked) f->SetVQM(vqm);
            f->SetVqmText("alt");
            f->SetVqmAusgabeFeld(c.output);
            f->SetVqmZwang(c.mandatory);
            f->SetVqmEditMode(c.edit);
            if (c.modified) f->Editor()->setText("neu");
            f->UpdateStateColor();
            const int want = linked ? c.withManager : c.withoutManager;
            EXPECT_EQ(f->StateColorVqm(), want)
                << "edit " << c.edit << " output " << c.output << " mandatory " << c.mandatory
                << " modified " << c.modified << " manager " << linked;
            EXPECT_EQ(f->Editor()->palette().color(QPalette::Base), ColorFromBgr(want));
            // A fixed colour wins in every state.
            f->SetColorVqm(0x123456);
            f->SetColorVqmUse(true);
            EXPECT_EQ(f->StateColorVqm(), 0x123456);
        }
    }
    // The manager's colours come from a linked login component.
}

TEST(FieldControlCaption, ArrangementFollowsPositionAndSizes) {
    auto form = vqtest::newForm();
    auto* f = new Tvqm_EDT_(form.get());
    f->SetLabel_Caption("Bezeichnung");
    EXPECT_EQ(f->CaptionLabel()->text(), "Bezeichnung : ");
    f->SetLabel_Pos(lpTop);
    EXPECT_EQ(f->CaptionLabel()->text(), "Bezeichnung : ");
    f->SetLabel_Pos(lpRight);
    EXPECT_EQ(f->CaptionLabel()->text(), "Bezeichnung");
    f->SetLabel_Pos(lpBottom);
    EXPECT_EQ(f->CaptionLabel()->text(), "Bezeichnung");
    // Selection button and unit caption exist only with the caption at the left.
    f->SetAuswahl_Visible(true);
    f->SetEinheit_Caption("EUR");
    EXPECT_EQ(f->AuswahlButton(), nullptr);
    EXPECT_EQ(f->EinheitLabel(), nullptr);
    f->SetLabel_Pos(lpLeft);
    ASSERT_NE(f->AuswahlButton(), nullptr);
    ASSERT_NE(f->EinheitLabel(), nullptr);
    EXPECT_EQ(f->EinheitLabel()->text(), "EUR");
    // The label button replaces the caption label and back.
    f->SetLabel_Button(true);
    EXPECT_EQ(f->CaptionLabel(), nullptr);
    ASSERT_NE(f->LabelButton(), nullptr);
    EXPECT_EQ(f->LabelButton()->text(), "Bezeichnung");
    f->SetLabel_Button(false);
    EXPECT_EQ(f->LabelButton(), nullptr);
    // A width of 0 removes the caption completely.
    f->SetLabel_Width(0);
    EXPECT_EQ(f->CaptionLabel(), nullptr);
    EXPECT_EQ(f->LabelButton(), nullptr);
    // An empty caption stays empty (no " : ").
    auto* g = new Tvqm_EDT_(form.get());
    EXPECT_EQ(g->CaptionLabel()->text(), "");
}

// Captions and units take their colours from the palette, so that a dark or high-contrast
// palette is kept; the text on the state colours (which come from the login file) stays
// readable whatever the palette.
TEST(FieldControlCaption, ColoursFollowThePalette) {
    auto form = vqtest::newForm();
    QPalette dark = form->palette();
    const QColor light(0xF0, 0xF0, 0xF0), dimmed(0x90, 0x90, 0x90);
    for (auto role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (auto role : {QPalette::WindowText, QPalette::Text}) {
        dark.setColor(role, light);
        dark.setColor(QPalette::Disabled, role, dimmed);
    }
    form->setPalette(dark);
    auto* f = new Tvqm_EDT_(form.get());
    f->SetLabel_Caption("Bezeichnung");
    f->SetEinheit_Caption("EUR");
    for (QLabel* l : {f->CaptionLabel(), f->EinheitLabel()}) {
        EXPECT_EQ(l->styleSheet(), "");
        EXPECT_EQ(l->palette().color(QPalette::Active, QPalette::WindowText), light);
    }
    f->SetEnabled(false);
    for (QLabel* l : {f->CaptionLabel(), f->EinheitLabel()}) {
        EXPECT_FALSE(l->isEnabled());
        EXPECT_EQ(l->palette().color(QPalette::Disabled, QPalette::WindowText), dimmed);
    }
    // Light text on the light view-mode colour would not be read: it turns black there, while a
    // field on the default palette keeps the palette's own dark text.
    f->UpdateStateColor();
    EXPECT_EQ(f->Editor()->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    auto other = vqtest::newForm();
    auto* g = new Tvqm_EDT_(other.get());
    g->UpdateStateColor();
    EXPECT_EQ(g->Editor()->palette().color(QPalette::Active, QPalette::Text),
              other->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(TextColorOn(QColor(0x20, 0x20, 0x20), light), light);
    EXPECT_EQ(TextColorOn(QColor(0x30, 0x30, 0x30), QColor(0x40, 0x40, 0x40)), QColor(Qt::white));
}

// The caption names the editors for screen readers, with or without a caption label, and an
// output field or a field without tab stop is passed by Tab.
TEST(FieldControlCaption, CaptionIsTheAccessibleNameAndOutputFieldsLeaveTheTabChain) {
    auto form = vqtest::newForm();
    auto* f = new Tvqm_EDT_(form.get());
    f->SetLabel_Width(0);
    f->SetLabel_Caption("Gr&öße && Maß");
    EXPECT_EQ(f->CaptionLabel(), nullptr);
    EXPECT_EQ(f->Editor()->accessibleName(), "Größe & Maß");
    auto* d = new Tvqm_EDD_(form.get());
    d->SetLabel_Caption("Stand");
    EXPECT_EQ(d->DateEditor()->accessibleName(), "Stand");
    EXPECT_EQ(d->TimeEditor()->accessibleName(), "Stand (Uhrzeit)");
    const Qt::FocusPolicy own = f->Editor()->focusPolicy();
    EXPECT_TRUE(own & Qt::TabFocus);
    f->SetVqmAusgabeFeld(true);
    EXPECT_EQ(f->Editor()->focusPolicy(), Qt::ClickFocus);
    f->SetVqmAusgabeFeld(false);
    EXPECT_EQ(f->Editor()->focusPolicy(), own);
    // A field a form only shows leaves the tab chain too, and keeps its colours.
    f->SetTabStop(false);
    EXPECT_EQ(f->Editor()->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(f->VqmAusgabeFeld());
    f->SetTabStop(true);
    EXPECT_EQ(f->Editor()->focusPolicy(), own);
}

TEST(FieldControlCaption, InitialSizesAndHeightAtTheFinishingStep) {
    auto form = vqtest::newForm();
    auto* f = new Tvqm_EDT_(form.get());
    EXPECT_EQ(f->Label_Height(), 13);
    EXPECT_FALSE(f->Label_AutoSize());
    EXPECT_EQ(f->Label_Width(), 100);
    EXPECT_EQ((new Tvqm_EDD_(form.get()))->VqmFieldWidth2(), 80);
    for (auto [height, minimum] : {std::pair{0, 21}, {30, 30}, {-1, 25}}) {
        auto* g = new Tvqm_EDT_(form.get());
        g->setMinimumHeight(25);
        g->SetHeightVqm(height);
        g->Loaded();
        EXPECT_EQ(g->minimumHeight(), minimum) << height;
    }
    // The integer field is 21 high whatever the form says.
    auto* i = new Tvqm_EDI_(form.get());
    i->SetHeightVqm(30);
    i->Loaded();
    EXPECT_EQ(i->minimumHeight(), 21);
}

TEST(FieldControlCaption, SelectionButtonRaisesItsEventUnlessCancelled) {
    auto form = vqtest::newForm();
    struct Probe : Tvqm_EDT_ {
        int actions = 0;
        void DoAuswahl() override { ++actions; }
    };
    auto* f = new Probe;
    f->setParent(form.get());
    f->SetAuswahl_Visible(true);
    f->AuswahlButton()->click();  // no handler: no built-in action either
    EXPECT_EQ(f->actions, 0);
    bool cancel = false;
    int raised = 0;
    f->OnAuswahlClick = [&](TCustomVqm*, bool& DoCancel) {
        ++raised;
        DoCancel = cancel;
    };
    f->AuswahlButton()->click();
    cancel = true;
    f->AuswahlButton()->click();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(f->actions, 1);
}

TEST(FieldControlNames, ColumnComesFromNameOrFieldname) {
    auto form = vqtest::newForm();
    auto* f = new Tvqm_EDT_(form.get());
    const std::pair<const char*, const char*> cases[] = {
        {"vqm_EDT_Bezeichnung", "Bezeichnung"},
        {"VQM_EDT_MSR_Text", "MSR_Text"},
        {"vqm_EDT", ""},
        {"Edit1", ""},
    };
    for (auto [name, column] : cases) {
        f->setObjectName(name);
        EXPECT_EQ(f->GetVqmCalcFieldName(), column) << name;
    }
    f->SetVqmFieldname("MSR_Kurz");
    EXPECT_EQ(f->GetVqmCalcFieldName(), "MSR_Kurz");
    f->SetVqmFieldname("  ");
    EXPECT_EQ(f->GetVqmCalcFieldName(), "");  // name "Edit1" has no column
}

TEST(FieldControlConversions, TextAsBooleanIntegerAndFloat) {
    auto form = vqtest::newForm();
    auto* f = new Tvqm_EDT_(form.get());
    for (auto [text, expected] : {std::pair{"", false}, {"0", false}, {"00", true}, {"1", true}}) {
        f->SetText(text);
        EXPECT_EQ(f->AsBoolean(), expected) << text;
    }
    f->SetText("abc");
    EXPECT_EQ(f->AsInteger(), 0);
    EXPECT_EQ(f->AsFloat(), 0);
    f->SetAsFloat(2.5);
    EXPECT_EQ(f->Text(), "2,5");
    EXPECT_EQ(f->AsFloat(), 2.5);
}

// The modified test of each control type: after its first value, after a change by the user
// and after the change is undone.
// A text field is one line: what is pasted into it from elsewhere (a table with tabs and line
// breaks, a control character) reaches neither the field's value nor the database.
TEST(FieldControlText, PastedLineBreaksTabsAndControlCharactersDoNotStay) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_EDT_(form.get());
    c->SetVqmText("");
    c->SetVqmEditMode(true);
    form->show();
    QLineEdit* e = c->Editor();
    e->setFocus();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Pumpe\r\nGebläse\tRührwerk") +
                                          QChar(0) + QChar(0x1b) + "X");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c->VqmText().toStdString(), "Pumpe Gebläse RührwerkX");
    EXPECT_EQ(e->cursorPosition(), e->text().size());
    EXPECT_EQ(EinzeilenText(QString::fromUtf8("a\nb\u2028c")).toStdString(), "a b c");
    // What the program itself writes into the field stays as it is.
    c->SetVqmText("Zeile");
    EXPECT_EQ(c->VqmText().toStdString(), "Zeile");
}

TEST(FieldControlModified, PerControlType) {
    auto form = vqtest::newForm();
    struct Case {
        const char* name;
        std::function<TCustomVqm*()> make;
        std::function<void(TCustomVqm*)> change, undo;
    };
    const Case cases[] = {
        {"EDT",
         [&] {
             auto* c = new Tvqm_EDT_(form.get());
             c->SetVqmText("Bau");
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_EDT_*>(c)->Editor()->setText("Bau 2"); },
         [](TCustomVqm* c) { static_cast<Tvqm_EDT_*>(c)->Editor()->setText("Bau"); }},
        {"EDI",
         [&] {
             auto* c = new Tvqm_EDI_(form.get());
             c->SetVqmValue(7);
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_EDI_*>(c)->Editor()->setValue(8); },
         [](TCustomVqm* c) { static_cast<Tvqm_EDI_*>(c)->Editor()->setValue(7); }},
        {"EDC",
         [&] {
             auto* c = new Tvqm_EDC_(form.get());
             c->SetVqmText("12,5");
             c->SetVqmValue(12.5);
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_EDC_*>(c)->SetVqmValue(12.501); },
         [](TCustomVqm* c) { static_cast<Tvqm_EDC_*>(c)->SetVqmValue(12.5000001); }},
        {"EDD",
         [&] {
             auto* c = new Tvqm_EDD_(form.get());
             c->SetVqmText("20261224083000");
             c->SetVqmValue(dt(2026, 12, 24, 8, 30));
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_EDD_*>(c)->SetVqmValue(dt(2026, 12, 25, 8, 30)); },
         [](TCustomVqm* c) { static_cast<Tvqm_EDD_*>(c)->SetVqmValue(dt(2026, 12, 24, 8, 30)); }},
        {"MEM",
         [&] {
             auto* c = new Tvqm_MEM_(form.get());
             c->SetVqmText("a\r\nb");
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_MEM_*>(c)->Editor()->setPlainText("a\nb\nc"); },
         [](TCustomVqm* c) { static_cast<Tvqm_MEM_*>(c)->Editor()->setPlainText("a\nb"); }},
        {"CHK",
         [&] {
             auto* c = new Tvqm_CHK_(form.get());
             c->SetVqmText("1");
             return c;
         },
         [](TCustomVqm* c) { static_cast<Tvqm_CHK_*>(c)->SetVqmValue(false); },
         [](TCustomVqm* c) { static_cast<Tvqm_CHK_*>(c)->SetVqmValue(true); }},
    };
    for (const Case& k : cases) {
        TCustomVqm* c = k.make();
        c->SetVqmEditMode(true);
        EXPECT_FALSE(c->GetVqmModified()) << k.name << " after its first value";
        k.change(c);
        EXPECT_TRUE(c->GetVqmModified()) << k.name << " after a change";
        k.undo(c);
        EXPECT_FALSE(c->GetVqmModified()) << k.name << " after the change is undone";
        k.change(c);
        c->VqmExecute_OrgToVal();
        EXPECT_FALSE(c->GetVqmModified()) << k.name << " after the original is put back";
        k.change(c);
        c->VqmExecute_ValToOrg();
        EXPECT_FALSE(c->GetVqmModified()) << k.name << " after the value became original";
    }
    // A label is never modified and never in edit mode.
    auto* lab = new Tvqm_LAB_(form.get());
    lab->SetVqmText("x");
    lab->SetVqmEditMode(true);
    lab->SetVqmText("y");
    EXPECT_FALSE(lab->GetVqmModified());
    EXPECT_FALSE(lab->VqmEditMode());
    lab->SetVqmValue("z");  // dropped
    EXPECT_EQ(lab->VqmValue(), "y");
}

TEST(FieldControlModified, ChangesOutsideEditModeNotifyNobody) {
    auto form = vqtest::newForm();
    auto* vqm = new TVQM_(form.get());
    int notified = 0, changes = 0;
    vqm->OnVqmChangeClick = [&](QObject*, bool) { ++notified; };
    auto* edt = new Tvqm_EDT_(form.get());
    edt->SetVQM(vqm);
    edt->OnChange = [&](QObject*) { ++changes; };
    edt->SetVqmText("a");
    edt->Editor()->setText("b");
    auto* mem = new Tvqm_MEM_(form.get());
    mem->SetVQM(vqm);
    mem->SetVqmText("a");
    mem->Editor()->setPlainText("b");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(mem->GetVqmModified());  // a memo changed in view mode is never modified
    edt->SetVqmEditMode(true);
    edt->Editor()->setText("c");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(changes, 1);
}

TEST(FieldControlMemo, DatabaseLineEndsDoNotReadAsModified) {
    auto form = vqtest::newForm();
    auto* mem = new Tvqm_MEM_(form.get());
    mem->SetVqmText("Zeile 1\r\nZeile 2\rZeile 3");
    mem->SetVqmEditMode(true);
    EXPECT_FALSE(mem->GetVqmModified());
    EXPECT_EQ(mem->VqmText(), "Zeile 1\r\nZeile 2\r\nZeile 3");
    EXPECT_EQ(mem->VqmTextMitTags(), "Zeile 1\r\nZeile 2\r\nZeile 3\r\n");
    EXPECT_EQ(mem->VqmTextSQL("ADOMDB"), "'Zeile 1\r\nZeile 2\r\nZeile 3'");
}

TEST(FieldControlDate, StampRules) {
    auto form = vqtest::newForm();
    auto* d = new Tvqm_EDD_(form.get());
    // Date only: 31.12.1899 is no date, the stamp is empty and writes NULL.
    d->SetVqmFieldWidth2(0);
    d->DateEditor()->setText("31.12.1899");
    EXPECT_EQ(d->VqmText(), "");
    EXPECT_EQ(d->VqmTextSQL("ADOMDB"), "NULL");
    d->DateEditor()->setText("24.12.2026");
    EXPECT_EQ(d->VqmText(), "20261224000000");
    // With the time part: an empty date and a time give a time-only stamp, which is set.
    d->SetVqmFieldWidth2(80);
    d->DateEditor()->setText("");
    d->TimeEditor()->setText("08:30:00");
    EXPECT_EQ(d->VqmText(), "18991230083000");
    d->DateEditor()->setText("24.12.2026");
    EXPECT_EQ(d->VqmText(), "20261224083000");
    EXPECT_EQ(d->VqmTextSQL("ADOMDB"), "#12-24-2026 08.30.00#");
    EXPECT_EQ(d->VqmValue(), dt(2026, 12, 24, 8, 30));
    // Writing a value fills both editors; writing no date empties them.
    d->SetVqmValue(dt(2027, 1, 2, 17, 5, 9));
    EXPECT_EQ(d->DateEditor()->text(), "02.01.2027");
    EXPECT_EQ(d->TimeEditor()->text(), "17:05:09");
    d->SetVqmValue(0);
    EXPECT_EQ(d->DateEditor()->text(), "");
    EXPECT_EQ(d->TimeEditor()->text(), "");

    // Clearing the date of a control whose original was empty: not modified.
    auto* e = new Tvqm_EDD_(form.get());
    e->SetVqmFieldWidth2(0);
    e->SetVqmText("");
    e->DateEditor()->setText("01.02.2026");
    EXPECT_TRUE(e->GetVqmModified());
    e->DateEditor()->setText("");
    EXPECT_FALSE(e->GetVqmModified());
    e->SetVqmZwang(true);
    EXPECT_FALSE(e->GetVqmIsPlausiZwang());
}

TEST(FieldControlAmount, NullValueWritesNullAndViewModeIgnoresText) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_EDC_(form.get());
    c->SetVqmText("");
    EXPECT_EQ(c->VqmValue(), kNoValueConversion);
    EXPECT_EQ(c->VqmTextSQL("ADOMDB"), "NULL");
    EXPECT_FALSE(c->GetVqmModified());
    c->SetVqmValue(1234.5);
    EXPECT_EQ(c->Editor()->text(), "1.234,50");
    EXPECT_EQ(c->VqmTextSQL("ADOMDB"), "1234.5");
    EXPECT_TRUE(c->GetVqmModified());
    // In view mode a written text is ignored, a written value is not.
    c->SetVqmText("7");
    EXPECT_EQ(c->VqmValue(), 1234.5);
    c->SetVqmEditMode(true);
    c->SetVqmText("7");
    EXPECT_EQ(c->VqmValue(), 7);
    c->SetVqmZwang(true);
    EXPECT_TRUE(c->GetVqmIsPlausiZwang());
    c->SetVqmValue(0.0001);
    EXPECT_FALSE(c->GetVqmIsPlausiZwang());
}

// A display format with sections and a currency sign: the positive section gives the decimal
// places and the suffix; typed amounts with or without the sign read the same.
TEST(FieldControlAmount, DisplayFormatWithSuffix) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_EDC_(form.get());
    c->SetVqmValue(1234.5);
    c->SetVqmDblDisplayFormat(",0.00 €;-,0.00 €;#");
    EXPECT_EQ(c->VqmDblDecimals(), 2);
    EXPECT_EQ(c->Editor()->text(), "1.234,50 €");
    c->SetVqmValue(-0.5);
    EXPECT_EQ(c->Editor()->text(), "-0,50 €");
    EXPECT_EQ(c->VqmTextSQL("ADOMDB"), "-0.5");
    c->SetVqmEditMode(true);
    for (auto [typed, value] : {std::pair{"12,5", 12.5}, {"1.000 €", 1000.0}, {"7,25€", 7.25}}) {
        c->Editor()->setText(QString::fromUtf8(typed));
        EXPECT_TRUE(c->Editor()->IsValidInput()) << typed;
        EXPECT_DOUBLE_EQ(c->VqmValue(), value) << typed;
    }
    c->Editor()->setText("12 $");
    EXPECT_FALSE(c->Editor()->IsValidInput());
    c->SetVqmDblDisplayFormat(",0.000");
    c->SetVqmValue(2);
    EXPECT_EQ(c->Editor()->text(), "2,000");
    // A sum beyond every number shows as the reports write it.
    c->SetVqmValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(c->Editor()->text(), "INF");
}

// Typed amounts hold at most 15 digits and the decimals shown; InputError says why a text is
// refused, and such a text stands in red although the field colours itself as changed. A field
// that keeps a refused text counts as changed, so that saving reaches the form and the form can
// refuse it.
TEST(FieldControlAmount, TypedAmountsBeyondWhatIsStoredExactlyAreRefused) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_EDC_(form.get());
    c->SetVqmDblDisplayFormat(",0.00 €;-,0.00 €;#");
    c->SetVqmValue(5);
    c->VqmExecute_ValToOrg();
    c->SetVqmEditMode(true);
    c->Editor()->SetRevertInvalid(false);
    struct Case {
        std::string typed;
        const char* error;  // a part of the message; "" for a valid amount
    };
    const Case cases[] = {
        {"999.999.999.999,99 €", ""},
        {"0,000000000000001", "mehr als 2 Nachkommastellen"},
        {"0001,50", ""},                    // leading zeros hold no digit
        {"-999.999.999.999.999,00 €", ""},  // nor do zeros at the end of the decimals
        {"10.000.000.000.000,50", ""},
        {"10.000.000.000.000,05", "mehr als 15 Stellen"},
        {"1.000.000.000.000.000,00", "mehr als 15 Stellen"},
        {"1234567890123456", "mehr als 15 Stellen"},
        {"1" + std::string(308, '0'), "mehr als 15 Stellen"},
        {"1,234", "mehr als 2 Nachkommastellen"},
        {"abc", "ist kein Betrag"},
        {"1,5E300", "ist kein Betrag"},
        {"1,234.56", "ist kein Betrag"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed.substr(0, 24));
        const double before = c->VqmValue();
        c->Editor()->setText(QString::fromStdString(k.typed));
        const std::string error = c->Editor()->InputError().toStdString();
        EXPECT_EQ(error.empty(), std::string(k.error).empty()) << error;
        EXPECT_NE(error.find(k.error), std::string::npos) << error;
        EXPECT_EQ(c->Editor()->IsValidInput(), error.empty());
        for (auto group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(c->Editor()->palette().color(group, QPalette::Text) ==
                          NullableCurrencyEdit::kUngueltig,
                      !error.empty());
        EXPECT_TRUE(c->GetVqmModified());
        emit c->Editor()->editingFinished();
        if (!error.empty()) {
            EXPECT_EQ(c->Editor()->text().toStdString(), k.typed);  // kept, not put back
            EXPECT_EQ(c->VqmValue(), before);                       // the amount accepted last
        }
    }
    // Program values are exact whatever their size.
    c->SetVqmValue(1e20);
    EXPECT_TRUE(c->Editor()->IsValidInput());
    EXPECT_EQ(c->VqmValue(), 1e20);
}

// Whatever amount the field takes, it takes back as it shows it: typed as shown, the text is
// valid and stands for the same amount.
TEST(FieldControlAmount, WhatItShowsItTakesBack) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_EDC_(form.get());
    c->SetVqmDblDisplayFormat(",0.00 €;-,0.00 €;#");
    c->SetVqmEditMode(true);
    for (const double v : {999999999999999.0, -999999999999999.0, 1e13, 12345678901234.5,
                           9999999999999.99, 100000000000000.0, 0.01, -0.5}) {
        SCOPED_TRACE(v);
        c->SetVqmValue(v);
        const QString shown = c->Editor()->text();
        c->Editor()->clear();
        for (const QChar ch : shown) {
            if (ch.unicode() < 128)
                QTest::keyClick(c->Editor(), ch.toLatin1());
            else  // "€", as the keyboard gives it: a key with its text
                QTest::sendKeyEvent(QTest::Click, c->Editor(), Qt::Key_unknown, QString(ch), {});
        }
        EXPECT_EQ(c->Editor()->InputError().toStdString(), "") << shown.toStdString();
        EXPECT_EQ(c->VqmValue(), v) << shown.toStdString();
    }
}

TEST(FieldControlYesNo, TextsPicturesAndLiterals) {
    auto form = vqtest::newForm();
    auto* c = new Tvqm_CHK_(form.get());
    c->resize(200, 30);
    form->show();
    c->SetVqmTextForTrue("Ja");
    c->SetVqmTextForFalse("Nein");
    for (auto [text, checked] : {std::pair{"nein", false},
                                 {"NEIN", false},
                                 {"", true},
                                 {"Ja", true},
                                 {"irgendwas", true}}) {
        c->SetVqmText(text);
        EXPECT_EQ(c->VqmValue(), checked) << text;
        EXPECT_EQ(c->VqmText(), checked ? "Ja" : "Nein");
    }
    EXPECT_EQ(c->VqmTextSQL("ADOMDB"), "TRUE");
    EXPECT_EQ(c->VqmTextSQL("MYSQL"), "1");
    // Pictures: view mode, edit mode, changed.
    c->VqmExecute_ValToOrg();
    EXPECT_EQ(c->ShownPicture(), CheckPicture::Output);
    c->SetVqmEditMode(true);
    EXPECT_EQ(c->ShownPicture(), CheckPicture::Input);
    QTest::mouseClick(c->CheckBox(), Qt::LeftButton);
    EXPECT_EQ(c->ShownPicture(), CheckPicture::Change);
    EXPECT_TRUE(c->GetVqmModified());
    // In view mode the user cannot toggle it.
    c->SetVqmEditMode(false);
    const bool before = c->VqmValue();
    QTest::mouseClick(c->CheckBox(), Qt::LeftButton);
    EXPECT_EQ(c->VqmValue(), before);
    // The caption of the small control sits in the box.
    auto* b = new Tvqm_CHB_(form.get());
    b->SetLabel_Caption("Im Bericht drucken");
    EXPECT_EQ(b->CheckBox()->text(), "Im Bericht drucken");
    EXPECT_EQ(b->CaptionLabel(), nullptr);
    EXPECT_EQ(b->BitmapForInput().size(), QSize(30, 15));
    EXPECT_EQ(c->BitmapForInput().size(), QSize(48, 24));
}

// A click in edit mode raises the form's click event of either yes/no control once; the manager
// hears of a click on the control with its caption in the box once more than on the other.
TEST(FieldControlYesNo, ClickRaisesTheFormsEventOnce) {
    auto form = vqtest::newForm();
    auto* vqm = new TVQM_(form.get());
    int notified = 0;
    vqm->OnVqmChangeClick = [&](QObject*, bool) { ++notified; };
    auto count = [&](Tvqm_CHK_* c) {
        c->resize(200, 30);
        c->show();
        c->SetVQM(vqm);
        int clicks = 0;
        c->OnClick = [&](QObject*) { ++clicks; };
        c->SetVqmEditMode(true);
        notified = 0;
        QTest::mouseClick(c->CheckBox(), Qt::LeftButton);
        EXPECT_TRUE(c->VqmValue());
        EXPECT_EQ(clicks, 1);
        const int heard = notified;
        // In view mode the click reaches the form's event no more.
        c->SetVqmEditMode(false);
        QTest::mouseClick(c->CheckBox(), Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        return heard;
    };
    form->show();
    const int chk = count(new Tvqm_CHK_(form.get()));
    const int chb = count(new Tvqm_CHB_(form.get()));
    EXPECT_EQ(chb, chk + 1);
}

// Typing into the nullable editors: empty, valid and invalid input.
TEST(NullableEditors, TypedGermanInput) {
    vqtest::app();
    QWidget host;
    auto* date = new NullableDateEdit(&host);
    auto* amount = new NullableCurrencyEdit(&host);
    auto* time = new NullableTimeEdit(&host);
    auto* other = new QLineEdit(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    struct Case {
        const char* typed;
        const char* shownAfter;  // after leaving the editor
        bool valid;
    };
    const Case dates[] = {{"", "", true},
                          {"24.12.2026", "24.12.2026", true},
                          {"1.2.26", "01.02.2026", true},
                          {"31.02.2026", "01.02.2026", false},  // the last valid text is back
                          {"abc", "01.02.2026", false}};
    for (const Case& c : dates) {
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, c.typed);
        EXPECT_EQ(date->IsValidInput(), c.valid) << c.typed;
        other->setFocus();  // leaving the editor
        EXPECT_EQ(date->text(), c.shownAfter) << c.typed;
    }
    EXPECT_EQ(date->Date(), dt(2026, 2, 1));
    date->clear();
    EXPECT_EQ(date->Date(), 0);

    const Case amounts[] = {{"", "", true},
                            {"1.234,5", "1.234,50", true},
                            {"-3", "-3,00", true},
                            {"12,3,4", "-3,00", false},
                            {"1.23", "-3,00", false}};
    for (const Case& c : amounts) {
        amount->selectAll();
        amount->del();
        QTest::keyClicks(amount, c.typed);
        EXPECT_EQ(amount->IsValidInput(), c.valid) << c.typed;
        emit amount->editingFinished();
        EXPECT_EQ(amount->text(), c.shownAfter) << c.typed;
    }
    EXPECT_EQ(amount->Value(), -3);
    amount->clear();
    EXPECT_EQ(amount->Value(), kNoValueConversion);

    const Case times[] = {{"8:3", "08:03:00", true}, {"25:00", "08:03:00", false}, {"", "", true}};
    for (const Case& c : times) {
        time->selectAll();
        time->del();
        QTest::keyClicks(time, c.typed);
        EXPECT_EQ(time->IsValidInput(), c.valid) << c.typed;
        emit time->editingFinished();
        EXPECT_EQ(time->text(), c.shownAfter) << c.typed;
    }
}

}  // namespace
}  // namespace vq
