// The data module, the main window with its form host and the options form in the test process,
// on database files of their own; message boxes and desktop opens are recorded.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "AppLogLine.h"
#include "DbBusyWait.h"
#include "EventLoopTimer.h"
#include "NullableCurrencyEdit.h"
#include "RpcReportMenu.h"
#include "RpcServerWait.h"
#include "TVQM_.h"
#include "Tvqm_EDC_.h"
#include "Tvqm_EDT_.h"
#include "client_fixture.h"
#include "cmod_Ini.h"
#include "cmod_fil.h"
#include "cprg_VQ_Rpc_Client.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "frm_MasterStruktur.h"
#include "frm_Optionen.h"
#include "frm_ProjektStruktur.h"
#include "frm_VqMeldung.h"
#include "frm_W260Client.h"
#include "mdl_W260Tree.h"
#include "mem_table.h"
#include "message_pump.h"
#include "pas_ParamRpc.h"
#include "pas_W260Forms.h"
#include "pas_W260_Filter.h"
#include "pas_W260_Psr.h"
#include "recorders.h"
#include "shell_opener.h"
#include "sqlite_connection.h"
#include "stand_in_opener.h"
#include "system_info.h"
#include "test_values.h"
#include "ui_frm_MasterStruktur.h"
#include "ui_frm_Optionen.h"
#include "ui_frm_ProjektStruktur.h"
#include "wait_notice.h"

namespace {

using clienttest::ClientFolder;

const std::string kProgram = vq::FileNameWithExt(os::programPath());

class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clienttest::EnsureApplication(); }
    void SetUp() override {
        f.MakeDemo();
        f.WriteLogin();
    }
    // The data module on the folder's login file.
    vq::TDatW260Client* Dat() {
        if (!dat) dat = new vq::TDatW260Client(&owner, f.uli);
        return dat;
    }
    std::string Inp(const std::string& section, const std::string& key) const {
        return f.Inp(kProgram, section, key);
    }
    void WriteInp(const std::string& content) const {
        f.tmp.write("temp/" + kProgram + ".inp", content);
    }

    ClientFolder f;
    testsupport::RecordingNotifier boxes;
    testsupport::RecordingOpener opener;
    vq::TComponent owner{nullptr};
    vq::TDatW260Client* dat = nullptr;
};

TEST_F(ClientTest, DataModuleLoadsThePlanningTablesAndTheUsersColours) {
    ASSERT_FALSE(Dat()->Abbruch());
    EXPECT_EQ(vq::DatW260Client, dat);
    ASSERT_TRUE(dat->m_oW260Filter);
    EXPECT_GT(dat->m_oW260Filter->XMSR().Count(), 0);
    EXPECT_GT(dat->m_oW260Filter->XMST().Count(), 0);
    EXPECT_FALSE(dat->m_oMasterTree);
    // Without an input file both highlight colours are the standard colour.
    EXPECT_EQ(dat->m_cAktiv, 5884802);
    EXPECT_EQ(dat->m_cAktivStruktur, 5884802);
    EXPECT_EQ(dat->m_cInAktiv, 5884802);
    EXPECT_EQ(dat->RpcClient1->UserLogin(), dat->UserLogin1);
    EXPECT_EQ(dat->SQX1->UserLogin(), dat->UserLogin1);
    EXPECT_TRUE(boxes.lines.empty());

    owner.DestroyComponents();
    EXPECT_EQ(vq::DatW260Client, nullptr);
    WriteInp("[FRMQELOPTIONEN]\r\nMENUFARBE=255\r\nMENUFARBESTRUKTUR=65280\r\n");
    dat = nullptr;
    Dat();
    EXPECT_EQ(dat->m_cAktiv, 255);
    EXPECT_EQ(dat->m_cAktivStruktur, 65280);
    EXPECT_EQ(dat->m_cInAktiv, 255);
}

TEST_F(ClientTest, StructureActionsAreLogged) {
    ASSERT_FALSE(Dat()->Abbruch());
    struct Case {
        std::string (*log)();
        const char* aktion;
        const char* alt;
        const char* neu;
    };
    const std::vector<Case> cases = {
        {[] { return vq::LogNew("MSR_MasterRegeln", 7, "Neue Regel"); }, "NEW", "", "Neue Regel"},
        {[] { return vq::LogDelete("MST_MasterTexte", 8, "Alter Text"); }, "DEL", "Alter Text", ""},
        {[] { return vq::LogDelete("PSR_ProjektStruktur", 0, ""); }, "DEL", "", ""},
        {[] { return vq::LogChange("MST_MasterTexte", 9, "vorher", "nachher"); }, "CHA", "vorher",
         "nachher"},
        {[] { return vq::LogMove("MSR_MasterRegeln", 3, "2", "3"); }, "MOV", "2", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aktion);
        ASSERT_EQ(c.log(), "");
        vq::TSQX* sqx = dat->SQX1;
        ASSERT_EQ(sqx->QueryOpen("SELECT * FROM SYL_Logging ORDER BY SYL_ID DESC"), "");
        EXPECT_EQ(sqx->gS("SYL_Aktion"), c.aktion);
        EXPECT_EQ(sqx->gS("SYL_Wert_Alt"), c.alt);
        EXPECT_EQ(sqx->gS("SYL_Wert_Neu"), c.neu);
        sqx->QueryClose();
    }
    EXPECT_TRUE(boxes.lines.empty());
}

