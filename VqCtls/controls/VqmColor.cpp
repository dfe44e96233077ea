#include "VqmColor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <cstdlib>

namespace vq {

QColor ColorFromBgr(int iBgr) {
    const unsigned v = static_cast<unsigned>(iBgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int BgrFromColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

namespace {
int lightness(const QColor& c) {
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}
}  // namespace

QColor TextColorOn(const QColor& background, const QColor& text) {
    const int bg = lightness(background);
    if (std::abs(bg - lightness(text)) >= 110) return text;
    return bg >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

void ApplyBackground(QWidget* w, int iBgr) {
    if (!w) return;
    const QColor c = ColorFromBgr(iBgr);
    QPalette p = w->palette();
    // The palette the editor would have of its own: its field control's (the form's).
    const QPalette app =
        w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette(w);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, c);
        p.setColor(group, QPalette::Button, c);
        p.setColor(group, QPalette::Window, c);
    }
    // The palette's text colours where they can be read on the state colour (which comes from
    // the login file, whatever the desktop's palette is), else black or white.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            p.setColor(group, role, TextColorOn(c, app.color(group, role)));
    // Fields that are disabled in view mode (combo box, radio group) stay legible.
    const QColor dimmed = lightness(c) >= 128 ? QColor(0x40, 0x40, 0x40) : QColor(0xC0, 0xC0, 0xC0);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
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
