/*
 * Drives an amount field through a nullable currency editor: the null value, limits, decimals and
 * suffix are passed on to the editor, and values are read back from it. The first written text
 * fixes the original, both as number and as text. ValToOrg and OrgToVal copy between the editor
 * and that original. Edit mode sets read-only and the background colour, and editor changes reach
 * OnChange only in edit mode.
 */
#include "Tvqm_EDC_.h"

#include <cmath>

#include "Money.h"
#include "NullableCurrencyEdit.h"
#include "VqmColor.h"
#include "cmod_TypCodes.h"
#include "cmod_string.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {

// The null value is set before RecreateEditors, so CreateEditors can pass it to the new editor.
Tvqm_EDC_::Tvqm_EDC_(QWidget* parent) : TVqm(parent), m_rNullValue(kNoValueConversion) {
    m_iVqmTypeCode = kDtFlt;
    m_iVqmFieldCode = ControlCodeIndex("EDC");
    RecreateEditors();
}

NullableCurrencyEdit* Tvqm_EDC_::Editor() const {
    return qobject_cast<NullableCurrencyEdit*>(m_Edit);
}

void Tvqm_EDC_::CreateEditors() {
    auto* e = new NullableCurrencyEdit(this);
    e->SetNullValue(m_rNullValue);
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChange(e); });
    WatchClicks(e);
    m_Edit = e;
    // A recreated editor takes the next written text as its original again.
    m_bFirstTime = true;
}

double Tvqm_EDC_::textToNumber(const QString& s) const {
    // An empty text is no value; other texts are German amounts, else 0.
    if (s.trimmed().isEmpty()) return m_rNullValue;
    double v = 0;
    const bool ok =
        Editor() ? Editor()->ParseAmount(s, v) : NullableCurrencyEdit::ParseGermanAmount(s, v);
    // A text the editor cannot parse gives 0, not the null value. For example, "abc" gives 0,
    // while "   " gives the null value.
    return ok ? v : 0;
}

void Tvqm_EDC_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
}

void Tvqm_EDC_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (auto* e = Editor()) e->setReadOnly(m_bVqmAusgabeFeld || !Value);
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_EDC_::EditorChange(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

double Tvqm_EDC_::GetVqmValue() const {
    // Without an editor the value is the null value, which VqmTextSQL writes as NULL.
    return Editor() ? Editor()->Value() : m_rNullValue;
}

void Tvqm_EDC_::SetVqmValue(double v) {
    if (Editor()) Editor()->SetValue(v);
    UpdateStateColor();
}

void Tvqm_EDC_::SetVqmMoney(const Money& v) {
    if (Editor()) Editor()->SetMoney(v);
    UpdateStateColor();
}

bool Tvqm_EDC_::GetVqmModified() const {
    // A typed text that is no valid amount is a change too: the form is to refuse it, not to
    // act as if nothing was typed.
    if (m_bVqmEditMode && Editor() && !Editor()->IsValidInput()) return true;
    // The tolerance absorbs double rounding; values 0.0000005 apart count as unchanged.
    return std::fabs(GetVqmValue() - m_rValueOrg) > 0.000001;
}

void Tvqm_EDC_::SetVqmText(const QString& Value) {
    // Outside edit mode the editor keeps its content, and only the original is taken from the
    // text.
    if (m_bVqmEditMode && Editor()) Editor()->SetValue(textToNumber(Value));
    if (m_bFirstTime) {
        m_rValueOrg = textToNumber(Value);
        m_sValueOrg = Value;
        m_bFirstTime = false;
    }
    UpdateStateColor();
}

bool Tvqm_EDC_::GetVqmIsPlausiZwang() const {
    // The null value and amounts under 0.001 in absolute value fail a mandatory field. For
    // example, 0.0005 fails and -0.01 passes.
    return !m_bVqmZwang || (GetVqmValue() != m_rNullValue && std::fabs(GetVqmValue()) >= 0.001);
}

void Tvqm_EDC_::VqmExecute_ValToOrg() {
    m_rValueOrg = GetVqmValue();
    m_sValueOrg = GetEditorText();
    UpdateStateColor();
}

void Tvqm_EDC_::VqmExecute_OrgToVal() {
    // The text is set first and the number second, so the editor ends on the original number even
    // if the text would parse differently.
    SetEditorText(m_sValueOrg);
    if (Editor()) Editor()->SetValue(m_rValueOrg);
    UpdateStateColor();
}

QString Tvqm_EDC_::VqmTextSQL(const std::string& sDbTyp) const {
    const double v = GetVqmValue();
    // Exact comparison is used here because the editor reports the null value itself when it holds
    // no value.
    if (v == m_rNullValue) return "NULL";
    return QString::fromStdString(DoubleToSQL(v, sDbTyp));
}

void Tvqm_EDC_::Loaded() {
    TVqm::Loaded();
    ApplyBackground(m_Edit, LoadedColor(false));
    setMinimumHeight(21);
}

void Tvqm_EDC_::SetVqmDblNullValue(double v) {
    m_rNullValue = v;
    if (Editor()) Editor()->SetNullValue(v);
}
void Tvqm_EDC_::SetVqmDblMinimum(double v) {
    m_rVqmDblMinimum = v;
    if (Editor()) Editor()->SetMinimum(v);
}
void Tvqm_EDC_::SetVqmDblMaximum(double v) {
    m_rVqmDblMaximum = v;
    if (Editor()) Editor()->SetMaximum(v);
}
int Tvqm_EDC_::VqmDblDecimals() const {
    return Editor() ? Editor()->Decimals() : 2;
}
void Tvqm_EDC_::SetVqmDblDecimals(int v) {
    if (Editor()) Editor()->SetDecimals(v);
}
void Tvqm_EDC_::SetVqmDblDisplayFormat(const QString& v) {
    m_sDisplayFormat = v;
    // The positive section decides: ",0.00 €" gives two decimal places and the suffix " €".
    const QString section = v.section(';', 0, 0);
    int end = 0;
    while (end < section.size() && QStringLiteral(",.0#").contains(section[end])) ++end;
    const QString number = section.left(end);
    const int point = number.indexOf('.');
    // Without a point the decimals stay as they were. For "#,##0.000" the point is at 5, the part
    // after it is "000", so there are 3 decimals and the suffix is empty.
    if (point >= 0) SetVqmDblDecimals(static_cast<int>(number.mid(point + 1).count('0')));
    // The suffix is set even when the format has no point.
    if (Editor()) Editor()->SetSuffix(section.mid(end));
}

}  // namespace vq
