/*
 * Output-only text field on a QLabel: text goes straight to the label through SetVqmText and is
 * read back from it. There is no original value to save or restore. SetVqmEditMode keeps edit mode
 * off but still passes the requested flag on to the buttons.
 */
#include "Tvqm_LAB_.h"

#include <QLabel>

#include "cmod_TypCodes.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {

Tvqm_LAB_::Tvqm_LAB_(QWidget* parent) : TVqm(parent) {
    m_iVqmTypeCode = kDtStr;
    m_iVqmFieldCode = ControlCodeIndex("LAB");
    m_bVqmEditable = false;
    RecreateEditors();
}

QLabel* Tvqm_LAB_::Editor() const {
    return qobject_cast<QLabel*>(m_Edit);
}

void Tvqm_LAB_::CreateEditors() {
    auto* l = new QLabel(this);
    l->setAlignment(m_oAlignment | Qt::AlignVCenter);
    // Plain text, so markup in a value is shown literally.
    l->setTextFormat(Qt::PlainText);
    m_Edit = l;
}

void Tvqm_LAB_::SetVqmEditMode(bool Value) {
    // Edit mode stays off whatever value is asked for.
    m_bVqmEditMode = false;
    SetEnableButtons(Value);
}

QString Tvqm_LAB_::VqmTextSQL(const std::string& sDbTyp) const {
    return QString::fromStdString(StringToSQL(GetVqmText().toStdString(), sDbTyp));
}

void Tvqm_LAB_::SetVqmAlignment(Qt::Alignment a) {
    m_oAlignment = a;
    if (Editor()) Editor()->setAlignment(a | Qt::AlignVCenter);
}

}  // namespace vq
