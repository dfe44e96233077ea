#pragma once

#include <QFrame>

namespace vq {

// The column at the right of a work form that holds its buttons (typically the button bar): at
// least 109 pixels wide, no caption. The form places it in the right slot of its layout.
class Tvqm_PAN_Right : public QFrame {
    Q_OBJECT
public:
    explicit Tvqm_PAN_Right(QWidget* parent = nullptr);
};

}  // namespace vq