// A server that does not answer is named as unreachable, with the reason, and ends the start;
// the engine's words are under "Details".
TEST_F(ClientTest, UnreachableServerDatabaseIsNamedWithTheReason) {
    {
        vq::TCryIniFile ini(f.uli, vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DBTYPE", "MYSQL");
        ini.WriteString("USERLOGIN", "DBSERVER", "127.0.0.1");
        ini.WriteString("USERLOGIN", "DBPORT", "1");
        ini.WriteString("USERLOGIN", "DBDATABASE", "w260");
    }
    EXPECT_TRUE(Dat()->Abbruch());
    EXPECT_FALSE(dat->m_oW260Filter);
    ASSERT_EQ(boxes.lines.size(), 1u);
    const std::string& box = boxes.lines.front();
    EXPECT_EQ(box.rfind("W|Warnung|Die Datenbank \"w260 auf 127.0.0.1\" kann nicht erreicht "
                        "werden:\r\n",
                        0),
              0u)
        << box;
    EXPECT_GT(box.size(), std::string("W|Warnung|Die Datenbank \"w260 auf 127.0.0.1\" kann nicht "
                                      "erreicht werden:\r\n\r\nBitte fragen Sie Ihren "
                                      "System-Administrator.")
                              .size());
    const vq::TBenutzerMeldung gezeigt = vq::MeldungFuerBenutzer(box.substr(box.find('|', 2) + 1));
    EXPECT_EQ(gezeigt.sText.find("APPLOG;"), std::string::npos) << box;
    EXPECT_NE(gezeigt.sDetails.find("Can't connect"), std::string::npos) << box;
}

// The box of a database that cannot be reached gives the advice to ask the administrator once:
// whether the reason gives none, the same one, or its own (a server that does not answer in the
// connect's time: try again, then ask).
TEST(TextDatenbankNichtErreichbar, GivesTheAdviceOnce) {
    for (const char* engine :
         {"Can't connect to server on '127.0.0.1' (111)",
          "Lost connection to server at 'handshake: reading initial communication packet', "
          "system error: 110",
          "Can't connect to server on '127.0.0.1:3306' (no answer within 10 s)",
          "database disk image is malformed"}) {
        SCOPED_TRACE(engine);
        const std::string grund =
            vq::MeldungFuerBenutzer(
                vq::FormatAppLogLine(engine, "dede_VQ_SQX_MYSQL", "TSQY_MYSQL.DatabaseInit"),
                vq::TMeldungsAnlass::Lesen)
                .sText;
        const std::string text = vq::TextDatenbankNichtErreichbar("w260 auf 127.0.0.1", grund);
        std::size_t mal = 0;
        for (std::size_t at = text.find("System-Administrator"); at != std::string::npos;
             at = text.find("System-Administrator", at + 1))
            ++mal;
        EXPECT_EQ(mal, 1u) << text;
        EXPECT_EQ(text.substr(text.size() - 21), "System-Administrator.") << text;
    }
}

// A report request whose server cannot be started: the error text comes back and the response
// view is asked to show it as an error.
TEST_F(ClientTest, ReportRequestsShowTheServersResponse) {
    ASSERT_FALSE(Dat()->Abbruch());
    dat->UserLogin1->SetRepServer(f.tmp.path() + "gibt-es-nicht/W260Repo");
    std::vector<bool> shown;
    vq::SetServerResponseView([&](vq::TRpcClient* rpc, bool bFehler) {
        EXPECT_EQ(rpc, dat->RpcClient1);
        shown.push_back(bFehler);
    });
    const std::string error = vq::ReportAsPdf("QEB91");
    vq::SetServerResponseView(nullptr);
    EXPECT_NE(error, "");
    ASSERT_EQ(shown, std::vector<bool>{true});
    // The request names the report only, shown in the viewer as PDF.
    const std::string& doc = dat->RpcClient1->Rm_IniContent;
    for (const char* line : {"Rm_ReportName=QEB91", "Rm_Methode=QEB91", "Rm_ViewerModus=VIEWER",
                             "Rm_OutputFileType=PDF", "Rm_ReportTyp=FR3"})
        EXPECT_NE(doc.find(line), std::string::npos) << line << "\n" << doc;
}

class MainWindowTest : public ClientTest {
protected:
    void Open() {
        ASSERT_FALSE(Dat()->Abbruch());
        window = std::make_unique<vq::TfrmW260Client>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTabWidget* Pages() const { return window->PageControl(); }
    void ClickTab(int index) {
        QTabBar* bar = Pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // The options forms anywhere in the window.
    QList<vq::TfrmOptionen*> OptionForms() const {
        return window->findChildren<vq::TfrmOptionen*>();
    }
    std::unique_ptr<vq::TfrmW260Client> window;
};

TEST_F(MainWindowTest, OnlyTheActivePageHasItsFormAndThePagesAreRemembered) {
    Open();
    EXPECT_TRUE(window->windowTitle().startsWith("W260-Service-Tool, v."));
    // No input file: the first page.
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_TRUE(Pages()->isTabVisible(1));
    EXPECT_FALSE(Pages()->isTabVisible(3));
    EXPECT_FALSE(Pages()->isTabVisible(4));
    // The first page holds the master-structure form.
    ASSERT_NE(window->m_oForms->ActiveForm1(), nullptr);
    EXPECT_EQ(window->m_oForms->ActiveForm1()->GetNameOfForm(), "frmMasterStruktur");
    EXPECT_EQ(window->m_oForms->ActiveForm1()->parentWidget()->objectName(), "Panel1");
    EXPECT_TRUE(OptionForms().isEmpty());

    ClickTab(2);
    EXPECT_TRUE(window->findChildren<vq::TfrmMasterStruktur*>().isEmpty());
    EXPECT_EQ(Pages()->currentIndex(), 2);
    ASSERT_EQ(OptionForms().size(), 1);
    vq::TfrmOptionen* form = OptionForms().front();
    EXPECT_EQ(window->m_oForms->ActiveForm1(), form);
    EXPECT_EQ(form->ParentVqForm, window->m_oForms.get());
    EXPECT_EQ(form->parentWidget()->objectName(), "Panel3");
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Inp("frmW260Client", "LetztePage1"), "0");

    ClickTab(1);
    EXPECT_TRUE(OptionForms().isEmpty());
    const auto projekt = window->findChildren<vq::TfrmProjektStruktur*>();
    ASSERT_EQ(projekt.size(), 1);
    EXPECT_EQ(window->m_oForms->ActiveForm1(), projekt.front());
    EXPECT_EQ(projekt.front()->parentWidget()->objectName(), "Panel2");
    EXPECT_EQ(Inp("frmW260Client", "LetztePage3"), "0");

    ClickTab(2);
    ASSERT_EQ(OptionForms().size(), 1);
    // Closing with the window's own button finishes and frees the hosted form, too.
    window->close();
    EXPECT_TRUE(OptionForms().isEmpty());
    EXPECT_EQ(Inp("frmW260Client", "Page1"), "2");

    // The next start opens the page left last, with its form.
    window = std::make_unique<vq::TfrmW260Client>();
    window->show();
    EXPECT_EQ(Pages()->currentIndex(), 2);
    EXPECT_EQ(OptionForms().size(), 1);
    QTest::mouseClick(window->Button1(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(OptionForms().isEmpty());
}

// The right mouse button on "Druck Re&geln", pressed and released as the window system delivers
// it (the press also brings the context-menu event), opens the report menu; elsewhere the
// window's own menu opens.
TEST_F(MainWindowTest, RightButtonOpensTheReportMenuOnItsButtonAndTheWindowMenuElsewhere) {
    WriteInp("[frmMasterStruktur]\r\nReiter1=3\r\n");
    Open();
    std::vector<std::string> menus;
    vq::TRpcClient::SetPopupPresenter([&](vq::TRpcClient& c, int x, int y) {
        menus.push_back(c.Rm_ReportName + "@" + std::to_string(x) + "," + std::to_string(y));
    });
    auto* button = window->findChild<QPushButton*>("btnDruckRegeln");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const auto rightClick = [&](QWidget* w) {
        const QPoint at = w->mapTo(window.get(), w->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, at);
    };
    rightClick(button);
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(menus, std::vector<std::string>{"QEB94@" + std::to_string(corner.x()) + "," +
                                              std::to_string(corner.y())});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    if (const char* dir = std::getenv("W260_SCREENSHOT_DIR")) {
        // The real report menu, drawn over the window where the program opens it (at the
        // button's top left corner).
        std::unique_ptr<QMenu> shown;
        vq::TRpcClient::SetPopupPresenter([&](vq::TRpcClient& c, int x, int y) {
            shown = vq::BuildRpcReportMenu(c);
            shown->popup(QPoint(x, y));
        });
        rightClick(button);
        ASSERT_TRUE(shown && QTest::qWaitForWindowExposed(shown.get()));
        const QPixmap fenster = window->grab(), menu = shown->grab();
        const QPoint at = button->mapTo(window.get(), QPoint(0, 0));
        QPixmap picture(std::max(fenster.width(), at.x() + menu.width() + 4),
                        std::max(fenster.height(), at.y() + menu.height() + 4));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, fenster);
        painter.drawPixmap(at, menu);
        painter.end();
        picture.save(QString::fromStdString(std::string(dir) + "/W260Client-berichtsmenue.png"));
        shown->close();
    }

    auto* label = window->findChild<QWidget*>("btx1");
    ASSERT_NE(label, nullptr);
    rightClick(label->parentWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
    vq::TRpcClient::SetPopupPresenter(nullptr);
    EXPECT_EQ(menus.size(), 1u);
}

// One click on an output of the report menu opens the output once, through the real report
// server: the HTML output in the browser by the client once the answer has come, the other
// exports by the server's export filters (which the server hands to the desktop, here written
// into a file).
TEST_F(MainWindowTest, AnOutputOfTheReportMenuOpensOnce) {
    WriteInp("[frmMasterStruktur]\r\nReiter1=3\r\n");
    Open();
    dat->UserLogin1->SetRepServer(f.ReportServer());
    const std::string log = f.tmp.path() + "vom-server-geoeffnet.txt";
    testsupport::ScopedEnv serverOpens("W260_SHELL_OPEN_LOG", log.c_str());
    const auto serverOpened = [&] {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    std::unique_ptr<QMenu> menu;
    vq::TRpcClient::SetPopupPresenter([&](vq::TRpcClient& c, int x, int y) {
        menu = vq::BuildRpcReportMenu(c);
        menu->popup(QPoint(x, y));
    });
    auto* button = window->findChild<QPushButton*>("btnDruckRegeln");
    ASSERT_TRUE(button && button->isVisible());
    struct Case {
        const char* entry;
        const char* extension;
        bool byTheClient;
    } cases[] = {
        {"HTML-Ausgabe => Browser", ".html", true},
        {"RTF-Ausgabe => MS-Word ©", ".rtf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        opener.opened.clear();
        std::filesystem::remove(log);
        const QPoint at = button->mapTo(window.get(), button->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, at);
        QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, at);
        ASSERT_TRUE(menu && QTest::qWaitForWindowExposed(menu.get()));
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == c.entry) action = a;
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(menu.get(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
        const vq::TParamRpcResponse& answer = *dat->RpcClient1->ParamRpc()->Pr_Response();
        ASSERT_EQ(answer.Rc_Code(), 0) << answer.Rc_Text();
        const std::string file = answer.Rc_FileName();
        EXPECT_EQ(std::filesystem::path(file).extension().string(), c.extension);
        const std::vector<std::string> one{file};
        EXPECT_EQ(opener.opened, c.byTheClient ? one : std::vector<std::string>{});
        EXPECT_EQ(serverOpened(), c.byTheClient ? std::vector<std::string>{} : one);
        menu.reset();
    }
    vq::TRpcClient::SetPopupPresenter(nullptr);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// Leaving a page and coming back keeps the width of its tree to the pixel, however often.
TEST_F(MainWindowTest, TreeWidthsStayWhenThePagesChange) {
    WriteInp("[frmMasterStruktur]\r\nBreite1=401\r\n[PROJEKTSTRUKTUR]\r\nBreite1=345\r\n");
    Open();
    for (int round = 0; round < 4; ++round) {
        ClickTab(1);
        ClickTab(0);
    }
    ClickTab(2);
    EXPECT_EQ(Inp("frmMasterStruktur", "Breite1"), "401");
    EXPECT_EQ(Inp("PROJEKTSTRUKTUR", "Breite1"), "345");
}

// Another program holds the database file locked while the planner loads a page (here the
// page "Projektstruktur"): the client waits for it with the busy cursor, its window painted
// anew meanwhile, and shows the data once the lock is gone.
TEST_F(MainWindowTest, AWaitForALockedDatabaseShowsTheBusyCursorAndRepaints) {
    Open();
    vq::InstallDbBusyWait();
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, release = false;
    std::string lockError;
    // The other program: takes the file whole (no reader gets in) until the client was seen
    // waiting.
    std::thread other([&] {
        sqldrv::SqliteConnection db(f.db);
        std::string error = db.open();
        if (error.empty()) error = db.execute("BEGIN EXCLUSIVE");
        std::unique_lock<std::mutex> lock(mutex);
        lockError = error;
        locked = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
        lock.unlock();
        if (error.empty()) db.execute("COMMIT");
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return locked; });
    }
    ASSERT_EQ(lockError, "");
    // The window's paints while the client waits: with the busy cursor, they let the other
    // program go on.
    int paintsWhileWaiting = 0;
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        if (!cursor || cursor->shape() != Qt::WaitCursor) return;
        ++paintsWhileWaiting;
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    };
    qApp->installEventFilter(&watch);
    ClickTab(1);
    qApp->removeEventFilter(&watch);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    other.join();
    sqldrv::WaitNotice::setHandler(nullptr);

    EXPECT_GT(paintsWhileWaiting, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const auto projekt = window->findChildren<vq::TfrmProjektStruktur*>();
    ASSERT_EQ(projekt.size(), 1);
    EXPECT_GT(projekt.front()->Psr()->Count(), 0);
    EXPECT_TRUE(boxes.lines.empty()) << boxes.lines.front();
}

// A page whose load meets different errors of the database shows each of them, once, with its
// own details; the box for any other error would otherwise hide the second one.
TEST_F(MainWindowTest, EachDistinctDatabaseErrorOfALoadIsShownOnce) {
    Open();
    vq::TSQX* sqx = dat->SQX1;
    ASSERT_EQ(sqx->Execute("ALTER TABLE PSR_ProjektStruktur RENAME TO PSR_Weg"), "");
    ASSERT_EQ(sqx->Execute("ALTER TABLE MSR_MasterRegeln RENAME TO MSR_Weg"), "");
    boxes.lines.clear();
    ClickTab(1);
    std::multiset<std::string> fehlt;
    for (const std::string& line : boxes.lines) {
        const vq::TBenutzerMeldung m =
            vq::MeldungFuerBenutzer(line.substr(line.find('|', line.find('|') + 1) + 1));
        EXPECT_EQ(m.sText.rfind("Die Datenbank hat einen Fehler gemeldet.", 0), 0u) << m.sText;
        for (const char* table : {"PSR_ProjektStruktur", "MSR_MasterRegeln"})
            if (m.sDetails.find(std::string("no such table: ") + table) != std::string::npos)
                fehlt.insert(table);
    }
    EXPECT_EQ(boxes.lines.size(), 2u);
    EXPECT_EQ(fehlt, (std::multiset<std::string>{"MSR_MasterRegeln", "PSR_ProjektStruktur"}));
    ASSERT_EQ(sqx->Execute("ALTER TABLE PSR_Weg RENAME TO PSR_ProjektStruktur"), "");
    ASSERT_EQ(sqx->Execute("ALTER TABLE MSR_Weg RENAME TO MSR_MasterRegeln"), "");
}

// Another program holds the database file locked for longer than the client waits. A page that
// loads meanwhile says so, and that it may be tried again, but nothing about storing: it stored
// nothing because it was storing nothing. A change that meets the lock says that nothing was
// stored.
TEST_F(MainWindowTest, ALoadThatMeetsALockedFileSaysNothingAboutStoring) {
    Open();
    // The other program, and a box that lets it go: the lock lasts until the client has told it.
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, release = false;
    struct LetGo : testsupport::RecordingNotifier {
        std::function<void()> onWarning;
        void warning(const std::string& t, const std::string& x) override {
            RecordingNotifier::warning(t, x);
            onWarning();
        }
    } shown;
    shown.onWarning = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    };
    const auto lockOnce = [&] {
        return std::thread([&] {
            sqldrv::SqliteConnection db(f.db);
            std::string error = db.open();
            if (error.empty()) error = db.execute("BEGIN EXCLUSIVE");
            std::unique_lock<std::mutex> lock(mutex);
            EXPECT_EQ(error, "");
            locked = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(120), [&] { return release; });
            lock.unlock();
            if (error.empty()) db.execute("COMMIT");
        });
    };
    const auto waitLocked = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return locked; });
    };
    const auto text = [](const std::string& line) {
        return vq::MeldungFuerBenutzer(line.substr(line.find('|', line.find('|') + 1) + 1)).sText;
    };

    std::thread other = lockOnce();
    waitLocked();
    ClickTab(1);
    other.join();
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_EQ(text(shown.lines[0]),
              "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie "
              "es in einem Augenblick noch einmal.");
    clienttest::BoxPicture(shown.lines[0], window.get(), "W260Client-gesperrt-laden.png");

    // A change meets the lock: nothing was stored, and that is said. The page, which showed
    // nothing after its failed load, is loaded again first.
    ClickTab(0);
    ClickTab(1);
    ASSERT_EQ(shown.lines.size(), 1u);
    const auto forms = window->findChildren<vq::TfrmProjektStruktur*>();
    ASSERT_EQ(forms.size(), 1);
    vq::TfrmProjektStruktur* form = forms.front();
    form->ui()->VTree1->setCurrentIndex(form->ViewIndexOfCode("2.5"));
    QTest::mouseClick(form->ui()->btnAktivieren, Qt::LeftButton);
    ASSERT_TRUE(form->VQM_1()->VqmIsEditing());
    QTest::keyClicks(form->ui()->vqm_EDC_1->Editor(), "5");
    shown.lines.clear();
    locked = release = false;
    other = lockOnce();
    waitLocked();
    QTest::mouseClick(form->ui()->btnspeichern, Qt::LeftButton);
    other.join();
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_NE(text(shown.lines[0]).find("Es wurde nichts gespeichert"), std::string::npos)
        << shown.lines[0];
}

// A read that fails says what became of the read, never that nothing was stored, on each of its
// ways: a page load, the client's start (here, and as the program of a user who may not write the
// folder), the report server's answer as the client shows it. The database file is made so for
// real: held locked by another connection; made unwritable while the client runs, after a change
// it refused (immutable: the superuser writes a file whatever its mode); left by a program that
// died in the middle of a change, where the reader may not undo it: the file itself read-only, or
// writable in a folder the reader may not write, or beside a journal the reader may not write.
// The superuser may write anything: the reader then works as another user.
TEST(AFailedRead, SaysWhatHappenedToTheReadAndNothingAboutStoring) {
    clienttest::EnsureApplication();
    enum class Datei {
        Gesperrt,
        Schreibgeschuetzt,
        Abgebrochen,
        AbgebrochenImOrdner,
        AbgebrochenJournal
    };
    enum class Weg { Seite, Start, Programm, ReportServer };
    struct Case {
        const char* name;
        Datei datei;
        Weg weg;
        std::string gelesen;  // what the planner reads (of a start: after the database's name)
        std::string details;  // what the box's details hold of the engine's words, if checked
        const char* bild = nullptr;  // the picture of the box
    };
    const std::string gesperrt =
        "Die Datenbank ist gerade von einem anderen Programm gesperrt. Bitte versuchen Sie es in "
        "einem Augenblick noch einmal.";
    const std::string ordner =
        "Die Datenbank kann nicht gelesen werden: eine abgebrochene Änderung ist darin "
        "zurückzunehmen, aber ihr Ordner ist schreibgeschützt, oder er gehört einem anderen "
        "Benutzer.";
    const std::string ordnerDetails =
        "disk I/O error (an unfinished change must be undone before the file can be read, but "
        "its folder cannot be written: Permission denied)";
    const std::string fragen = "Bitte fragen Sie Ihren System-Administrator.";
    const std::vector<Case> cases = {
        {"page load of a file made unwritable", Datei::Schreibgeschuetzt, Weg::Seite,
         "Die Datenbank kann nicht gelesen werden: die Datei wurde schreibgeschützt, während das "
         "Programm lief, und eine abgebrochene Änderung ist darin zurückzunehmen. Bitte fragen Sie "
         "Ihren System-Administrator.",
         "", "W260Client-lesen-schreibgeschuetzt.png"},
        {"start on a locked file", Datei::Gesperrt, Weg::Start,
         "\" kann nicht geöffnet werden:\r\n" + gesperrt + "\r\n" + fragen, "database is locked",
         "W260Client-start-gesperrt.png"},
        {"report server on a locked file", Datei::Gesperrt, Weg::ReportServer, gesperrt, ""},
        {"program start on an unfinished change it cannot undo", Datei::Abgebrochen, Weg::Programm,
         "\" kann nicht geöffnet werden: | Die Datenbank kann nicht gelesen werden: eine "
         "abgebrochene Änderung ist darin zurückzunehmen, aber die Datei oder ihr Ordner ist "
         "schreibgeschützt, oder sie gehört einem anderen Benutzer. | " +
             fragen,
         "attempt to write a readonly database"},
        {"program start on an unfinished change in a folder the reader may not write",
         Datei::AbgebrochenImOrdner, Weg::Programm,
         "\" kann nicht geöffnet werden: | " + ordner + " | " + fragen + " | ", ordnerDetails},
        {"program start on an unfinished change whose journal the reader may not write",
         Datei::AbgebrochenJournal, Weg::Programm,
         "\" kann nicht geöffnet werden: | Die Datenbank kann nicht gelesen werden: eine "
         "abgebrochene Änderung ist darin zurückzunehmen, aber die Datei, in der sie steht (neben "
         "der Datenbankdatei, mit der Endung „-journal“), ist schreibgeschützt, oder sie gehört "
         "einem anderen Benutzer. | " +
             fragen + " | ",
         "unable to open database file (an unfinished change must be undone before the file can "
         "be read, but its journal cannot be written: Permission denied)"},
        {"start on an unfinished change in a folder the reader may not write",
         Datei::AbgebrochenImOrdner, Weg::Start,
         "\" kann nicht geöffnet werden:\r\n" + ordner + "\r\n" + fragen, ordnerDetails,
         "W260Client-start-abgebrochen.png"},
        {"page load of an unfinished change in a folder the reader may not write",
         Datei::AbgebrochenImOrdner, Weg::Seite, ordner + " " + fragen, ordnerDetails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFolder f;
        f.MakeDemo();
        f.WriteLogin();
        testsupport::RecordingNotifier boxes;
        vq::TComponent owner{nullptr};
        std::unique_ptr<vq::TfrmW260Client> window;
        sqldrv::SqliteConnection other(f.db);
        struct Danach {
            std::function<void()> f;
            ~Danach() {
                if (f) f();
            }
        } danach;
        // The first box of the read, as the planner reads it.
        const auto ersteBox = [&] {
            if (boxes.lines.empty()) return vq::TBenutzerMeldung{"<keine Meldung>", ""};
            const std::string& line = boxes.lines.front();
            return vq::MeldungFuerBenutzer(line.substr(line.find('|', 2) + 1));
        };
        const auto sperren = [&] {
            ASSERT_EQ(other.open(), "");
            ASSERT_EQ(other.execute("BEGIN EXCLUSIVE"), "");
        };
        using std::filesystem::perms;
        const perms lesbar = perms::owner_read | perms::group_read | perms::others_read;
        const perms alle = perms::owner_read | perms::owner_write | perms::group_read |
                           perms::group_write | perms::others_read | perms::others_write;
        const perms ordnerLesbar =
            lesbar | perms::owner_exec | perms::group_exec | perms::others_exec;
        // The reader may write the file; the journal the change leaves takes the file's mode.
        if (c.datei == Datei::AbgebrochenImOrdner || c.datei == Datei::AbgebrochenJournal)
            std::filesystem::permissions(f.db, alle);
        // The program that died left its journal: the first reader must undo the change. The
        // folder and the journal then become what the reader may not write.
        const auto abbrechen = [&] {
            const auto hot = testsupport::runProgram(
                "/usr/bin/python3",
                {"-c",
                 "import sqlite3, os, sys\n"
                 "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                 "db.execute('PRAGMA cache_size=1')\n"
                 "db.execute('BEGIN')\n"
                 "db.execute('CREATE TABLE halb (x)')\n"
                 "db.executemany('INSERT INTO halb VALUES (?)', [('x' * 500,)] * 3000)\n"
                 "os._exit(0)\n",
                 f.db});
            ASSERT_EQ(hot.exitCode, 0) << hot.stderrText;
            ASSERT_TRUE(std::filesystem::exists(f.db + "-journal"));
            std::filesystem::permissions(f.uli, lesbar);
            if (c.datei == Datei::Abgebrochen)
                for (const std::string& file : {f.db, f.db + "-journal"})
                    std::filesystem::permissions(file, lesbar);
            if (c.datei == Datei::AbgebrochenJournal)
                std::filesystem::permissions(f.db + "-journal", lesbar);
            std::filesystem::permissions(
                f.tmp.path(), c.datei == Datei::AbgebrochenJournal ? perms::all : ordnerLesbar);
            const std::string tmp = f.tmp.path();
            danach.f = [tmp] { std::filesystem::permissions(tmp, perms::owner_all); };
        };
        // While it lives, the test process reads as another user, when it is the superuser.
        struct AlsLeser {
            const bool gewechselt = ::geteuid() == 0 && ::seteuid(65534) == 0;
            ~AlsLeser() {
                if (gewechselt) {
                    EXPECT_EQ(::seteuid(0), 0);
                }
            }
        };
        vq::TBenutzerMeldung gezeigt;

        if (c.weg == Weg::Seite) {
            vq::TDatW260Client* dat = new vq::TDatW260Client(&owner, f.uli);
            ASSERT_FALSE(dat->Abbruch());
            window = std::make_unique<vq::TfrmW260Client>();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            std::optional<AlsLeser> leser;
            if (c.datei == Datei::Schreibgeschuetzt) {
                const auto chattr = [&](const char* flag) {
                    return testsupport::runProgram("/usr/bin/chattr", {flag, f.db}).exitCode == 0;
                };
                if (!chattr("+i")) {
                    std::cout << "[  SKIPPED ] " << c.name << ": chattr +i is not possible here\n";
                    continue;
                }
                danach.f = [=] { chattr("-i"); };
                ASSERT_NE(dat->SQX1->Execute("UPDATE PSR_ProjektStruktur SET PSR_Betrag=1"), "");
            } else {
                abbrechen();
                leser.emplace();
            }
            boxes.lines.clear();
            QTabBar* bar = window->PageControl()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            leser.reset();
            gezeigt = ersteBox();
        } else if (c.weg == Weg::Start) {
            if (c.datei == Datei::Gesperrt) {
                sperren();
                EXPECT_TRUE((new vq::TDatW260Client(&owner, f.uli))->Abbruch());
            } else {
                abbrechen();
                AlsLeser leser;
                EXPECT_TRUE((new vq::TDatW260Client(&owner, f.uli))->Abbruch());
            }
            gezeigt = ersteBox();
        } else if (c.weg == Weg::ReportServer) {
            vq::TDatW260Client* dat = new vq::TDatW260Client(&owner, f.uli);
            ASSERT_FALSE(dat->Abbruch());
            dat->UserLogin1->SetRepServer(f.ReportServer());
            sperren();
            EXPECT_NE(vq::ReportAsPdf("QEB91"), "");
            gezeigt =
                vq::VqMeldungFuerBenutzer(dat->RpcClient1->ParamRpc()->Pr_Response()->Rc_Text());
        } else {
            const std::string program = f.tmp.path() + "W260Client";
            std::filesystem::copy_file(W260CLIENT_PROGRAM, program);
            abbrechen();
            std::vector<std::string> args = {"-k", "10", "120"};
            if (::geteuid() == 0)
                args.insert(args.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"});
            args.push_back(program);
            const auto run = testsupport::runProgram(
                "/usr/bin/timeout", args,
                {{"QT_QPA_PLATFORM", "offscreen"}, {"W260_CLIENT_QUIT_AFTER_START", "1"}});
            EXPECT_EQ(run.exitCode, 1) << run.stderrText;
            // A line without a display holds the box's details after its text.
            std::istringstream lines(run.stderrText);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Warnung:", 0) == 0) gezeigt.sText += line;
            gezeigt.sDetails = gezeigt.sText;
        }
        EXPECT_NE(gezeigt.sText.find(c.gelesen), std::string::npos) << gezeigt.sText;
        EXPECT_EQ(gezeigt.sText.find("gespeichert"), std::string::npos) << gezeigt.sText;
        EXPECT_NE(gezeigt.sDetails.find(c.details), std::string::npos) << gezeigt.sDetails;
        if (c.bild && !boxes.lines.empty())
            clienttest::BoxPicture(boxes.lines.front(), window.get(), c.bild);
    }
}

// Escape belongs to what is open: the amount edit of the project-structure form (Undo after
// a change, then Exit) and an open list; "&Beenden" takes it only where nothing else does.
TEST_F(MainWindowTest, EscapeEndsTheProgramOnlyWhereNothingElseTakesIt) {
    WriteInp("[frmW260Client]\r\nPage1=1\r\n");
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto forms = window->findChildren<vq::TfrmProjektStruktur*>();
    ASSERT_EQ(forms.size(), 1);
    vq::TfrmProjektStruktur* form = forms.front();
    auto* ui = form->ui();
    QLineEdit* betrag = ui->vqm_EDC_1->Editor();
    const auto escape = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const auto rows = [&](const std::string& code) {
        vq::TSQX* sqx = dat->SQX1;
        EXPECT_EQ(sqx->QueryOpen("SELECT PSR_Betrag FROM PSR_ProjektStruktur WHERE PSR_SEN=" +
                                 sqx->vS(code)),
                  "");
        std::vector<double> out;
        for (; !sqx->Eof(); sqx->Next()) out.push_back(sqx->gR("PSR_Betrag"));
        sqx->QueryClose();
        return out;
    };
    struct Case {
        const char* code;
        QPushButton* button;  // "&Neu" or "Änd&ern"
        std::vector<double> stored;
    };
    const Case cases[] = {{"2.5", ui->btnAktivieren, {}}, {"1.2.4", ui->btnAendern, {385000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ui->VTree1->setCurrentIndex(form->ViewIndexOfCode(c.code));
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(form->VQM_1()->VqmIsEditing());
        ASSERT_TRUE(betrag->hasFocus());
        const QString before = betrag->text();
        betrag->selectAll();
        QTest::keyClicks(betrag, "12");
        escape();  // Undo
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(form->VQM_1()->VqmIsEditing());
        EXPECT_EQ(betrag->text(), before);
        escape();  // Exit
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(form->VQM_1()->VqmIsEditing());
        EXPECT_EQ(rows(c.code), c.stored);
    }

    // The level list of the master-structure form: Escape closes the list, not the program.
    ClickTab(0);
    auto* ebenen = window->findChild<QComboBox*>("cxCheckComboBox1");
    ASSERT_NE(ebenen, nullptr);
    ebenen->setFocus();
    ebenen->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(window->isVisible());

    // Nothing open: Escape presses "&Beenden".
    escape();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Inp("frmW260Client", "Page1"), "0");
    EXPECT_TRUE(boxes.lines.empty());
}

// Switching pages by keyboard passes over the hidden pages, so "&Beenden" never keeps one; a
// stored page that is hidden or not there opens the first page.
TEST_F(MainWindowTest, KeyboardSkipsHiddenPagesAndAHiddenStoredPageOpensTheFirst) {
    WriteInp("[frmW260Client]\r\nPage1=2\r\n");
    Open();
    ASSERT_EQ(Pages()->currentIndex(), 2);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : Pages();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_EQ(window->m_oForms->ActiveForm1()->GetNameOfForm(), "frmMasterStruktur");
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : Pages();
    QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Pages()->currentIndex(), 2);
    Pages()->tabBar()->setFocus();
    QTest::keyClick(Pages()->tabBar(), Qt::Key_Right);
    EXPECT_EQ(Pages()->currentIndex(), 2);
    QTest::mouseClick(window->Button1(), Qt::LeftButton);
    EXPECT_EQ(Inp("frmW260Client", "Page1"), "2");

    for (const char* stored : {"3", "4", "9"}) {
        SCOPED_TRACE(stored);
        WriteInp(std::string("[frmW260Client]\r\nPage1=") + stored + "\r\n");
        window = std::make_unique<vq::TfrmW260Client>();
        window->show();
        EXPECT_EQ(Pages()->currentIndex(), 0);
        ASSERT_NE(window->m_oForms->ActiveForm1(), nullptr);
        EXPECT_EQ(window->m_oForms->ActiveForm1()->GetNameOfForm(), "frmMasterStruktur");
        window->close();
    }
}

// The process ids the fake report server noted at its starts.
std::vector<int> ServerStarts(const std::string& file) {
    std::vector<int> pids;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) pids.push_back(std::stoi(line));
    return pids;
}

// A report keeps the window alive: it paints and its timers run, everything in it rests, a
// second request starts nothing, the window does not close under it; the answer comes once.
// A server past its time limit is ended with a message. The server is the fake report server.
TEST_F(MainWindowTest, AReportKeepsTheWindowAliveAndRunsOnceAtATime) {
    const std::string starts = f.tmp.path() + "starts.txt";
    testsupport::ScopedEnv startLog("FAKE_REPO_STARTS", starts.c_str());
    // The server answers once the checks while it runs are done.
    const std::string go = f.tmp.path() + "go";
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "wait");
    testsupport::ScopedEnv release("FAKE_REPO_GO", go.c_str());
    vq::InstallRpcServerWait();
    clienttest::ServerResponses responses;
    Open();
    dat->UserLogin1->SetRepServer(FAKE_REPO_PATH);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* pdf = window->findChild<QPushButton*>("btnPDF");
    auto* xls = window->findChild<QPushButton*>("btnAusgabeXls");
    auto* aktualisieren = window->findChild<QPushButton*>("btnAktualisieren");
    ASSERT_TRUE(pdf && xls && aktualisieren);
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QDialog* d = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            d = vq::RpcServerWaitDialog();
            return d && d->isVisible();
        }));
        const int before = ticks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > before + 2; }));
        // Nothing of the window can be used meanwhile, and all of it shows so.
        for (const char* name : {"btnPDF", "btnAusgabeXls", "btnAktualisieren", "btnNeu",
                                 "btnLoeschen", "btnLogger", "VTree1", "Button1"}) {
            auto* w = window->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(w->isEnabled()) << name;
        }
        EXPECT_FALSE(Pages()->tabBar()->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        xls->click();
        EXPECT_EQ(vq::ReportAsPdf("QEB94"), vq::TRpcClient::kLaeuft);
        window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->m_oForms->ActiveForm1()->GetNameOfForm(), "frmMasterStruktur");
        // The picture of the window while a report runs, with the small window over it.
        if (const char* dir = std::getenv("W260_SCREENSHOT_DIR"); dir && *dir) {
            QApplication::processEvents();
            QPixmap shot = window->grab();
            QPainter paint(&shot);
            paint.drawPixmap(d->geometry().topLeft() - window->geometry().topLeft(), d->grab());
            paint.end();
            shot.save(QString::fromStdString(std::string(dir) + "/W260Client-bericht-laeuft.png"));
        }
        seen = true;
        f.tmp.write("go", "");
    });
    QTest::mouseClick(xls, Qt::LeftButton);  // "&Ausgabe XLS"
    EXPECT_TRUE(seen);
    EXPECT_EQ(ServerStarts(starts).size(), 1u);
    EXPECT_EQ(responses.seen, std::vector<bool>{false});
    EXPECT_EQ(dat->RpcClient1->ParamRpc()->Pr_Response()->Rc_FileName(), f.temp + "QEB910001.pdf");
    EXPECT_TRUE(xls->isEnabled());
    EXPECT_TRUE(aktualisieren->isEnabled());
    EXPECT_TRUE(Pages()->tabBar()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes.lines,
              std::vector<std::string>{std::string("W|Warnung|") + vq::TRpcClient::kLaeuft});

    // A server that never ends, past a time limit of one second: ended, and said so.
    setenv("FAKE_REPO_MODE", "hang", 1);
    WriteInp("[REPORTSERVER]\r\nZEITLIMIT=1\r\n");
    QTest::mouseClick(xls, Qt::LeftButton);
    EXPECT_EQ(responses.seen, (std::vector<bool>{false, true}));
    const std::string text = dat->RpcClient1->ParamRpc()->Pr_Response()->Rc_Text();
    EXPECT_EQ(text.rfind("Der Reportserver hat den Bericht \"QEB91\" nicht innerhalb von 1 "
                         "Sekunden erstellt und wurde beendet.",
                         0),
              0u)
        << text;
    const std::vector<int> pids = ServerStarts(starts);
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_TRUE(::kill(pids[1], 0) != 0 && errno == ESRCH);
    EXPECT_TRUE(xls->isEnabled());
    EXPECT_TRUE(window->isVisible());
    responses.Stop();
    vq::RemoveRpcServerWait();
}

