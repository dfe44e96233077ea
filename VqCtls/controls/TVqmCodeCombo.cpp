/*
 * Implements a code-list field on a QComboBox, optionally paired with a read-only QLineEdit shown
 * outside edit mode. Items come from the code list through RebuildItems. Selection changes flow
 * through EditorChange to OnChange and the manager's buttons, and m_bSilent mutes that path while
 * items are rebuilt. The original value is kept twice, as an entry index and as that entry's text,
 * and GetVqmModified compares against both.
 */
#include "TVqmCodeCombo.h"

#include <QComboBox>
#include <QLineEdit>

#include "VqmColor.h"
#include "cmod_TypCodes.h"

namespace vq {

TVqmCodeCombo::TVqmCodeCombo(QWidget* parent, bool bViewBox)
    : TVqmCodeList(parent), m_bViewBox(bViewBox) {
    m_iVqmTypeCode = kDtInt;
    m_iVqmFieldCode = ControlCodeIndex("CMB");
}

QComboBox* TVqmCodeCombo::Combo() const {
    return qobject_cast<QComboBox*>(m_Edit);
}
QLineEdit* TVqmCodeCombo::ViewBox() const {
    return qobject_cast<QLineEdit*>(m_Edit3);
}

// The combo is editable only without a view box. Both index and text changes feed EditorChange.
// m_bFirstTime makes the first SetVqmText rebuild the items before it sets the text.
void TVqmCodeCombo::CreateEditors() {
    auto* c = new QComboBox(this);
    c->setMaxVisibleItems(20);
    c->setEditable(!m_bViewBox);
    c->setInsertPolicy(QComboBox::NoInsert);
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { EditorChange(c); });
    connect(c, &QComboBox::editTextChanged, this, [this, c] { EditorChange(c); });
    WatchClicks(c);
    m_Edit = c;
    if (m_bViewBox) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        m_Edit3 = box;
    } else {
        // No manager is linked yet: the edit-mode rule's view colour.
        ApplyBackground(c, ColorDisabled());
    }
    m_bFirstTime = true;
}

QString TVqmCodeCombo::GetEditorText() const {
    return Combo() ? Combo()->currentText() : QString();
}

// A non-editable combo can only select a matching entry; findText gives -1 for unknown text, which
// clears the selection.
void TVqmCodeCombo::SetEditorText(const QString& Value) {
    if (!Combo()) return;
    if (Combo()->isEditable())
        Combo()->setEditText(Value);
    else
        Combo()->setCurrentIndex(Combo()->findText(Value));
}

void TVqmCodeCombo::clearTexts() {
    if (Combo() && Combo()->isEditable()) Combo()->setEditText(QString());
    if (ViewBox()) ViewBox()->clear();
}

void TVqmCodeCombo::setTexts(const QString& s) {
    if (Combo() && Combo()->isEditable()) Combo()->setEditText(s);
    if (ViewBox()) ViewBox()->setText(s);
}

// m_bSilent keeps clear() and addItem() from reaching EditorChange. The selection ends at -1, and
// only an editable combo gets its previous text back.
void TVqmCodeCombo::RebuildItems() {
    if (!Combo()) return;
    m_bSilent = true;
    const QString text = Combo()->currentText();
    Combo()->clear();
    for (int i = 0; i < m_lCodes.size(); ++i) Combo()->addItem(GetListItemText(i));
    Combo()->setCurrentIndex(-1);
    if (Combo()->isEditable()) Combo()->setEditText(text);
    m_bSilent = false;
}

void TVqmCodeCombo::AddItem(const QString& sText) {
    if (!Combo()) return;
    m_bSilent = true;
    const int keep = Combo()->currentIndex();
    Combo()->addItem(sText);
    Combo()->setCurrentIndex(keep);
    m_bSilent = false;
}

int TVqmCodeCombo::ItemCount() const {
    return Combo() ? Combo()->count() : 0;
}
int TVqmCodeCombo::SelectedIndex() const {
    return Combo() ? Combo()->currentIndex() : -1;
}

