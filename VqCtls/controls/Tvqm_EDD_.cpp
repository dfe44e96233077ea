/*
 * Keeps a date with an optional time as a 14-digit stamp, which currentStamp builds from the two
 * editors; it also caches the value and, on its first call, the original. Reads, change handling
 * and comparisons all go through currentStamp, so each of them recomputes the stamp from the
 * editor texts. SetVqmText sets only the date editor, while SetVqmValue sets both. Edit mode
 * switches both editors between read-only and writable and recolours them together.
 */
#include "Tvqm_EDD_.h"

#include "NullableDateEdit.h"
#include "VqmColor.h"
#include "cmod_TypCodes.h"
#include "cmod_date.h"
#include "cmod_string.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {

Tvqm_EDD_::Tvqm_EDD_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtDat;
    m_iVqmFieldCode = ControlCodeIndex("EDD");
    RecreateEditors();
    // The time editor starts visible and 80 pixels wide.
    SetVqmFieldWidth2(80);
}

NullableDateEdit* Tvqm_EDD_::DateEditor() const {
    return qobject_cast<NullableDateEdit*>(m_Edit);
}
NullableTimeEdit* Tvqm_EDD_::TimeEditor() const {
    return qobject_cast<NullableTimeEdit*>(m_Edit2);
}

void Tvqm_EDD_::CreateEditors() {
    auto* d = new NullableDateEdit(this);
    connect(d, &QLineEdit::textChanged, this, [this, d] { EditorChange(d); });
    WatchClicks(d);
    auto* t = new NullableTimeEdit(this);
    connect(t, &QLineEdit::textChanged, this, [this, t] { EditorChange(t); });
    WatchClicks(t);
    m_Edit = d;
    m_Edit2 = t;
    m_bFirstTime = true;
}

void Tvqm_EDD_::SetVqmFieldWidth2(int v) {
    m_VqmFieldWidth2 = v;
    if (auto* t = TimeEditor()) {
        t->setVisible(v > 0);
        t->setMinimumWidth(v > 0 ? v : 0);
    }
}

bool Tvqm_EDD_::IsEmptyStamp(const std::string& s) {
    // Stamps are compared as text, which orders stamps of equal length by time. "18991230000000"
    // itself and every earlier stamp count as empty.
    return s.empty() || s <= "18991230000000";
}

std::string Tvqm_EDD_::currentStamp() const {
    const QString dateText = DateEditor() ? DateEditor()->text().trimmed() : QString();
    const TDateTime date = DateEditor() ? DateEditor()->Date() : 0;
    const std::string dstamp = DateToStamp(date);
    // A date only counts if the editor text is non-empty and its stamp is from 1900 on.
    const bool dateSet = !dateText.isEmpty() && !dstamp.empty() && dstamp >= "19000101000000";
    std::string result;
    if (m_VqmFieldWidth2 <= 0) {
        result = dateSet ? dstamp : std::string();
    } else {
        std::string tstamp =
            TimeTextToStamp(TimeEditor() ? TimeEditor()->text().trimmed().toStdString() : "");
        // An empty time text gives midnight.
        if (tstamp.empty()) tstamp = "00000000000000";
        // The date's first 8 digits are joined to the time's 6 digits. With no date, a time such
        // as 134500 gives "18991230134500", which is above the empty mark and so counts as a
        // time-only value.
        result = (dateSet ? dstamp.substr(0, 8) : std::string("18991230")) + tstamp.substr(8, 6);
    }
    // The members are mutable, so this const method can cache the stamp and set the original.
    m_sValue = result;
    if (m_bFirstTime) {
        m_sValueOrg = result;
        m_bFirstTime = false;
    }
    return result;
}

QString Tvqm_EDD_::GetVqmText() const {
    return QString::fromStdString(currentStamp());
}
TDateTime Tvqm_EDD_::GetVqmValue() const {
    return StampToDate(currentStamp());
}
TDateTime Tvqm_EDD_::GetVqmValueOrg() const {
    return StampToDate(m_sValueOrg);
}
void Tvqm_EDD_::SetVqmValueOrg(TDateTime d) {
    m_sValueOrg = DateToStamp(d);
}