// A double click on a report button, both clicks queued before the first is handled (as a
// planner's quick double click reaches a busy program): one report, one server, one answer. The
// program lets the window handle its pending events while a request starts; the second click
// finds the window resting.
TEST_F(MainWindowTest, ADoubleClickOnAReportButtonMakesOneReport) {
    const std::string starts = f.tmp.path() + "starts.txt";
    testsupport::ScopedEnv startLog("FAKE_REPO_STARTS", starts.c_str());
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "ok");
    // As the program sets itself up.
    vq::InstallRpcServerWait();
    os::setMessagePump([] { QCoreApplication::processEvents(); });
    clienttest::ServerResponses responses;
    Open();
    dat->UserLogin1->SetRepServer(FAKE_REPO_PATH);
    for (const char* name : {"btnPDF", "btnAusgabeXls"}) {
        SCOPED_TRACE(name);
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        const std::size_t before = ServerStarts(starts).size();
        responses.seen.clear();
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !responses.seen.empty(); }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ServerStarts(starts).size(), before + 1);
        EXPECT_EQ(responses.seen, std::vector<bool>{false});
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_FALSE(dat->RpcClient1->Laeuft());
    EXPECT_TRUE(boxes.lines.empty());
    responses.Stop();
    os::setMessagePump(nullptr);
    vq::RemoveRpcServerWait();
}

