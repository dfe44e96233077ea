#include "VqmColor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace vq {

QColor ColorFromBgr(int iBgr) {
    const unsigned v = static_cast<unsigned>(iBgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int BgrFromColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void ApplyBackground(QWidget* w, int iBgr) {
    if (!w) return;
    const QColor c = ColorFromBgr(iBgr);
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, c);
        p.setColor(group, QPalette::Button, c);
        p.setColor(group, QPalette::Window, c);
    }
    // Fields that are disabled in view mode (combo box, radio group) stay legible.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x40, 0x40, 0x40));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    // The text field inside an editable combo box keeps a palette of its own.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        if (QLineEdit* e = combo->lineEdit()) ApplyBackground(e, iBgr);
}

int ButtonFaceBgr() {
    return BgrFromColor(QApplication::palette().color(QPalette::Button));
}

}  // namespace vq
