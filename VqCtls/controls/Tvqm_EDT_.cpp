/*
 * Single-line text field on a QLineEdit, with the editor text itself as the value. The first
 * SetVqmText after CreateEditors fixes the original exactly as passed in, and GetVqmModified
 * compares the current text with it as plain strings. User edits are flattened to one line by
 * EinzeilenText and written back with the cursor kept in place. Text set from code is not
 * filtered, because QLineEdit::setText does not emit textEdited. Change notifications are passed
 * on only in edit mode.
 */
#include "Tvqm_EDT_.h"

#include <QLineEdit>

#include "VqmColor.h"
#include "cmod_TypCodes.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {

Tvqm_EDT_::Tvqm_EDT_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtStr;
    m_iVqmFieldCode = ControlCodeIndex("EDT");
    RecreateEditors();
}

QLineEdit* Tvqm_EDT_::Editor() const {
    return qobject_cast<QLineEdit*>(m_Edit);
}

QString EinzeilenText(const QString& sText) {
    QString out;
    out.reserve(sText.size());
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const QChar c = sText[i];
        // The CR of a CR LF pair is skipped, so the pair yields one blank, from the LF: "a\r\nb"
        // becomes "a b".
        if (c == '\r' && i + 1 < sText.size() && sText[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n' || c == '\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            out += ' ';
        } else if (c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return out;
}

void Tvqm_EDT_::CreateEditors() {
    auto* e = new QLineEdit(this);
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChange(e); });
    // What the planner types or pastes into one line stays one line: line breaks and tabs (from
    // a pasted table, say) become blanks, other control characters go. They would otherwise end
    // up in grids, the action log and reports, and a NUL would end the text in the database.
    connect(e, &QLineEdit::textEdited, this, [e](const QString& text) {
        const QString clean = EinzeilenText(text);
        // The text is rewritten only when something was replaced or dropped, since setText resets
        // the cursor and clears the undo history.
        if (clean == text) return;
        // The new cursor position is the cleaned length of the text before the old cursor;
        // "ab\r\n|cd" with the cursor at 4 gives "ab " and position 3.
        const int pos = static_cast<int>(EinzeilenText(text.left(e->cursorPosition())).size());
        e->setText(clean);
        e->setCursorPosition(pos);
    });
    WatchClicks(e);
    m_Edit = e;
    m_bFirstTime = true;
}

void Tvqm_EDT_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
}

void Tvqm_EDT_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (auto* e = Editor()) e->setReadOnly(m_bVqmAusgabeFeld || !Value);
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_EDT_::EditorChange(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

bool Tvqm_EDT_::GetVqmModified() const {
    return GetEditorText() != m_sValueOrg;
}
QString Tvqm_EDT_::GetVqmText() const {
    return GetEditorText();
}

void Tvqm_EDT_::SetVqmText(const QString& Value) {
    SetEditorText(Value);
    if (m_bFirstTime) {
        // The original is the value as passed in, not the text the editor ends up showing.
        m_sValueOrg = Value;
        m_bFirstTime = false;
    }
    UpdateStateColor();
}

bool Tvqm_EDT_::GetVqmIsPlausiZwang() const {
    // Text made only of blanks fails a mandatory field.
    return !m_bVqmZwang || !GetEditorText().trimmed().isEmpty();
}

void Tvqm_EDT_::VqmExecute_ValToOrg() {
    m_sValueOrg = GetEditorText();
    UpdateStateColor();
}

void Tvqm_EDT_::VqmExecute_OrgToVal() {
    SetEditorText(m_sValueOrg);
    UpdateStateColor();
}

QString Tvqm_EDT_::VqmTextSQL(const std::string& sDbTyp) const {
    return QString::fromStdString(StringToSQL(GetVqmText().toStdString(), sDbTyp));
}

void Tvqm_EDT_::Loaded() {
    TVqm::Loaded();
    ApplyBackground(m_Edit, LoadedColor(true));
}

int Tvqm_EDT_::VqmMaxText() const {
    return Editor() ? Editor()->maxLength() : 0;
}
void Tvqm_EDT_::SetVqmMaxText(int v) {
    // Zero or a negative length means no limit of its own and falls back to 32767, QLineEdit's
    // default maximum.
    if (Editor()) Editor()->setMaxLength(v > 0 ? v : 32767);
}

void Tvqm_EDT_::SetPasswordChar(const QString& v) {
    m_sPasswordChar = v;
    // Only whether the string is blank matters; any non-blank value switches to password echo, and
    // its characters are not used.
    if (Editor())
        Editor()->setEchoMode(v.trimmed().isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void Tvqm_EDT_::SetVqmAlignment(Qt::Alignment a) {
    m_oAlignment = a;
    if (Editor()) Editor()->setAlignment(a | Qt::AlignVCenter);
}

}  // namespace vq