// The response dialog "Programm-Rückmeldung" as the program shows it; each message it showed is
// kept with its details (and, when picture names a file, drawn into the screenshot folder with
// the details opened), and it is closed.
struct ShownResponses {
    explicit ShownResponses(vq::TUserLogin* login) : meldung(login) {
        vq::SetServerResponseView([this](vq::TRpcClient* rpc, bool bFehler) {
            QTimer::singleShot(0, [this] {
                auto* d = qobject_cast<vq::TfrmVqMeldung*>(QApplication::activeModalWidget());
                if (!d) return;
                texts.push_back(d->MeldungsText().toStdString());
                details.push_back(d->DetailsText().toStdString());
                if (picture && !d->DetailsText().isEmpty()) d->ZeigeDetails(true);
                if (picture) clienttest::Picture(*d, picture);
                picture = nullptr;
                d->reject();
            });
            meldung.ShowServerResponse(rpc, bFehler);
        });
    }
    ~ShownResponses() { vq::SetServerResponseView(nullptr); }
    ShownResponses(const ShownResponses&) = delete;
    ShownResponses& operator=(const ShownResponses&) = delete;

    vq::TfrmVqMeldung meldung;
    std::vector<std::string> texts;
    std::vector<std::string> details;
    const char* picture = nullptr;
};

