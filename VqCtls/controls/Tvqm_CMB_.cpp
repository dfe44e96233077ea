/*
 * Creates the editors of the editable-combo code-list field right away.
 */
#include "Tvqm_CMB_.h"

namespace vq {

Tvqm_CMB_::Tvqm_CMB_(QWidget* parent) : TVqmCodeCombo(parent, false) {
    RecreateEditors();
}

}  // namespace vq
