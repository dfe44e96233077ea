#include "Tvqm_PageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QWheelEvent>

#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {
namespace {

// The tab bar asks its page control before every switch the user starts, and draws each tab in
// the colour the page control gives it.
class VqmTabBar : public QTabBar {
public:
    explicit VqmTabBar(Tvqm_PageControl* owner) : QTabBar(owner), m_Owner(owner) {
        setMouseTracking(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const int i = tabAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && i >= 0 && i != currentIndex() &&
            !m_Owner->CanChange(i)) {
            e->accept();
            return;
        }
        QTabBar::mousePressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (m_Owner->VqmPageBlocked()) {
            e->accept();
            return;
        }
        QTabBar::wheelEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (m_Owner->VqmPageBlocked()) {
            e->accept();
            return;
        }
        QTabBar::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i)) continue;
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            const QColor c = ColorFromBgr(m_Owner->TabColor(i));
            opt.palette.setColor(QPalette::Window, c);
            opt.palette.setColor(QPalette::Button, c);
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            // Fill inside the shape so the colour shows whatever the style paints.
            p.fillRect(opt.rect.adjusted(2, 2, -2, i == currentIndex() ? 0 : -1), c);
            p.drawControl(QStyle::CE_TabBarTabLabel, opt);
        }
    }

private:
    Tvqm_PageControl* m_Owner;
};

}  // namespace

Tvqm_PageControl::Tvqm_PageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new VqmTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, &Tvqm_PageControl::pageChanged);
    VqmFormComponents::Register(this, parent);
}

bool Tvqm_PageControl::CanChange(int index) const {
    if (m_bVqmPageBlocked) return false;
    bool allow = true;
    if (OnPageChanging) OnPageChanging(const_cast<Tvqm_PageControl*>(this), index, allow);
    return allow;
}

bool Tvqm_PageControl::SetActivePageIndex(int index) {
    if (index == currentIndex()) return true;
    if (!CanChange(index)) return false;
    setCurrentIndex(index);
    return currentIndex() == index;
}

int Tvqm_PageControl::TabColor(int index) const {
    if (index == currentIndex())
        return static_cast<int>(ActiveTabColorUsed ? ActiveTabColor : 16769734u);  // $FFE2C6
    return ButtonFaceBgr();
}

void Tvqm_PageControl::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Tab and Ctrl+PgUp/PgDn switch pages in the tab widget itself.
    if (m_bVqmPageBlocked && (e->modifiers() & Qt::ControlModifier) &&
        (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
         e->key() == Qt::Key_PageDown)) {
        e->accept();
        return;
    }
    QTabWidget::keyPressEvent(e);
}

void Tvqm_PageControl::pageChanged() {
    if (!m_bVqmPageBusy) {
        m_bVqmPageBusy = true;
        const bool blocked = m_bVqmPageBlocked;
        m_bVqmPageBlocked = true;
        tabBar()->update();
        if (OnChange) OnChange(this);
        m_bVqmPageBusy = false;
        m_bVqmPageBlocked = blocked;
    }
    tabBar()->update();
}

}  // namespace vq
