/*
 * Switches the combo box between an editable and a fixed list. It is editable when created, then
 * set from VqmNoTextEditing in Loaded before the base finishing step runs.
 */
#include "Tvqm_CMZ_.h"

#include <QComboBox>

namespace vq {

Tvqm_CMZ_::Tvqm_CMZ_(QWidget* parent) : TVqmCodeCombo(parent, true) {
    RecreateEditors();
    if (Combo()) Combo()->setEditable(true);
}

void Tvqm_CMZ_::Loaded() {
    if (Combo()) Combo()->setEditable(!m_bNoTextEditing);
    TVqmCodeCombo::Loaded();
}

}  // namespace vq
