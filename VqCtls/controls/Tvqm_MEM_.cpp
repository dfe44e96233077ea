/*
 * Multi-line memo on a QPlainTextEdit. Inside the editor the text uses LF line ends (toMemo), and
 * it is handed out with CR LF (toDb), so GetEditorText and the stored original share the same
 * form. GetVqmModified compares both in LF form and only while in edit mode. The first SetVqmText
 * after CreateEditors fixes the original, and change notifications are passed on only in edit
 * mode.
 */
#include "Tvqm_MEM_.h"

#include <QPlainTextEdit>
#include <QTextOption>

#include "VqmColor.h"
#include "cmod_TypCodes.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {
namespace {
// One line-end form inside the memo ("\n"); CR LF towards the database.
QString toMemo(const QString& s) {
    QString t = s;
    // CR LF must be replaced before lone CRs, or each pair would become two LFs; "a\r\nb" becomes
    // "a\nb".
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}
QString toDb(const QString& s) {
    // Normalising first keeps an existing CR LF from turning into CR CR LF.
    return toMemo(s).replace('\n', "\r\n");
}
}  // namespace

Tvqm_MEM_::Tvqm_MEM_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtMem;
    m_iVqmFieldCode = ControlCodeIndex("MEM");
    RecreateEditors();
}

void Tvqm_MEM_::CreateEditors() {
    m_oEdit = new QPlainTextEdit(this);
    m_oEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_oEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves the focus on instead of inserting a tab character.
    m_oEdit->setTabChangesFocus(true);
    connect(m_oEdit, &QPlainTextEdit::textChanged, this, [this] { EditorChange(m_oEdit); });
    m_Edit = m_oEdit;
    // Sets the background from the edit mode before any UpdateStateColor has run.
    ApplyBackground(m_Edit, m_bVqmEditMode ? ColorEnabled() : ColorDisabled());
    m_bFirstTime = true;
}

void Tvqm_MEM_::SetEditorText(const QString& Value) {
    if (m_oEdit) m_oEdit->setPlainText(toMemo(Value));
}

QString Tvqm_MEM_::GetEditorText() const {
    return m_oEdit ? toDb(m_oEdit->toPlainText()) : QString();
}

void Tvqm_MEM_::UpdateStateColor() {
    TCustomVqm::UpdateStateColor();
    ApplyBackground(m_Edit, m_iColor);
}

void Tvqm_MEM_::SetVqmEditMode(bool Value) {
    TCustomVqm::SetVqmEditMode(Value);
    if (m_oEdit) m_oEdit->setReadOnly(m_bVqmAusgabeFeld || !Value);
    SetEnableButtons(Value);
    UpdateStateColor();
}

void Tvqm_MEM_::EditorChange(QObject* Sender) {
    if (!m_bVqmEditMode) return;
    if (OnChange) OnChange(Sender);
    UpdateStateColor();
    VqmSetNotifyButtons();
}

bool Tvqm_MEM_::GetVqmModified() const {
    // Outside edit mode the memo never reports a change.
    return m_bVqmEditMode && toMemo(GetEditorText()) != toMemo(m_sValueOrg);
}

void Tvqm_MEM_::SetVqmText(const QString& Value) {
    if (m_bFirstTime) {
        // The original is taken before the editor is filled and is stored in the CR LF form that
        // GetEditorText also returns.
        m_sValueOrg = toDb(Value);
        m_bFirstTime = false;
    }
    SetEditorText(Value);
    UpdateStateColor();
}

bool Tvqm_MEM_::GetVqmIsPlausiZwang() const {
    // Text made only of blanks and line breaks fails a mandatory field.
    return !m_bVqmZwang || !GetEditorText().trimmed().isEmpty();
}

void Tvqm_MEM_::VqmExecute_ValToOrg() {
    m_sValueOrg = GetEditorText();
    UpdateStateColor();
}

void Tvqm_MEM_::VqmExecute_OrgToVal() {
    SetEditorText(m_sValueOrg);
    UpdateStateColor();
}

QString Tvqm_MEM_::VqmTextSQL(const std::string& sDbTyp) const {
    return QString::fromStdString(StringToSQL(GetVqmText().toStdString(), sDbTyp));
}

void Tvqm_MEM_::Loaded() {
    TVqm::Loaded();
    ApplyBackground(m_Edit, LoadedColor(true));
}

QString Tvqm_MEM_::VqmTextMitTags() const {
    if (!m_oEdit) return {};
    QString out;
    // split keeps a trailing empty piece, so "a\nb" gives "a\r\nb\r\n" and "a\n" gives
    // "a\r\n\r\n".
    const QStringList lines = m_oEdit->toPlainText().split('\n');
    for (const QString& l : lines) out += l + "\r\n";
    return out;
}

void Tvqm_MEM_::SetVqmAlignment(Qt::Alignment a) {
    // Only stored; the memo's own alignment is not changed.
    m_oAlignment = a;
}

}  // namespace vq
