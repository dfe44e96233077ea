// The wait for the report server with a window: the program stays alive and shows that a report
// is being made, takes no second request, and ends a server on "Abbrechen", on Escape and past
// its time limit. The server is the fake report server, started as a child process.
#include "RpcServerWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sstream>

#include "TIniFile.h"
#include "cmod_Ini.h"
#include "cmod_fil.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_Rpc_Client.h"
#include "qt_app.h"
#include "recorders.h"
#include "temp_dir.h"
#include "test_values.h"

namespace vq {
namespace {

class ServerWaitTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    void SetUp() override {
        ForceDirectoriesEx(temp);
        login->SetDirTemp(temp);
        login->SetDbType("ADOMDB");
        login->SetRepServer(FAKE_REPO_PATH);
        rpc->SetUserLogin(login);
        InstallRpcServerWait();
        // A window with a report button, another one, and one the program keeps disabled.
        window.setObjectName("frmTest");
        report = new QPushButton("Ausgabe PDF", &window);
        other = new QPushButton("Logging", &window);
        other->move(0, 40);
        resting = new QPushButton("&Löschen", &window);
        resting->move(0, 80);
        resting->setEnabled(false);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { RemoveRpcServerWait(); }

    std::string ask() {
        return rpc->ZeigeBericht("QEB91", rmViewer, atPDF, "", "", "", "", false, false, "", false,
                                 ttIniFile, "");
    }
    // Runs f inside the wait, once the window "Bericht wird erstellt" shows.
    void WhileWaiting(std::function<void(QDialog*)> f) {
        QTimer::singleShot(0, [f] {
            QDialog* d = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                d = RpcServerWaitDialog();
                return d && d->isVisible();
            });
            EXPECT_TRUE(shown);
            if (shown) f(d);
        });
    }
    std::vector<int> Starts() const {
        std::vector<int> pids;
        std::istringstream in(FileExists(starts) ? testsupport::readFile(starts) : "");
        for (std::string line; std::getline(in, line);) pids.push_back(std::stoi(line));
        return pids;
    }
    static bool Gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    testsupport::TempDir tmp;
    std::string temp = tmp.path() + "temp/";
    std::string starts = tmp.path() + "starts.txt";
    testsupport::ScopedEnv startLog{"FAKE_REPO_STARTS", starts.c_str()};
    testsupport::RecordingNotifier notes;
    TComponent owner{nullptr};
    TUserLogin* login = new TUserLogin(&owner);
    TRpcClient* rpc = new TRpcClient(&owner);
    QWidget window;
    QPushButton* report = nullptr;
    QPushButton* other = nullptr;
    QPushButton* resting = nullptr;
};

TEST_F(ServerWaitTest, WindowStaysAliveAndShowsTheRunningReport) {
    // The server answers once the checks below are done.
    const std::string go = tmp.path() + "go";
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "wait");
    testsupport::ScopedEnv release("FAKE_REPO_GO", go.c_str());
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    bool checked = false;
    WhileWaiting([&](QDialog* d) {
        // The event loop runs: timers fire and the window paints.
        const int before = ticks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > before + 2; }));
        EXPECT_FALSE(window.grab().isNull());
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->windowTitle(), "Bericht wird erstellt");
        EXPECT_NE(d->findChild<QLabel*>("lblBericht")->text().indexOf("„QEB91“"), -1);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // Nothing in the window can be used meanwhile, and all of it shows so.
        EXPECT_FALSE(report->isEnabled());
        EXPECT_FALSE(other->isEnabled());
        // A second request starts nothing.
        report->click();
        EXPECT_EQ(ask(), TRpcClient::kLaeuft);
        EXPECT_TRUE(rpc->Laeuft());
        checked = true;
        tmp.write("go", "");
    });
    EXPECT_EQ(ask(), "");
    EXPECT_TRUE(checked);
    EXPECT_EQ(rpc->ParamRpc()->Pr_Response()->Rc_FileName(), temp + "QEB910001.pdf");
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_EQ(RpcServerWaitDialog(), nullptr);
    EXPECT_TRUE(report->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_FALSE(resting->isEnabled());  // the program's own resting stays
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(rpc->Laeuft());
}

TEST_F(ServerWaitTest, CancelAndEscapeEndTheServer) {
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "hang");
    using Action = std::function<void(QDialog*)>;
    const Action cancel = [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("btnAbbrechen"), Qt::LeftButton);
    };
    const Action escape = [](QDialog* d) {
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                        Qt::Key_Escape);
    };
    for (const Action& action : {cancel, escape}) {
        const std::size_t before = Starts().size();
        // Cancelled once the server is running (it notes its start).
        WhileWaiting([&](QDialog* d) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Starts().size() > before; }));
            action(d);
        });
        EXPECT_EQ(ask(), "Abbruch durch Benutzer.");
        const std::vector<int> pids = Starts();
        ASSERT_EQ(pids.size(), before + 1);
        EXPECT_TRUE(Gone(pids.back()));
        EXPECT_TRUE(report->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ServerWaitTest, ServerPastItsTimeLimitIsEndedWithAMessage) {
    testsupport::ScopedEnv mode("FAKE_REPO_MODE", "hang");
    TIniFile(login->GetDirIniInpFile("")).WriteString("REPORTSERVER", "ZEITLIMIT", "1");
    const std::string answer = ask();
    EXPECT_EQ(answer.rfind("Der Reportserver hat den Bericht \"QEB91\" nicht innerhalb von 1 "
                           "Sekunden erstellt und wurde beendet.",
                           0),
              0u)
        << answer;
    const std::vector<int> pids = Starts();
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(Gone(pids[0]));
    EXPECT_EQ(RpcServerWaitDialog(), nullptr);
    EXPECT_TRUE(report->isEnabled());
}

}  // namespace
}  // namespace vq