void TVqmCodeCombo::SelectIndex(int i) {
    if (!Combo()) return;
    // Any index outside the items, such as 7 on five entries, selects none (-1).
    Combo()->setCurrentIndex(i >= 0 && i < Combo()->count() ? i : -1);
}

void TVqmCodeCombo::SetVqmValue(int v) {
    const int i = IndexOfCode(v);
    if (i >= 0) {
        SelectIndex(i);
        if (ViewBox()) ViewBox()->setText(Combo()->itemText(i));
    } else {
        SelectIndex(-1);
        if (m_bViewBox) clearTexts();
    }
    UpdateStateColor();
}

// Only the first call rebuilds the items and takes Value as the original text; later calls just
// set the editor text.
void TVqmCodeCombo::SetVqmText(const QString& Value) {
    if (m_bFirstTime) {
        RebuildItems();
        m_sValueOrg = Value;
        if (ViewBox()) ViewBox()->setText(Value);
        m_bFirstTime = false;
    }
    SetEditorText(Value);
    UpdateStateColor();
}

// The index is compared first; with the same index, an edited text such as "Rot " against "Rot"
// still counts as unchanged after trimming.
bool TVqmCodeCombo::GetVqmModified() const {
    if (SelectedIndex() != m_iValueOrgIndex) return true;
    return GetEditorText().trimmed() != m_sValueOrg.trimmed();
}

// An index past the items is treated as no selection. The original text is the entry's second
// token, so the comparison in GetVqmModified uses the entry's text rather than the displayed one.
void TVqmCodeCombo::VqmExecute_ValToOrg() {
    int i = SelectedIndex();
    if (i >= ItemCount()) i = -1;
    m_iValueOrgIndex = i;
    SelectIndex(i);
    if (i < 0) clearTexts();
    m_sValueOrg = EntryToken(i, 2);
    UpdateStateColor();
}

void TVqmCodeCombo::VqmExecute_OrgToVal() {
    const int i = m_iValueOrgIndex < ItemCount() ? m_iValueOrgIndex : -1;
    m_sValueOrg = EntryToken(i, 2);
    SelectIndex(i);
    setTexts(m_sValueOrg);
    UpdateStateColor();
}

void TVqmCodeCombo::EditorChange(QObject* Sender) {
    if (m_bSilent || !m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

void TVqmCodeCombo::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
    ApplyBackground(m_Edit3, m_iColor);
}

// With a view box, read-only mode shows the box, filled from the combo's current text, and hides
// the combo; focus follows whichever is visible.
void TVqmCodeCombo::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (!m_bViewBox) {
        if (Combo()) Combo()->setEnabled(!m_bVqmAusgabeFeld && Value);
    } else {
        const bool ro = m_bVqmAusgabeFeld || !Value;
        if (Combo()) Combo()->setEnabled(!ro);
        if (ViewBox()) {
            if (ro) ViewBox()->setText(Combo()->currentText());
            ViewBox()->setVisible(ro);
        }
        if (Combo()) Combo()->setVisible(!ro);
        setFocusProxy(ro ? m_Edit3 : m_Edit);
    }
    SetEnableButtons(Value);
    UpdateStateColor();
}

void TVqmCodeCombo::Loaded() {
    TVqm::Loaded();
    RebuildItems();
    // m_iVqmCodeIndex is 1-based, so 3 selects item 2 and 0 selects none; this selection then
    // becomes the original value.
    SelectIndex(m_iVqmCodeIndex >= 1 ? m_iVqmCodeIndex - 1 : -1);
    VqmExecute_ValToOrg();
    if (m_bViewBox) {
        ApplyBackground(m_Edit, LoadedColor(true));
        ApplyBackground(m_Edit3, LoadedColor(true));
        if (ViewBox()) {
            ViewBox()->setText(GetEditorText());
            ViewBox()->setVisible(!m_bVqmEditMode);
        }
        if (Combo()) Combo()->setVisible(m_bVqmEditMode);
        setFocusProxy(m_bVqmEditMode ? m_Edit : m_Edit3);
        m_bListLoaded = false;
    }
}

}  // namespace vq