// The real report server makes the catalogue as PDF and as workbook and hands it to the desktop,
// which cannot open it: no opener at all, an opener that finds no program for the file, one whose
// program fails. The planner is told that the report was made, why it did not open, and where
// the file lies; the answer is still a success with the file.
TEST_F(MainWindowTest, AnOutputTheDesktopCannotOpenIsNamedWithItsFolder) {
    Open();
    dat->UserLogin1->SetRepServer(f.ReportServer());
    ShownResponses shown(dat->UserLogin1);
    const std::string log = f.tmp.path() + "geoeffnet.txt";
    const auto opener = [&](const std::string& dir, int exitCode) {
        const std::string path =
            f.tmp.write(dir + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexit " +
                                               std::to_string(exitCode) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return f.tmp.path() + dir;
    };
    f.tmp.write("leer/.keep", "");
    struct Case {
        const char* button;
        std::string path;  // the folders the report server looks for xdg-open in
        std::string grund;
    } cases[] = {
        {"btnPDF", f.tmp.path() + "leer",
         "Es ist kein Programm zum Öffnen von Dateien vorhanden (\"xdg-open\" wurde nicht "
         "gefunden)."},
        {"btnAusgabeXls", opener("ohne", 3),
         "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet (xdg-open: Exit-Code "
         "3)."},
        {"btnPDF", opener("fehler", 4),
         "Das Programm zum Öffnen meldet einen Fehler (xdg-open: Exit-Code 4)."},
    };
    testsupport::ScopedEnv on("W260_NO_SHELL_OPEN", nullptr);
    std::vector<std::string> handed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + (" " + c.path));
        testsupport::ScopedEnv path("PATH", c.path.c_str());
        shown.texts.clear();
        if (c.grund.find("Exit-Code 3") != std::string::npos)
            shown.picture = "W260Client-ausgabe-nicht-geoeffnet.png";
        QTest::mouseClick(window->findChild<QPushButton*>(c.button), Qt::LeftButton);
        const vq::TParamRpcResponse& rc = *dat->RpcClient1->ParamRpc()->Pr_Response();
        EXPECT_EQ(rc.Rc_Code(), 0);
        const std::string file = rc.Rc_FileName();
        ASSERT_TRUE(vq::FileExists(file)) << file;
        EXPECT_EQ(vq::FilePathOf(file), f.temp);
        const std::string text = "Der Bericht wurde erstellt. Die Datei \"" +
                                 vq::FileNameWithExt(file) +
                                 "\" kann nicht geöffnet werden: " + c.grund +
                                 " Sie liegt im Ordner \"" + f.temp + "\".";
        EXPECT_EQ(shown.texts, std::vector<std::string>{text});
        if (c.path != f.tmp.path() + "leer") handed.push_back(file);
    }
    // The openers that were there were handed the outputs.
    std::string expected;
    for (const std::string& file : handed) expected += file + "\n";
    EXPECT_EQ(testsupport::readFile(log), expected);
    EXPECT_TRUE(boxes.lines.empty());
}

