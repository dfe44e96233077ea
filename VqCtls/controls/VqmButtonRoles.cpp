#include "VqmButtonRoles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace vq {
namespace {

const char* const kDefault = "vqmDefaultButton";
const char* const kCancel = "vqmCancelButton";

class RoleKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier) return false;
        if (QApplication::activePopupWidget()) return false;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) return defaultKey(o);
        if (ke->key() == Qt::Key_Escape) return cancelKey(o);
        return false;
    }

private:
    // Return acts at once, at the focused widget: before a line edit takes it as the end of
    // its input.
    static bool defaultKey(QObject* o) {
        QWidget* focus = QApplication::focusWidget();
        // Key events travel up to the parents when ignored: act once, at the focused widget.
        if (!focus || o != focus) return false;
        if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
            qobject_cast<QAbstractButton*>(focus))
            return false;
        for (QWidget* w = focus; w; w = w->parentWidget()) {
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (!IsDefaultButton(b) || !b->isVisible() || !b->isEnabled()) continue;
                b->click();
                return true;
            }
            if (w->isWindow()) break;
        }
        return false;
    }

    // Escape acts only where nothing else took it: when it arrives at the window, after the
    // focused widget and its parents ignored it (an open editor of a list, say, closes on it
    // and keeps it). The nearest part around the focus that shows cancel buttons owns it: it
    // presses the enabled one, and none while all of them are disabled, so that an editing
    // part keeps the key from the buttons of the window around it.
    static bool cancelKey(QObject* o) {
        auto* window = qobject_cast<QWidget*>(o);
        if (!window || !window->isWindow()) return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) focus = window;
        for (QWidget* w = focus; w; w = w->parentWidget()) {
            bool owned = false;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (!IsCancelButton(b) || !b->isVisible()) continue;
                owned = true;
                if (!b->isEnabled()) continue;
                b->click();
                return true;
            }
            if (owned) return true;
            if (w->isWindow()) break;
        }
        return false;
    }
};

void installFilter() {
    static RoleKeyFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new RoleKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

void setRole(QAbstractButton* b, const char* role, bool bValue) {
    if (!b) return;
    installFilter();
    b->setProperty(role, bValue);
    if (role == kDefault)
        if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setDefault(bValue);
}

}  // namespace

void SetDefaultButton(QAbstractButton* b, bool bValue) {
    setRole(b, kDefault, bValue);
}
void SetCancelButton(QAbstractButton* b, bool bValue) {
    setRole(b, kCancel, bValue);
}
bool IsDefaultButton(const QAbstractButton* b) {
    return b && b->property(kDefault).toBool();
}
bool IsCancelButton(const QAbstractButton* b) {
    return b && b->property(kCancel).toBool();
}

}  // namespace vq
