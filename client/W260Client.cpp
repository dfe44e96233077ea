// W260Client, the planners' client. It takes no command-line arguments: the login file
// "W260Client.uli" beside the program names the database and the folders. Start-up creates the
// data module (colours, schema check and upgrade, planning tables), then the main window and the
// dialogs, and runs until the main window closes. A database that is refused or cannot be
// reached ends the program after its warning, with exit code 1.
//
// Message boxes appear where a person can see them; on the offscreen and minimal platforms they
// are lines on standard error. With W260_CLIENT_QUIT_AFTER_START=1 the program prints one line
// describing the main window after its first paint and ends as "&Beenden" ends it (for start-up
// measurements and tests); W260_CLIENT_GRAB=<file.png> keeps a picture of the window then.
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "DbBusyWait.h"
#include "EventLoopTimer.h"
#include "MessageBoxNotifier.h"
#include "RpcReportMenu.h"
#include "RpcServerWait.h"
#include "TComponent.h"
#include "dat_W260Client.h"
#include "frb_W260.h"
#include "frm_Drucken.h"
#include "frm_Logging.h"
#include "frm_MasterTexte.h"
#include "frm_StandardTextNeu.h"
#include "frm_VqMeldung.h"
#include "frm_W260Client.h"
#include "message_pump.h"
#include "notifier.h"
#include "pas_W260Forms.h"
#include "qt_german.h"

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// Ends the program after the main window's first paint, describing what it shows.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(vq::TfrmW260Client* window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, m_window, [w = m_window] {
                QTabWidget* pc = w->PageControl();
                vq::TfrbW260* form = w->m_oForms ? w->m_oForms->ActiveForm1() : nullptr;
                std::cout << "W260Client: " << w->windowTitle().toStdString() << " | Seite "
                          << pc->currentIndex() << " "
                          << pc->tabText(pc->currentIndex()).toStdString() << " | Formular "
                          << (form ? form->objectName().toStdString() : std::string("-"))
                          << std::endl;
                const char* grab = std::getenv("W260_CLIENT_GRAB");
                if (grab && *grab) w->grab().save(QString::fromLocal8Bit(grab));
                w->Button1Click();
            });
        }
        return false;
    }

private:
    vq::TfrmW260Client* m_window;
    bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool platformGiven = platform && *platform;
    if (!platformGiven && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        std::cerr << "W260Client: Es ist keine Anzeige vorhanden (weder DISPLAY noch "
                     "WAYLAND_DISPLAY ist gesetzt).\n";
        return 1;
    }
    QApplication app(argc, argv);
    report::installGermanQtTexts(app);
    const QString name = QGuiApplication::platformName();
    const bool headless = name == "offscreen" || name == "minimal";
    vq::MessageBoxNotifier boxes;
    if (!headless) os::setNotifier(&boxes);
    os::setMessagePump([] { QCoreApplication::processEvents(); });
    vq::InstallRpcReportMenu();
    vq::InstallRpcServerWait();
    vq::InstallDbBusyWait();
    vq::InstallEventLoopTimer();

    int rc = 0;
    {
        vq::TComponent application(nullptr);
        auto* dat = new vq::TDatW260Client(&application);
        if (dat->Abbruch()) {
            os::setNotifier(nullptr);
            return 1;
        }
        vq::TfrmW260Client frmW260Client;
        // The dialogs, made once and shown modally by the work forms.
        vq::TfrmDrucken drucken(&frmW260Client);
        vq::TfrmLogging logging(&frmW260Client);
        vq::TfrmVqMeldung meldung(dat->UserLogin1, &frmW260Client);
        vq::TfrmMasterTexte masterTexte(&frmW260Client);
        vq::TfrmStandardTextNeu standardTextNeu(&masterTexte);
        vq::frmDrucken = &drucken;
        vq::frmLogging = &logging;
        vq::frmMasterTexte = &masterTexte;
        vq::frmStandardTextNeu = &standardTextNeu;
        vq::SetServerResponseView([&meldung](vq::TRpcClient* rpc, bool bFehler) {
            meldung.ShowServerResponse(rpc, bFehler);
        });
        QuitAfterFirstPaint quit(&frmW260Client);
        if (EnvSet("W260_CLIENT_QUIT_AFTER_START")) frmW260Client.installEventFilter(&quit);
        frmW260Client.show();
        rc = app.exec();
        frmW260Client.removeEventFilter(&quit);
        vq::SetServerResponseView(nullptr);
        vq::frmDrucken = nullptr;
        vq::frmLogging = nullptr;
        vq::frmMasterTexte = nullptr;
        vq::frmStandardTextNeu = nullptr;
    }
    os::setNotifier(nullptr);
    return rc;
}
