#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TComponent.h"
#include "TIniFile.h"
#include "cmod_Ini.h"
#include "cmod_Meldung.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "dat_W260Client.h"
#include "db_scripts.h"
#include "qt_german.h"
#include "recorders.h"
#include "run_program.h"
#include "sqlite_connection.h"
#include "temp_dir.h"

namespace clienttest {

// The widget application of the test process.
inline void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_client_forms";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// With W260_SCREENSHOT_DIR set, keeps a picture of the widget there under name, after the
// layout has followed the texts set last (scripts/client-screenshots.sh sets it).
inline void Picture(QWidget& w, const char* name) {
    const char* dir = std::getenv("W260_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
}

// With W260_SCREENSHOT_DIR set, keeps a picture of the message box that a recorded line
// ("W|title|text") stands for, as the program shows it: the text read for planners, the whole
// original under "Details".
inline void BoxPicture(const std::string& line, QWidget* parent, const char* name) {
    if (!std::getenv("W260_SCREENSHOT_DIR")) return;
    // The program's buttons speak German.
    report::installGermanQtTexts(*qApp);
    const QString l = QString::fromStdString(line);
    const vq::TBenutzerMeldung m = vq::MeldungFuerBenutzer(l.section('|', 2).toStdString());
    QMessageBox box(QMessageBox::Warning, l.section('|', 1, 1), QString::fromStdString(m.sText),
                    QMessageBox::Ok, parent);
    if (!m.sDetails.empty()) box.setDetailedText(QString::fromStdString(m.sDetails));
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    Picture(box, name);
    box.close();
    if (parent) {
        parent->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(parent->window()));
    }
}

// A database file and the client's folders in a fresh temporary folder.
struct ClientFolder {
    testsupport::TempDir tmp;
    std::string db = tmp.path() + "planung.db";
    std::string temp = tmp.path() + "temp/";
    std::string uli = tmp.path() + "W260Client.uli";

    ClientFolder() { std::filesystem::create_directories(temp); }

    // The demo database (schema 2.0.6 with the demo catalogue).
    void MakeDemo() const {
        auto r = testsupport::runProgram(W260_MAKE_DEMO_DB, {db});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    }
    // A database with the base schema of version 2.0.2 and nothing in it.
    void MakeBase() const {
        ASSERT_EQ(sqldrv::SqliteConnection::createDatabaseFile(db), "");
        Run([](vq::TSQX& sqx) {
            ASSERT_EQ(sqx.Init(), "");
            ASSERT_EQ(sqx.Connection()->executeScript(w260db::kSchemaScript), "");
        });
    }
    // Runs f on a database component connected to the database file.
    template <class F>
    void Run(F f) const {
        vq::TComponent owner(nullptr);
        auto* login = new vq::TUserLogin(&owner);
        login->SetDbType("ADOMDB");
        login->SetDbDatabaseFile(db);
        auto* sqx = new vq::TSQX(&owner);
        sqx->SetUserLogin(login);
        f(*sqx);
        sqx->Fini();
    }
    std::string Version() const {
        std::string v;
        Run([&](vq::TSQX& sqx) { v = sqx.SyiGetS("DB", "VERSION", "", 0); });
        return v;
    }
    void SetVersion(const std::string& v) const {
        Run([&](vq::TSQX& sqx) {
            ASSERT_EQ(sqx.Execute("UPDATE syi_systemini SET SYI_Value='" + v +
                                  "' WHERE SYI_Group='DB' AND SYI_Code='VERSION'"),
                      "");
        });
    }
    // The client's login file, enciphered as the set-up tool writes it.
    void WriteLogin(const std::string& file, const std::string& database) const {
        vq::TCryIniFile ini(file, vq::cymBlowfish, 1);
        ini.WriteString("USERLOGIN", "DBTYPE", "ADOMDB");
        ini.WriteString("USERLOGIN", "DBDATABASEFILE", database);
        ini.WriteString("USERLOGIN", "DIRTEMP", temp);
        ini.WriteString("USERLOGIN", "DIRREPO", std::string(W260_REPORTS_DIR) + "/");
    }
    void WriteLogin() const { WriteLogin(uli, db); }
    // The report server in a folder of its own ("server/" here), with its login file and the
    // spreadsheet library beside it; answers the program's path. Asked again, the same one.
    std::string ReportServer() const {
        const std::string dir = tmp.path() + "server/";
        std::filesystem::create_directories(dir + "temp");
        const auto link = [](const std::string& from, const std::string& to) {
            if (std::filesystem::exists(to)) return;
            std::error_code ec;
            std::filesystem::create_hard_link(from, to, ec);
            if (ec) std::filesystem::copy_file(from, to);
        };
        link(W260REPO_PROGRAM, dir + "W260Repo");
        link(QEL103_LIBRARY, dir + std::filesystem::path(QEL103_LIBRARY).filename().string());
        // The watching program for the desktop's opener sits beside it as well.
        link(OPEN_WATCH_PROGRAM, dir + "w260_open_watch");
        tmp.write("server/W260Repo.uli", "[USERLOGIN]\r\nDIRTEMP=$" + dir +
                                             "temp/\r\nDIRREPO=$" + W260_REPORTS_DIR + "/\r\n");
        return dir + "W260Repo";
    }
    // A value of the per-user input file of the program named program.
    std::string Inp(const std::string& program, const std::string& section,
                    const std::string& key) const {
        vq::TIniFile ini(temp + program + ".inp");
        return ini.ReadString(section, key, "<fehlt>");
    }
};

// A test on the demo database with the client's data module on it (dat); the message boxes go
// to boxes (a recording notifier).
template <class Boxes = testsupport::RecordingNotifier>
class DemoClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        f.MakeDemo();
        f.WriteLogin();
        dat = new vq::TDatW260Client(&owner, f.uli);
        ASSERT_FALSE(dat->Abbruch());
    }

    ClientFolder f;
    Boxes boxes;
    vq::TComponent owner{nullptr};
    vq::TDatW260Client* dat = nullptr;
};

// Records, while it lives or until Stop, whether each report-server answer the client shows is
// an error.
struct ServerResponses {
    ServerResponses() {
        vq::SetServerResponseView([this](vq::TRpcClient*, bool bFehler) { seen.push_back(bFehler); });
    }
    ~ServerResponses() { Stop(); }
    ServerResponses(const ServerResponses&) = delete;
    ServerResponses& operator=(const ServerResponses&) = delete;
    void Stop() { vq::SetServerResponseView(nullptr); }

    std::vector<bool> seen;
};

}  // namespace clienttest
