// The page control: switching blocked by the user's hand, the change event's own block, and
// the colours of the tabs.
#include "Tvqm_PageControl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWheelEvent>
#include <functional>
#include <vector>
#include <QTabBar>
#include <QTest>

#include "VqmColor.h"
#include "controls_support.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {
namespace {

// Pages builds a shown form holding a page control with three tabs. The form's unique_ptr owns the
// control as a child, so both go away when a test ends. The third title's "&&" shows one literal
// ampersand in Qt, not a mnemonic.
struct Pages {
    std::unique_ptr<QWidget> form = vqtest::newForm();
    Tvqm_PageControl* pc = new Tvqm_PageControl(form.get());
    Pages() {
        for (const char* t : {"Masterstruktur W260", "Projektstruktur", "Hilfe && Einstellungen"})
            pc->addTab(new QLabel(t), t);
        pc->resize(600, 300);
        form->resize(600, 300);
        form->show();
        // Making the form the active window lets focus and keyboard input act the way they would
        // for a user.
        QApplication::setActiveWindow(form.get());
    }
    // Clicks the centre of tab i's rectangle, so the switch goes through the tab bar's own mouse
    // handling rather than setCurrentIndex.
    void clickTab(int i) {
        QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(i).center());
    }
};

// Blocking must stop a mouse click, an arrow key on the bar, Ctrl+Tab on the control and
// SetActivePageIndex, which reports the refusal with false. Clearing the block makes clicks work
// again.
TEST(PageControl, BlockedRefusesEveryUserSwitch) {
    Pages p;
    p.clickTab(1);
    EXPECT_EQ(p.pc->currentIndex(), 1);
    p.pc->SetVqmPageBlocked(true);
    p.clickTab(2);
    EXPECT_EQ(p.pc->currentIndex(), 1);
    p.pc->tabBar()->setFocus();
    QTest::keyClick(p.pc->tabBar(), Qt::Key_Right);
    EXPECT_EQ(p.pc->currentIndex(), 1);
    QTest::keyClick(p.pc, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.pc->currentIndex(), 1);
    EXPECT_FALSE(p.pc->SetActivePageIndex(0));
    EXPECT_EQ(p.pc->currentIndex(), 1);
    p.pc->SetVqmPageBlocked(false);
    p.clickTab(2);
    EXPECT_EQ(p.pc->currentIndex(), 2);
}

