#pragma once

#include <QFrame>

namespace vq {

// The strip at the bottom of a work form that holds its buttons: at least 29 pixels high, no
// caption. The form places it in the bottom slot of its layout.
class Tvqm_PAN_Bottom : public QFrame {
    Q_OBJECT
public:
    explicit Tvqm_PAN_Bottom(QWidget* parent = nullptr);
};

}  // namespace vq
