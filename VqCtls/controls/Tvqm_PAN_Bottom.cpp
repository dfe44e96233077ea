/*
 * A framed strip at least 29 pixels high, fixed in height and free in width.
 */
#include "Tvqm_PAN_Bottom.h"

namespace vq {

Tvqm_PAN_Bottom::Tvqm_PAN_Bottom(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(29);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace vq
