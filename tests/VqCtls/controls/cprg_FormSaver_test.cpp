#include "cprg_FormSaver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>

#include "TIniFile.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "qt_app.h"
#include "recorders.h"
#include "system_info.h"
#include "temp_dir.h"

namespace vq {
namespace {

// A form designed 400 x 300 at 50, 40, with its saver on the login's per-user input file.
struct SaverFixture {
    SaverFixture() {
        testsupport::qtApp();
        login = new TUserLogin(&owner);
        login->SetDirTemp(tmp.path());
    }
    std::unique_ptr<QWidget> open() {
        auto form = std::make_unique<QWidget>();
        form->setObjectName("frmTest");
        form->setGeometry(50, 40, 400, 300);
        auto* saver = new TFormSaver(form.get());
        saver->SetUserLogin(login);
        saver->Loaded();
        return form;
    }
    std::string file() const { return login->GetDirIniInpFile(""); }
    std::string key(const std::string& k) {
        return TIniFile(file()).ReadString("frmTest", k, "<none>");
    }

    testsupport::TempDir tmp;
    TComponent owner{nullptr};
    TUserLogin* login = nullptr;
    testsupport::RecordingNotifier notes;
};

// Left and Top are the place of the window's inside; the frame around it (2 pixels on the
// offscreen platform) is not part of them.
TEST(TFormSaver, FirstCloseWritesAllKeysUnchangedWritesNothing) {
    SaverFixture s;
    QRect left;
    {
        auto form = s.open();
        EXPECT_EQ(form->geometry(), QRect(50, 40, 400, 300));  // no file: as designed
        EXPECT_EQ(form->findChild<TFormSaver*>()->OrgWidth(), 400);
        form->show();
        form->move(70, 60);  // the frame's place
        form->resize(500, 350);
        left = form->geometry();
        form->close();
    }
    EXPECT_EQ(s.key("Left"), std::to_string(left.x()));
    EXPECT_EQ(s.key("Top"), std::to_string(left.y()));
    EXPECT_EQ(s.key("Width"), "500");
    EXPECT_EQ(s.key("Height"), "350");
    EXPECT_EQ(s.key("WindowState"), "0");

    // Opened again and again, the window comes back exactly where it was left: the file is
    // not touched.
    testsupport::ageFile(s.file(), 3600);
    const TDateTime before = FileDateTime(s.file());
    for (int start = 0; start < 3; ++start) {
        auto form = s.open();
        form->show();
        EXPECT_EQ(form->geometry(), left) << start;
        EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(70, 60)) << start;
        form->close();
    }
    EXPECT_EQ(FileDateTime(s.file()), before);
    EXPECT_EQ(s.notes.lines, std::vector<std::string>{});
}

// A stored place that no screen shows (a second screen taken away) comes onto the screen,
// as large as the screen allows; a place on the screen is taken as it stands.
TEST(TFormSaver, RestoredWindowStaysOnAScreen) {
    testsupport::qtApp();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect stored;
        QRect shown;
    };
    const Case cases[] = {
        {QRect(100, 80, 400, 300), QRect(100, 80, 400, 300)},
        {QRect(avail.right() + 500, 80, 400, 300), QRect(avail.right() - 399, 80, 400, 300)},
        {QRect(-5000, -3000, 400, 300), QRect(avail.left(), avail.top(), 400, 300)},
        {QRect(avail.right() + 10, 80, avail.width() + 900, avail.height() + 900), avail},
    };
    for (const Case& c : cases) {
        SaverFixture s;
        TIniFile ini(s.file());
        ini.WriteString("frmTest", "Left", std::to_string(c.stored.x()));
        ini.WriteString("frmTest", "Top", std::to_string(c.stored.y()));
        ini.WriteString("frmTest", "Width", std::to_string(c.stored.width()));
        ini.WriteString("frmTest", "Height", std::to_string(c.stored.height()));
        auto form = s.open();
        form->show();
        SCOPED_TRACE(std::to_string(c.stored.x()) + "," + std::to_string(c.stored.y()));
        if (c.stored == c.shown) {
            EXPECT_EQ(form->geometry(), c.shown);
        } else {
            // Placed as asked, or moved on by the frame the platform keeps on the screen too.
            EXPECT_EQ(form->size(), c.shown.size());
            EXPECT_LE((form->geometry().topLeft() - c.shown.topLeft()).manhattanLength(), 4);
        }
    }
}