// On a busy machine the desktop may need longer to say that it cannot open an output than the
// report server waits for it: the answer comes first, and the planner is told in a box as soon
// as the desktop says so. An opener that stays (the viewer in front) is no failure: the answer
// comes while it runs, and nothing is said when it ends.
TEST_F(MainWindowTest, AnOutputTheDesktopFailsToOpenLateIsStillNamed) {
    vq::InstallEventLoopTimer();  // as the program does
    Open();
    dat->UserLogin1->SetRepServer(f.ReportServer());
    ShownResponses shown(dat->UserLogin1);
    const std::string started = f.tmp.path() + "gestartet", release = f.tmp.path() + "los";
    testsupport::ScopedEnv on("W260_NO_SHELL_OPEN", nullptr);
    struct Danach {
        ~Danach() { os::setLaterRunner(nullptr); }
    } danach;
    const vq::TParamRpcResponse& rc = *dat->RpcClient1->ParamRpc()->Pr_Response();

    {
        testsupport::ScopedEnv path(
            "PATH", testsupport::StandInOpener(f.tmp, "spaet", "sleep 5\nexit 3").c_str());
        QTest::mouseClick(window->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
        EXPECT_EQ(rc.Rc_Code(), 0);
        EXPECT_EQ(shown.texts, std::vector<std::string>{});
        const std::string file = rc.Rc_FileName();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.lines.size() == 1u; }, 60000));
        EXPECT_EQ(boxes.lines[0],
                  "W||Der Bericht wurde erstellt. Die Datei \"" + vq::FileNameWithExt(file) +
                      "\" kann nicht geöffnet werden: Für Dateien dieser Art ist kein Programm "
                      "zum Öffnen eingerichtet (xdg-open: Exit-Code 3). Sie liegt im Ordner \"" +
                      f.temp + "\".");
        ASSERT_TRUE(QTest::qWaitFor([&] { return os::lateOutcomesFollowed() == 0; }, 60000));
    }

    testsupport::ScopedEnv path(
        "PATH", testsupport::StandInOpener(f.tmp, "bleibt",
                                           testsupport::RunsUntilReleased(started, release))
                    .c_str());
    QTest::mouseClick(window->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
    EXPECT_EQ(rc.Rc_Code(), 0);
    EXPECT_EQ(shown.texts, std::vector<std::string>{});
    // The answer came while the opener runs.
    EXPECT_EQ(os::lateOutcomesFollowed(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vq::FileExists(started); }, 60000));
    f.tmp.write("los", "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return os::lateOutcomesFollowed() == 0; }, 60000));
    EXPECT_EQ(boxes.lines.size(), 1u);
}

