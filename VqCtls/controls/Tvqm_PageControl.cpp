/*
 * Tab widget whose page switches run through CanChange, which refuses while m_bVqmPageBlocked is
 * set and otherwise lets OnPageChanging veto. A private tab bar catches mouse presses, wheel,
 * arrow keys and tab mnemonics and sends them through CanChange or StepPage; SetActivePageIndex
 * does the same for code. NextPage finds the nearest visible, enabled tab, with or without
 * wrapping. pageChanged blocks further switches while OnChange runs, then repaints the tabs, whose
 * colours come from TabColor.
 */
#include "Tvqm_PageControl.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QWheelEvent>
#include <cstdlib>

#include "VqmColor.h"
#include "VqmFormComponents.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {
namespace {

// The tab bar switches pages only through its page control, which asks before every switch
// the user starts (mouse, wheel, arrow keys, a tab's mnemonic), and draws each tab in the
// colour the page control gives it.
class VqmTabBar : public QTabBar {
public:
    explicit VqmTabBar(Tvqm_PageControl* owner) : QTabBar(owner), m_Owner(owner) {
        setMouseTracking(true);
    }

protected:
    bool event(QEvent* e) override {
        // A tab's mnemonic (Alt and the underlined letter).
        if (e->type() == QEvent::Shortcut) {
            const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
            for (int i = 0; i < count(); ++i) {
                if (QKeySequence::mnemonic(tabText(i)) != key) continue;
                // Only a mnemonic that would switch to another tab is asked about; returning true
                // swallows it when the switch is refused.
                if (i != currentIndex() && !m_Owner->CanChange(i)) return true;
                break;
            }
        }
        return QTabBar::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const int i = tabAt(e->position().toPoint());
        // A left press on another tab asks first; accepting the event keeps the bar from switching
        // when the answer is no.
        if (e->button() == Qt::LeftButton && i >= 0 && i != currentIndex() &&
            !m_Owner->CanChange(i)) {
            e->accept();
            return;
        }
        QTabBar::mousePressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (!style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this)) {
            QTabBar::wheelEvent(e);
            return;
        }
        // One page per notch of the wheel; a touch pad's small steps add up to notches.
        m_Wheel += e->angleDelta();
        // The larger axis wins, and steps are whole notches of DefaultDeltasPerStep (120). Three
        // touch pad deltas of 40 give 0, 0, then 1 step.
        const int steps =
            (std::abs(m_Wheel.y()) >= std::abs(m_Wheel.x()) ? m_Wheel.y() : m_Wheel.x()) /
            QWheelEvent::DefaultDeltasPerStep;
        e->accept();
        // Part notches stay in m_Wheel until they add up to a full one.
        if (steps == 0) return;
        m_Wheel = QPoint();
        // Turning the wheel up (positive steps) goes to the previous page, without wrapping.
        m_Owner->StepPage(steps > 0 ? -1 : 1, false);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) {
            QTabBar::keyPressEvent(e);
            return;
        }
        // In a right-to-left layout the Right arrow goes back.
        const bool back = e->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
        m_Owner->StepPage(back ? -1 : 1, false);
        e->accept();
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
    QPoint m_Wheel;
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
    // The handler may set allow to false to refuse the switch.
    if (OnPageChanging) OnPageChanging(const_cast<Tvqm_PageControl*>(this), index, allow);
    return allow;
}

bool Tvqm_PageControl::SetActivePageIndex(int index) {
    if (index == currentIndex()) return true;
    if (!CanChange(index)) return false;
    setCurrentIndex(index);
    // The result tells whether the requested page really became current.
    return currentIndex() == index;
}

int Tvqm_PageControl::TabColor(int index) const {
    if (index == currentIndex())
        return static_cast<int>(ActiveTabColorUsed ? ActiveTabColor : 16769734u);  // $FFE2C6
    return ButtonFaceBgr();
}

int Tvqm_PageControl::NextPage(int iStep, bool bWrap) const {
    const int n = count();
    if (n == 0 || iStep == 0) return -1;
    int i = currentIndex();
    // At most n tries: with n = 4, current 3 and step 1, the first try goes to 4 and out of range.
    // That gives -1 without wrapping, or tab 0 with wrapping.
    for (int pass = 0; pass < n; ++pass) {
        i += iStep;
        if (i < 0 || i >= n) {
            if (!bWrap) return -1;
            i = i < 0 ? n - 1 : 0;
        }
        // Coming back round to the current tab means no other tab can be chosen.
        if (i == currentIndex()) return -1;
        if (isTabVisible(i) && isTabEnabled(i)) return i;
    }
    return -1;
}

bool Tvqm_PageControl::StepPage(int iStep, bool bWrap) {
    const int next = NextPage(iStep, bWrap);
    return next >= 0 && SetActivePageIndex(next);
}

void Tvqm_PageControl::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages, Ctrl+PgDn and Ctrl+PgUp too.
    if (e->modifiers() & Qt::ControlModifier) {
        const bool back = (e->modifiers() & Qt::ShiftModifier) != 0;
        int step = 0;
        if (e->key() == Qt::Key_Tab) step = back ? -1 : 1;
        // Qt reports Shift+Tab as Key_Backtab, so it steps back as well.
        if (e->key() == Qt::Key_Backtab) step = -1;
        if (e->key() == Qt::Key_PageDown) step = 1;
        if (e->key() == Qt::Key_PageUp) step = -1;
        if (step != 0) {
            // Keyboard steps wrap round, unlike the tab bar's arrow keys and wheel.
            StepPage(step, true);
            e->accept();
            return;
        }
    }
    QTabWidget::keyPressEvent(e);
}

void Tvqm_PageControl::pageChanged() {
    // m_bVqmPageBusy keeps a page change made inside OnChange from running OnChange again; that
    // change only repaints. While OnChange runs, user switches are blocked, and the previous
    // blocked state is restored afterwards.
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
