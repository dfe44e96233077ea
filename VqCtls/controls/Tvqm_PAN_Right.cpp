/*
 * A framed column at least 109 pixels wide, fixed in width and free in height.
 */
#include "Tvqm_PAN_Right.h"

namespace vq {

Tvqm_PAN_Right::Tvqm_PAN_Right(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(109);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

}  // namespace vq
