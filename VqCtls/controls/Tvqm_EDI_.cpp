/*
 * Integer field whose editor is a QSpinBox, with the original value kept as the spin box's trimmed
 * text and compared as text to decide whether the field is modified. Values come in through
 * SetVqmText or SetVqmValue, and both write the spin box through SetEditorText. Because
 * CreateEditors sets m_bFirstTime, the first of these writes after the editor is built also fixes
 * the original. The range setters store a bound and call applyRange. Change and click
 * notifications are passed on only in edit mode; each then refreshes the state colour and the
 * notify buttons.
 */
#include "Tvqm_EDI_.h"

#include <QLineEdit>
#include <QSpinBox>
#include <climits>

#include "VqmColor.h"
#include "cmod_TypCodes.h"
#include "cmod_string.h"

namespace vq {

Tvqm_EDI_::Tvqm_EDI_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtInt;
    m_iVqmFieldCode = ControlCodeIndex("EDI");
    RecreateEditors();
}

QSpinBox* Tvqm_EDI_::Editor() const {
    return qobject_cast<QSpinBox*>(m_Edit);
}

void Tvqm_EDI_::CreateEditors() {
    auto* e = new QSpinBox(this);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts with the whole int range; a narrower range set later through applyRange makes
    // QSpinBox clamp its current value.
    e->setRange(INT_MIN, INT_MAX);
    // The lambda captures e so EditorChange gets the spin box itself as sender.
    connect(e, &QSpinBox::textChanged, this, [this, e] { EditorChange(e); });
    WatchClicks(e);
    m_Edit = e;
    m_bFirstTime = true;
}

void Tvqm_EDI_::applyRange() {
    if (!Editor()) return;
    // Both bounds 0 means unbounded, so a range of exactly 0..0 cannot be set. Order matters:
    // SetVqmIntMinimum(5) while the maximum is still 0 calls setRange(5, 0), and QSpinBox then
    // allows only 5 until the maximum is set.
    if (m_iVqmIntMinimum == 0 && m_iVqmIntMaximum == 0)
        Editor()->setRange(INT_MIN, INT_MAX);
    else
        Editor()->setRange(m_iVqmIntMinimum, m_iVqmIntMaximum);
}

void Tvqm_EDI_::SetVqmIntMinimum(int v) {
    m_iVqmIntMinimum = v;
    applyRange();
}
void Tvqm_EDI_::SetVqmIntMaximum(int v) {
    m_iVqmIntMaximum = v;
    applyRange();
}

void Tvqm_EDI_::SetEditorText(const QString& Value) {
    if (Editor()) Editor()->setValue(TextToInt(Value.toStdString(), 0));
}

QString Tvqm_EDI_::GetEditorText() const {
    // cleanText drops any prefix and suffix; trimming keeps surrounding blanks out of the
    // comparison with m_sValueOrg.
    return Editor() ? Editor()->cleanText().trimmed() : QString();
}

void Tvqm_EDI_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
}

void Tvqm_EDI_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (auto* e = Editor()) {
        // Output fields stay read-only even in edit mode, and a read-only spin box also loses its
        // arrows.
        const bool ro = m_bVqmAusgabeFeld || !Value;
        e->setReadOnly(ro);
        e->setButtonSymbols(ro ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    }
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_EDI_::EditorChange(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

void Tvqm_EDI_::EditorClick(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnClick) OnClick(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

bool Tvqm_EDI_::GetVqmModified() const {
    // Both sides are in the editor's text form, since m_sValueOrg comes from GetEditorText or
    // QString::number.
    return GetEditorText() != m_sValueOrg;
}

void Tvqm_EDI_::SetVqmText(const QString& Value) {
    SetEditorText(Value);
    // Only the first write after CreateEditors becomes the original; later writes count as changes
    // until VqmExecute_ValToOrg takes them over.
    if (m_bFirstTime) {
        m_sValueOrg = GetEditorText();
        m_bFirstTime = false;
    }
    UpdateStateColor();
}

void Tvqm_EDI_::VqmExecute_ValToOrg() {
    m_sValueOrg = GetEditorText();
    UpdateStateColor();
}

void Tvqm_EDI_::VqmExecute_OrgToVal() {
    SetEditorText(m_sValueOrg);
    UpdateStateColor();
}

QString Tvqm_EDI_::VqmTextSQL(const std::string&) const {
    // The plain decimal number, whatever the database type.
    return QString::number(GetVqmValue());
}

void Tvqm_EDI_::Loaded() {
    TVqm::Loaded();
    ApplyBackground(m_Edit, LoadedColor(false));
    setMinimumHeight(21);
}

int Tvqm_EDI_::GetVqmValue() const {
    return TextToInt(GetEditorText().toStdString(), 0);
}
int Tvqm_EDI_::GetVqmValueOrg() const {
    return TextToInt(m_sValueOrg.toStdString(), 0);
}
void Tvqm_EDI_::SetVqmValue(int v) {
    SetEditorText(QString::number(v));
    if (m_bFirstTime) {
        m_sValueOrg = GetEditorText();
        m_bFirstTime = false;
    }
}
// Only the original changes, and the editor keeps its value; GetVqmModified then compares the
// editor text with QString::number(v).
void Tvqm_EDI_::SetVqmValueOrg(int v) {
    m_sValueOrg = QString::number(v);
}

void Tvqm_EDI_::SetVqmAlignment(Qt::Alignment a) {
    m_oAlignment = a;
    // Vertical centring is always added to the requested horizontal alignment.
    if (Editor()) Editor()->setAlignment(a | Qt::AlignVCenter);
}

}  // namespace vq
