// The page control: switching blocked by the user's hand, the change event's own block, and
// the colours of the tabs.
#include "Tvqm_PageControl.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "VqmColor.h"
#include "controls_support.h"
#include "dede_VQ_SQX_Utils.h"

namespace vq {
namespace {

struct Pages {
    std::unique_ptr<QWidget> form = vqtest::newForm();
    Tvqm_PageControl* pc = new Tvqm_PageControl(form.get());
    Pages() {
        for (const char* t : {"Masterstruktur W260", "Projektstruktur", "Hilfe && Einstellungen"})
            pc->addTab(new QLabel(t), t);
        pc->resize(600, 300);
        form->resize(600, 300);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void clickTab(int i) {
        QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(i).center());
    }
};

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
    ActiveTabColorUsed = true;
    ActiveTabColor = 0x00FF00;
    EXPECT_EQ(p.pc->TabColor(2), 0x00FF00);
    ActiveTabColorUsed = false;
    ActiveTabColor = 0xFFE2C6;
}

}  // namespace
}  // namespace vq