void Tvqm_EDD_::SetVqmText(const QString& Value) {
    // The editors report their change while they are written: decide on the first write
    // before, so that the written stamp (not an intermediate one) becomes the original.
    const bool first = m_bFirstTime;
    m_bFirstTime = false;
    const std::string stamp = Value.toStdString();
    if (IsEmptyStamp(stamp)) {
        if (DateEditor()) DateEditor()->SetDate(0);
        // Empty input clears only the date. The original then comes from the editors, so any time
        // still in the time editor stays part of it.
        if (first) m_sValueOrg = m_sValue = currentStamp();
    } else {
        if (DateEditor()) DateEditor()->SetDate(StampToDate(stamp));
        // The written stamp is taken as is; the time editor is not set here.
        if (first) m_sValueOrg = m_sValue = stamp;
    }
    UpdateStateColor();
}

void Tvqm_EDD_::SetVqmValue(TDateTime d) {
    m_sValue = DateToStamp(d);
    if (m_sValue.empty()) {
        if (DateEditor()) DateEditor()->SetDate(0);
        if (TimeEditor()) TimeEditor()->setText(QString());
    } else {
        if (DateEditor()) DateEditor()->SetDate(d);
        // Characters 11 to 18 of "dd.mm.yyyy hh:nn:ss" are the time "hh:nn:ss".
        const std::string text = DateToText(false, d);  // dd.mm.yyyy hh:nn:ss
        if (TimeEditor()) TimeEditor()->setText(QString::fromStdString(text.substr(11, 8)));
    }
    UpdateStateColor();
}

bool Tvqm_EDD_::GetVqmModified() const {
    const std::string cur = currentStamp();
    // Any two empty stamps match, for example "" and "18991230000000".
    if (IsEmptyStamp(cur) && IsEmptyStamp(m_sValueOrg)) return false;
    return cur != m_sValueOrg;
}

void Tvqm_EDD_::VqmExecute_ValToOrg() {
    m_sValueOrg = currentStamp();
    UpdateStateColor();
}

void Tvqm_EDD_::VqmExecute_OrgToVal() {
    m_sValue = m_sValueOrg;
    SetVqmValue(StampToDate(m_sValueOrg));
}

void Tvqm_EDD_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    const bool ro = m_bVqmAusgabeFeld || !Value;
    if (DateEditor()) DateEditor()->SetReadOnlyAll(ro);
    if (TimeEditor()) TimeEditor()->setReadOnly(ro);
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_EDD_::EditorChange(QObject* Sender) {
    // The stamp is recomputed before the mode check, so view-mode changes also update the cache
    // and, the first time, the original.
    currentStamp();
    if (!m_bVqmEditMode) return;
    // Time-editor events go to the separate OnChangeUhr handler instead of OnChange.
    if (Sender == m_Edit2) {
        if (OnChangeUhr) OnChangeUhr(Sender);
    } else if (OnChange) {
        OnChange(Sender);
    }
    UpdateStateColor();
    VqmSetNotifyButtons();
}

void Tvqm_EDD_::EditorClick(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (Sender == m_Edit2) {
        if (OnClickUhr) OnClickUhr(Sender);
    } else if (OnClick) {
        OnClick(Sender);
    }
    UpdateStateColor();
    VqmSetNotifyButtons();
}

void Tvqm_EDD_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
    ApplyBackground(m_Edit2, m_iColor);
}

void Tvqm_EDD_::Loaded() {
    TVqm::Loaded();
    ApplyBackground(m_Edit, LoadedColor(true));
    ApplyBackground(m_Edit2, LoadedColor(true));
}

bool Tvqm_EDD_::GetVqmIsPlausiZwang() const {
    return !m_bVqmZwang || GetVqmValue() >= 0.001;
}

QString Tvqm_EDD_::VqmTextSQL(const std::string& sDbTyp) const {
    // Only an empty text gives NULL; a time-only stamp is still written as a date literal.
    if (GetVqmText().trimmed().isEmpty()) return "NULL";
    return QString::fromStdString(DateToSQL(GetVqmValue(), sDbTyp));
}

}  // namespace vq