TEST(TFormSaver, StoredValuesApplyAsTheyStand) {
    struct Case {
        const char* width;
        const char* state;
        QRect geometry;
        bool maximized;
    };
    const Case cases[] = {
        {"0", "1", QRect(50, 40, 400, 300), false},    // Width 0: nothing applied
        {"520", "1", QRect(10, 20, 520, 310), true},   // maximized
        {"520", "3", QRect(10, 20, 520, 310), false},  // unknown state left alone
    };
    for (const Case& c : cases) {
        SaverFixture s;
        TIniFile ini(s.file());
        ini.WriteString("frmTest", "Left", "10");
        ini.WriteString("frmTest", "Top", "20");
        ini.WriteString("frmTest", "Width", c.width);
        ini.WriteString("frmTest", "Height", "310");
        ini.WriteString("frmTest", "WindowState", c.state);
        {
            auto form = s.open();
            EXPECT_EQ(form->isMaximized(), c.maximized) << c.width << c.state;
            if (!c.maximized) {
                EXPECT_EQ(form->geometry(), c.geometry) << c.width << c.state;
            }
            EXPECT_EQ(s.notes.lines, std::vector<std::string>{});
        }
        // A form that was never shown has no place of its own: nothing is written.
        EXPECT_EQ(s.key("Width"), c.width);
    }
}

// A dialog made at the start and never opened keeps what is stored (it would store the
// corner 0/0 of a window that never was); shown once, it keeps where it was.
TEST(TFormSaver, OnlyAFormThatWasShownStoresItsPlace) {
    SaverFixture s;
    s.open().reset();
    EXPECT_EQ(s.key("Left"), "<none>");
    {
        auto form = s.open();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->move(70, 80);
        form->close();
    }
    EXPECT_EQ(s.key("Width"), "400");
    EXPECT_NE(s.key("Left"), "<none>");
}

TEST(TFormSaver, StandardSizeRestoresTheDesignFromMenuAndShortcut) {
    SaverFixture s;
    TIniFile(s.file()).WriteString("frmTest", "Width", "640");
    auto form = s.open();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->width(), 640);
    auto* saver = form->findChild<TFormSaver*>();

    // The form's context menu offers the entry.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), form->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form.get(), &ev);
    ASSERT_TRUE(saver->ContextMenu()->isVisible());
    ASSERT_EQ(saver->ContextMenu()->actions().size(), 1);
    EXPECT_EQ(saver->ContextMenu()->actions()[0]->text(), "Standard-Fenster-Größe");
    saver->ContextMenu()->actions()[0]->trigger();
    saver->ContextMenu()->hide();
    EXPECT_EQ(form->geometry(), QRect(50, 40, 400, 300));

    form->resize(600, 500);
    form->activateWindow();
    QTest::keyClick(form.get(), Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form->size(), QSize(400, 300));
}

TEST(TFormSaver, SecondSaverReplacesTheFirst) {
    SaverFixture s;
    QWidget form;
    new TFormSaver(&form);
    auto* second = new TFormSaver(&form);
    EXPECT_EQ(form.findChildren<TFormSaver*>(), QList<TFormSaver*>{second});
    ASSERT_EQ(s.notes.lines.size(), 1u);
    EXPECT_EQ(s.notes.lines[0],
              "E||Sorry, but only one component of this type allowed.\rPrevious components of "
              "this type will be deleted.");
}

TEST(TFormSaver, FileChoice) {
    SaverFixture s;
    QWidget form;
    form.setObjectName("frmLogging");
    TFormSaver saver(&form);
    EXPECT_EQ(saver.IniFile(), ChangeExt(os::programPath(), "inp"));
    EXPECT_EQ(saver.Section(), "frmLogging");
    saver.SetIniFileName(s.tmp.path() + "eigen.ini");
    saver.SetSectionName("Eigener");
    EXPECT_EQ(saver.IniFile(), s.tmp.path() + "eigen.ini");
    EXPECT_EQ(saver.Section(), "Eigener");
    saver.SetUserLogin(s.login);
    EXPECT_EQ(saver.IniFile(), s.file());
    // Never loaded: nothing is written.
    saver.Save();
    EXPECT_FALSE(FileExists(s.file()));
}

TEST(TFormScaler, SetsTheScalingSwitch) {
    testsupport::qtApp();
    QWidget form;
    auto* scaler = new TFormScaler(&form);
    EXPECT_EQ(form.property("Scaled"), QVariant(false));
    scaler->SetVqmScaled(true);
    scaler->Loaded();
    EXPECT_EQ(form.property("Scaled"), QVariant(true));
}

}  // namespace
}  // namespace vq