// A report server that dies in the middle of a report (here: it crashes while the window "Bericht
// wird erstellt" shows) is said as such, with the signal that ended it as the details;
// "nicht angesprochen" stays for a server that could not be started.
TEST_F(MainWindowTest, AServerThatEndsWithoutAnAnswerIsSaidAsSuch) {
    const std::string starts = f.tmp.path() + "starts.txt";
    testsupport::ScopedEnv startLog("FAKE_REPO_STARTS", starts.c_str());
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "hang");
    vq::InstallRpcServerWait();
    Open();
    dat->UserLogin1->SetRepServer(FAKE_REPO_PATH);
    ShownResponses shown(dat->UserLogin1);
    shown.picture = "W260Client-server-ohne-antwort.png";
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return vq::RpcServerWaitDialog() && !ServerStarts(starts).empty(); }));
        ::kill(ServerStarts(starts).front(), SIGSEGV);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
    EXPECT_EQ(shown.texts, std::vector<std::string>{vq::TRpcClient::kOhneAntwort});
    EXPECT_EQ(shown.details,
              std::vector<std::string>{"\"" + std::string(FAKE_REPO_PATH) +
                                       "\" wurde durch Signal 11 (SIGSEGV) beendet."});

    dat->UserLogin1->SetRepServer(f.tmp.path() + "fehlt/W260Repo");
    QTest::mouseClick(window->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
    ASSERT_EQ(shown.texts.size(), 2u);
    EXPECT_EQ(shown.texts[1], vq::TRpcClient::kNichtAngesprochen);
    EXPECT_EQ(
        shown.details[1].rfind(
            "Das Programm \"" + f.tmp.path() + "fehlt/W260Repo\" konnte nicht gestartet werden", 0),
        0u)
        << shown.details[1];
    EXPECT_EQ(ServerStarts(starts).size(), 1u);
    vq::RemoveRpcServerWait();
}

// A login file that names no report server: the planner reads that the server could not be
// started, and the details name the file and the key that is missing. No exchange file is left.
TEST_F(MainWindowTest, ALoginFileWithoutAReportServerIsNamedWithTheKey) {
    Open();
    ASSERT_EQ(dat->UserLogin1->RepServer(), "");
    ShownResponses shown(dat->UserLogin1);
    QTest::mouseClick(window->findChild<QPushButton*>("btnPDF"), Qt::LeftButton);
    EXPECT_EQ(shown.texts, std::vector<std::string>{vq::TRpcClient::kNichtAngesprochen});
    EXPECT_EQ(shown.details, std::vector<std::string>{"Die Anmeldedatei \"" + f.uli +
                                                      "\" nennt keinen Report-Server "
                                                      "(REPSERVER)."});
    for (const auto& e : std::filesystem::directory_iterator(f.temp))
        EXPECT_NE(e.path().extension(), ".REP") << e.path();
}

TEST_F(MainWindowTest, OptionsFormKeepsTheChosenColours) {
    WriteInp("[QEL]\r\nKOPLEVEL3=123\r\n");
    Open();
    ClickTab(2);
    ASSERT_EQ(OptionForms().size(), 1);
    vq::TfrmOptionen* form = OptionForms().front();
    Ui::frmOptionen* ui = form->ui();
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxTextEdit1), 5884802);
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxFarbeKop1), 16760704);
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxFarbeKop3), 123);
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxFarbeKop5), 16316664);

    // A cancelled dialog changes nothing.
    form->ColorDialog1 = [](vq::TColor&) { return false; };
    QTest::mouseClick(ui->btnFarbe, Qt::LeftButton);
    QTest::mouseClick(ui->btnFarbeKop2, Qt::LeftButton);
    EXPECT_EQ(dat->m_cAktiv, 5884802);
    EXPECT_EQ(Inp("FRMQELOPTIONEN", "MENUFARBE"), "<fehlt>");
    EXPECT_EQ(Inp("QEL", "KOPLEVEL2"), "<fehlt>");

    std::vector<vq::TColor> started;
    form->ColorDialog1 = [&](vq::TColor& c) {
        started.push_back(c);
        c = 0x112233;
        return true;
    };
    QTest::mouseClick(ui->btnFarbe, Qt::LeftButton);
    EXPECT_EQ(dat->m_cAktiv, 0x112233);
    EXPECT_EQ(dat->m_cAktivStruktur, 5884802);  // from the next start on
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxTextEdit2), 0x112233);
    EXPECT_EQ(Inp("FRMQELOPTIONEN", "MENUFARBE"), std::to_string(0x112233));
    EXPECT_EQ(Inp("FRMQELOPTIONEN", "MENUFARBESTRUKTUR"), std::to_string(0x112233));

    QTest::mouseClick(ui->btnFarbeKop3, Qt::LeftButton);
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxFarbeKop3), 0x112233);
    EXPECT_EQ(Inp("QEL", "KOPLEVEL3"), std::to_string(0x112233));
    EXPECT_EQ(started, (std::vector<vq::TColor>{5884802, 123}));

    // "Standardfarbe" shows the standard colour and stores nothing.
    QTest::mouseClick(ui->btnStandard, Qt::LeftButton);
    EXPECT_EQ(vq::TfrmOptionen::SampleColor(ui->cxTextEdit1), 5884802);
    EXPECT_EQ(dat->m_cAktiv, 0x112233);
    EXPECT_EQ(Inp("FRMQELOPTIONEN", "MENUFARBE"), std::to_string(0x112233));

    // Without contact links in the login file, the links and the output fields stay empty and
    // Tab passes them by.
    for (QLabel* link : {ui->LinkLabel1, ui->LinkLabel2, ui->LinkLabel3}) {
        EXPECT_EQ(link->text(), "");
        EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
    }
    for (vq::Tvqm_EDT_* feld : {ui->vqm_EDT_Kontakt, ui->vqm_EDT_Anregungen}) {
        EXPECT_EQ(feld->VqmText(), "");
        EXPECT_TRUE(feld->VqmAusgabeFeld());
        EXPECT_EQ(feld->Editor()->focusPolicy(), Qt::ClickFocus);
    }
    EXPECT_EQ(ui->vqm_EDT_Kontakt->CaptionLabel()->text(), "Kontakt && Download : ");
    EXPECT_EQ(ui->vqm_EDT_Kontakt->Editor()->accessibleName(), "Kontakt & Download");
}

