/*
 * Backs a code-list field with a TRadioGroup made in CreateEditors and reached again through
 * m_Edit, with one button per m_lCodes entry. The original value is kept twice: as the selected
 * index m_iValueOrgIndex, which GetVqmModified compares against, and as m_sValueOrg, the entry's
 * part before its first ';'. Loaded builds the buttons, selects the starting entry and takes it as
 * the original. Methods that change the selection or the mode end by repainting the state colour.
 */
#include "Tvqm_RBN_.h"

#include "TRadioGroup.h"
#include "VqmColor.h"
#include "cmod_TypCodes.h"

namespace vq {

Tvqm_RBN_::Tvqm_RBN_(QWidget* parent) : TVqmCodeList(parent) {
    m_iVqmTypeCode = kDtInt;
    m_iVqmFieldCode = ControlCodeIndex("RBN");
    RecreateEditors();
}

// nullptr while m_Edit is not a radio group, which is why every caller checks it.
TRadioGroup* Tvqm_RBN_::Group() const {
    return qobject_cast<TRadioGroup*>(m_Edit);
}

void Tvqm_RBN_::CreateEditors() {
    auto* g = new TRadioGroup(this, false);
    g->OnClick = [this, g] { EditorChange(g); };
    ApplyBackground(g, ColorDisabled());
    m_Edit = g;
    // Makes the next SetVqmText rebuild the buttons once.
    m_bFirstTime = true;
}

void Tvqm_RBN_::RebuildItems() {
    QStringList texts;
    for (int i = 0; i < m_lCodes.size(); ++i) texts << GetListItemText(i);
    if (Group()) Group()->SetItems(texts);
}

void Tvqm_RBN_::AddItem(const QString& sText) {
    if (!Group()) return;
    // The selected index is kept across SetItems, so appending does not move the selection.
    const int keep = Group()->ItemIndex();
    Group()->SetItems(Group()->Items() << sText);
    Group()->SetItemIndex(keep);
}

int Tvqm_RBN_::ItemCount() const {
    return Group() ? static_cast<int>(Group()->Items().size()) : 0;
}
int Tvqm_RBN_::SelectedIndex() const {
    return Group() ? Group()->ItemIndex() : -1;
}
void Tvqm_RBN_::SelectIndex(int i) {
    if (Group()) Group()->SetItemIndex(i);
}

QString Tvqm_RBN_::GetVqmText() const {
    const int i = SelectedIndex();
    return i < 0 ? QString() : GetListItemText(i);
}

void Tvqm_RBN_::SetVqmValue(int v) {
    const int i = IndexOfCode(v);
    if (i >= 0) SelectIndex(i);
    UpdateStateColor();
}

void Tvqm_RBN_::SetVqmText(const QString& Value) {
    // Only the first call after CreateEditors rebuilds the buttons and takes Value as the original
    // text; the text itself never selects an entry.
    if (m_bFirstTime) {
        const int keep = SelectedIndex();
        RebuildItems();
        SelectIndex(keep);
        m_sValueOrg = Value;
        m_bFirstTime = false;
    }
    UpdateStateColor();
}

bool Tvqm_RBN_::GetVqmModified() const {
    return SelectedIndex() != m_iValueOrgIndex;
}

void Tvqm_RBN_::VqmExecute_ValToOrg() {
    int i = SelectedIndex();
    // An index past the last button counts as none (-1), and m_sValueOrg becomes empty.
    if (i >= ItemCount()) i = -1;
    m_iValueOrgIndex = i;
    SelectIndex(i);
    m_sValueOrg = i < 0 ? QString() : m_lCodes[i].section(';', 0, 0);
    UpdateStateColor();
}

void Tvqm_RBN_::VqmExecute_OrgToVal() {
    const int i = m_iValueOrgIndex < ItemCount() ? m_iValueOrgIndex : -1;
    m_sValueOrg = i < 0 ? QString() : m_lCodes[i].section(';', 0, 0);
    SelectIndex(i);
    UpdateStateColor();
}

void Tvqm_RBN_::EditorChange(QObject* Sender) {
    // Clicks outside edit mode raise nothing and leave the colour as it is.
    if (!m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

void Tvqm_RBN_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (Group()) Group()->setEnabled(Value);
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_RBN_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
}

void Tvqm_RBN_::Loaded() {
    TVqm::Loaded();
    RebuildItems();
    // m_iVqmCodeIndex is 1-based: 2 selects the second button (index 1), and 0 or less selects
    // none. Taking this as the original starts the field unmodified.
    SelectIndex(m_iVqmCodeIndex >= 1 ? m_iVqmCodeIndex - 1 : -1);
    VqmExecute_ValToOrg();
}

}  // namespace vq
