#include "Tvqm_CHB_.h"

#include <QLabel>

namespace vq {

Tvqm_CHB_::Tvqm_CHB_(QWidget* parent) : Tvqm_CHK_(parent) {
    RecreateEditors();
}

void Tvqm_CHB_::ArrangeParts() {
    delete m_Label;
    m_Label = nullptr;
    if (auto* c = CheckBox()) c->setText(m_Label_Caption);
}

void Tvqm_CHB_::EditorClick(QObject* Sender) {
    // The base click handler's own steps first, then the yes/no handling: the manager hears of
    // the click twice, the form's click event (the yes/no control's own) once.
    m_Edit_Modified = true;
    VqmSetNotifyButtons();
    Tvqm_CHK_::EditorClick(Sender);
}

void Tvqm_CHB_::SetCaption(const QString& v) {
    m_sCaption = v;
    if (auto* c = CheckBox()) c->setText(v);
}

}  // namespace vq