// The widgets Tab reaches from start on, once round the window (start first).
std::vector<QWidget*> TabRound(QWidget* start) {
    start->setFocus();
    std::vector<QWidget*> out{QApplication::focusWidget()};
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        if (w == out.front()) break;
        out.push_back(w);
    }
    return out;
}

// What a screen reader says of a focused widget: its accessible name, or that of its focused
// part (the current tab of a tab bar).
std::string SpokenName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a) return {};
    QString name = a->text(QAccessible::Name);
    if (name.isEmpty() && a->focusChild()) name = a->focusChild()->text(QAccessible::Name);
    return name.trimmed().toStdString();
}

// The name a form gives a tab stop: its own, its field control's for an editor, its page
// control's for a tab bar.
std::string StopName(QWidget* w) {
    QWidget* p = w->parentWidget();
    if (auto* field = qobject_cast<vq::TCustomVqm*>(p); field && field->EditControl() == w)
        return field->objectName().toStdString();
    if (qobject_cast<QTabBar*>(w) && qobject_cast<QTabWidget*>(p))
        return p->objectName().toStdString();
    return w->objectName().toStdString();
}

// Walks the window with Tab from the form's first stop: the form's stops come in the order
// given (of those the user can reach now), and every stop of the window has a name.
void ExpectTabOrder(QWidget* form, QWidget* start, const std::vector<std::string>& order) {
    std::vector<std::string> expected;
    for (const std::string& name : order) {
        auto* w = form->findChild<QWidget*>(QString::fromStdString(name));
        ASSERT_NE(w, nullptr) << name;
        if (w->isVisibleTo(form) && w->isEnabled()) expected.push_back(name);
    }
    std::vector<std::string> walked;
    for (QWidget* w : TabRound(start)) {
        EXPECT_NE(SpokenName(w), "") << StopName(w) << " has no accessible name";
        if (form->isAncestorOf(w)) walked.push_back(StopName(w));
    }
    EXPECT_EQ(walked, expected);
}

// Keyboard and screen reader on the two structure forms in the main window: Tab goes through
// the tree, the search, the grid and the buttons, past every output field, and every stop is
// named.
TEST_F(MainWindowTest, TabWalksTheStructureFormsAsAPlannerWorks) {
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto masters = window->findChildren<vq::TfrmMasterStruktur*>();
    ASSERT_EQ(masters.size(), 1);
    Ui::frmMasterStruktur* m = masters.front()->ui();
    const QModelIndex rule = masters.front()->TreeModel()->IndexOfCode("1.1");
    ASSERT_TRUE(rule.isValid());
    m->VTree1->setCurrentIndex(rule);
    m->vqm_PageControl4->setCurrentIndex(2);  // "Regeln bearbeiten"
    m->vqm_EDT_SuchBegriff->Editor()->setText("Rechen");
    ASSERT_GT(masters.front()->dxMemData1()->recordCount(), 1);
    // Every field control is named by its caption, also where no caption label is shown.
    for (vq::TCustomVqm* c : masters.front()->findChildren<vq::TCustomVqm*>()) {
        if (!c->objectName().startsWith("vqm_EDT_")) continue;
        EXPECT_NE(c->EditControl()->accessibleName(), "") << c->objectName().toStdString();
    }
    QAccessibleInterface* ebenen = QAccessible::queryAccessibleInterface(m->cxCheckComboBox1);
    ASSERT_NE(ebenen, nullptr);
    EXPECT_EQ(ebenen->text(QAccessible::Name).toStdString(), "Suche in den Ebenen");
    EXPECT_EQ(ebenen->text(QAccessible::Value).toStdString(), "Alle Ebenen");
    ExpectTabOrder(masters.front(), m->VTree1,
                   {"VTree1",
                    "vqm_EDT_SuchBegriff",
                    "cxCheckComboBox1",
                    "btnSucheStarten",
                    "btnWeitersuchen",
                    "vqm_PageControl4",
                    "cxGrid1",
                    "btnNeu",
                    "btnLoeschen",
                    "btnHoch",
                    "btnRunter",
                    "btnDruckRegeln",
                    "btnAktualisieren",
                    "btnPDF",
                    "btnLogger",
                    "btx1",
                    "btx2",
                    "btx3",
                    "btx4",
                    "btx5",
                    "btnExpand",
                    "btnCollapse",
                    "btnAusgabeXls"});

    ClickTab(1);
    auto projekte = window->findChildren<vq::TfrmProjektStruktur*>();
    ASSERT_EQ(projekte.size(), 1);
    vq::TfrmProjektStruktur* projekt = projekte.front();
    Ui::frmProjektStruktur* p = projekt->ui();
    const QModelIndex element = projekt->ViewIndexOfCode("1.2.4");  // in the project
    ASSERT_TRUE(element.isValid());
    p->VTree1->setCurrentIndex(element);
    ExpectTabOrder(
        projekt, p->VTree1,
        {"VTree1", "btnAktivieren", "vqm_EDC_1", "btnAendern", "btnspeichern", "btnRueck",
         "btnCxExit4", "Button5", "Button6", "btnKurzform", "btnAusgabeXls"});
    // While an amount is edited, its buttons take the turn of the tree's.
    QTest::mouseClick(p->btnAendern, Qt::LeftButton);
    ExpectTabOrder(projekt, p->vqm_EDC_1->Editor(),
                   {"vqm_EDC_1", "btnspeichern", "btnRueck", "btnCxExit4"});
}

TEST_F(MainWindowTest, OptionsFormShowsTheInstallationsContactLinks) {
    {
        vq::TCryIniFile ini(f.uli, vq::cymBlowfish, 1);
        ini.WriteString("KONTAKT", "KONTAKTTEXT", "Bauamt <Download>");
        ini.WriteString("KONTAKT", "KONTAKTZIEL", "https://bauamt.invalid/w260?a=1&b=2");
        ini.WriteString("KONTAKT", "ANREGUNGENZIEL", "mailto:planung@bauamt.invalid");
        ini.WriteString("KONTAKT", "SUPPORTTEXT", "Hausruf 42");
    }
    Open();
    // The installation's settings are those of the login file beside the program.
    dat->UserLogin1->SetProgramPath(f.tmp.path() + "W260Client");
    ClickTab(2);
    ASSERT_EQ(OptionForms().size(), 1);
    Ui::frmOptionen* ui = OptionForms().front()->ui();
    // A text with its target, a target alone (shown as its own text), a text alone (no link).
    EXPECT_EQ(ui->LinkLabel1->accessibleName(), "Bauamt <Download>");
    EXPECT_EQ(ui->LinkLabel2->accessibleName(), "mailto:planung@bauamt.invalid");
    EXPECT_EQ(ui->LinkLabel3->text(), "Hausruf 42");
    EXPECT_EQ(ui->LinkLabel3->focusPolicy(), Qt::NoFocus);
    // A click on a link hands its target to the desktop's opener.
    for (QLabel* link : {ui->LinkLabel1, ui->LinkLabel2}) {
        EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    }
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://bauamt.invalid/w260?a=1&b=2",
                                                       "mailto:planung@bauamt.invalid"}));
    EXPECT_TRUE(boxes.lines.empty());
    // A link the desktop cannot open is said, with the reason.
    opener.failure =
        "Für Dateien dieser Art ist kein Programm zum Öffnen eingerichtet "
        "(xdg-open: Exit-Code 3).";
    QTest::mouseClick(ui->LinkLabel2, Qt::LeftButton, {}, QPoint(4, ui->LinkLabel2->height() / 2));
    EXPECT_EQ(boxes.lines,
              std::vector<std::string>{"W||Die Adresse \"mailto:planung@bauamt.invalid\" kann "
                                       "nicht geöffnet werden: " +
                                       opener.failure});
}

}  // namespace