// The changing handler refuses only index 2, so the click on tab 2 leaves page 0. During OnChange
// the control reports busy and refuses SetActivePageIndex. Afterwards busy is cleared and no block
// is left behind.
TEST(PageControl, ChangingEventMayRefuseAndChangeEventCannotSwitch) {
    Pages p;
    p.pc->OnPageChanging = [](Tvqm_PageControl*, int newIndex, bool& allow) {
        allow = newIndex != 2;
    };
    p.clickTab(2);
    EXPECT_EQ(p.pc->currentIndex(), 0);
    int changes = 0;
    p.pc->OnChange = [&](Tvqm_PageControl* pc) {
        ++changes;
        EXPECT_TRUE(pc->VqmPageBusy());
        EXPECT_FALSE(pc->SetActivePageIndex(0));  // refused while the event runs
    };
    p.clickTab(1);
    EXPECT_EQ(p.pc->currentIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(p.pc->VqmPageBusy());
    EXPECT_FALSE(p.pc->VqmPageBlocked());
}

// Every way the user switches pages asks the page-changing event first, with the page it
// would go to; a refusal keeps the page. Keyboard and wheel pass over hidden pages.
TEST(PageControl, EverySwitchAsksFirstAndSkipsHiddenPages) {
    Pages p;
    // The '&' in "&Kostenarten" gives Alt+K as the mnemonic that the last case presses.
    p.pc->addTab(new QLabel("verborgen"), "Verborgen");
    p.pc->addTab(new QLabel("Kostenarten"), "&Kostenarten");
    // With index 3 hidden, moving forward from 2 must land on 4 and moving back from 4 must land
    // on 2.
    p.pc->setTabVisible(3, false);
    QTabBar* bar = p.pc->tabBar();
    // Sends a vertical wheel event straight to the bar. Per the cases, a delta of -120 moves to
    // the next visible page and +120 to the previous one.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &e);
    };
    struct Case {
        const char* what;
        int from;
        std::function<void()> act;
        int to;
    };
    // Each case gives a start page, an action and the one page the changing event must be asked
    // about. For example, Ctrl+Tab from 4, the last visible page, wraps to 0, and Ctrl+Shift+Tab
    // from 0 wraps back to 4.
    const std::vector<Case> cases = {
        {"click", 0, [&] { p.clickTab(2); }, 2},
        {"arrow right", 0, [&] { QTest::keyClick(bar, Qt::Key_Right); }, 1},
        {"arrow left", 2, [&] { QTest::keyClick(bar, Qt::Key_Left); }, 1},
        {"arrow right over a hidden page", 2, [&] { QTest::keyClick(bar, Qt::Key_Right); }, 4},
        {"wheel down", 2, [&] { wheel(-120); }, 4},
        {"wheel up", 4, [&] { wheel(120); }, 2},
        {"Ctrl+Tab", 2, [&] { QTest::keyClick(p.pc, Qt::Key_Tab, Qt::ControlModifier); }, 4},
        {"Ctrl+Tab round", 4, [&] { QTest::keyClick(p.pc, Qt::Key_Tab, Qt::ControlModifier); },
         0},
        {"Ctrl+Shift+Tab", 0,
         [&] { QTest::keyClick(p.pc, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); },
         4},
        {"Ctrl+PgDn", 1, [&] { QTest::keyClick(p.pc, Qt::Key_PageDown, Qt::ControlModifier); },
         2},
        {"Ctrl+PgUp", 4, [&] { QTest::keyClick(p.pc, Qt::Key_PageUp, Qt::ControlModifier); }, 2},
        {"mnemonic", 0, [&] { QTest::keyClick(p.form.get(), Qt::Key_K, Qt::AltModifier); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs refused first, where the page must stay at from, and then allowed, where
        // it must reach to. The asked vector must hold exactly that one index, so a second query
        // or none fails.
        for (const bool allow : {false, true}) {
            // The handler is cleared before the reset so the jump to the start page is neither
            // recorded nor refused.
            p.pc->OnPageChanging = nullptr;
            p.pc->setCurrentIndex(c.from);
            bar->setFocus();
            std::vector<int> asked;
            p.pc->OnPageChanging = [&](Tvqm_PageControl*, int newIndex, bool& allowed) {
                asked.push_back(newIndex);
                allowed = allow;
            };
            c.act();
            EXPECT_EQ(asked, std::vector<int>{c.to});
            EXPECT_EQ(p.pc->currentIndex(), allow ? c.to : c.from);
        }
    }
    // At the last visible page the arrow key asks nothing and stays.
    p.pc->OnPageChanging = nullptr;
    // Page 4 has no tab after it, so the right arrow has nowhere to go.
    p.pc->setCurrentIndex(4);
    int asked = 0;
    p.pc->OnPageChanging = [&](Tvqm_PageControl*, int, bool&) { ++asked; };
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(p.pc->currentIndex(), 4);
}

// Tab 1 is hidden to show that a hidden tab does not disturb the colours. TabColor returns BGR
// integers, which ColorFromBgr turns into a QColor for the pixel check.
TEST(PageControl, ActiveTabInTheActiveColourOthersInButtonFace) {
    Pages p;
    p.pc->setTabVisible(1, false);
    p.pc->setCurrentIndex(2);
    EXPECT_EQ(p.pc->TabColor(2), 0xFFE2C6);
    EXPECT_EQ(p.pc->TabColor(0), ButtonFaceBgr());
    // The picture of the active tab shows the colour.
    const QImage img = p.pc->tabBar()->grab().toImage();
    const QRect r = p.pc->tabBar()->tabRect(2);
    EXPECT_EQ(img.pixelColor(r.center().x(), r.top() + 4), ColorFromBgr(0xFFE2C6));
    // ActiveTabColorUsed and ActiveTabColor are shared globals read by TabColor. They are reset at
    // the end because EXPECT does not abort, so later tests see the defaults again.
    ActiveTabColorUsed = true;
    ActiveTabColor = 0x00FF00;
    EXPECT_EQ(p.pc->TabColor(2), 0x00FF00);
    ActiveTabColorUsed = false;
    ActiveTabColor = 0xFFE2C6;
}

}  // namespace
}  // namespace vq
