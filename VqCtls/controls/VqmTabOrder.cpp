#include "VqmTabOrder.h"

#include <QTabBar>
#include <QTabWidget>

#include "TCustomVqm.h"

namespace vq {
namespace {

// The part that takes the focus for w: a field control's editor, a page control's tab bar.
QWidget* focusPart(QWidget* w) {
    if (auto* field = qobject_cast<TCustomVqm*>(w); field && field->EditControl())
        return field->EditControl();
    if (auto* pages = qobject_cast<QTabWidget*>(w)) return pages->tabBar();
    return w;
}

// Puts w after before and answers the widget the next one goes after. A widget that hands its
// focus to a part of it stays just before that part: Tab would otherwise meet it at its old
// place too and give the focus to the part from there. Qt moves no widget that takes no focus
// itself and puts a focus proxy in the place of its widget, so both are set aside meanwhile.
QWidget* place(QWidget* before, QWidget* w) {
    QWidget* part = focusPart(w);
    if (auto* pages = qobject_cast<QTabWidget*>(w)) {
        // The tab bar is the page control's stop; the control itself hands on no focus (its
        // place in the chain lies before the controls on its pages).
        pages->setFocusProxy(nullptr);
        pages->setFocusPolicy(Qt::NoFocus);
        if (before) QWidget::setTabOrder(before, part);
        return part;
    }
    QWidget* proxy = w->focusProxy();
    if (part == w || !proxy) {
        if (before) QWidget::setTabOrder(before, part);
        return part;
    }
    const Qt::FocusPolicy policy = w->focusPolicy();
    w->setFocusProxy(nullptr);
    w->setFocusPolicy(Qt::TabFocus);
    if (before) QWidget::setTabOrder(before, w);
    QWidget::setTabOrder(w, part);
    w->setFocusPolicy(policy);
    w->setFocusProxy(proxy);
    return part;
}

}  // namespace

void SetTabChain(std::initializer_list<QWidget*> chain) {
    QWidget* before = nullptr;
    for (QWidget* w : chain)
        if (w) before = place(before, w);
}

}  // namespace vq
