#include "RpcServerWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "cprg_VQ_Rpc_Client.h"
#include "pas_ParamRpc.h"
#include "process.h"

namespace vq {

namespace {

QPointer<QDialog>& waitDialog() {
    static QPointer<QDialog> d;
    return d;
}

// The window over the program while the server runs: what is being made, a running bar, and
// "Abbrechen".
class TWaitDialog : public QDialog {
public:
    TWaitDialog(const QString& sReport, QWidget* parent) : QDialog(parent) {
        setObjectName("frmBerichtLaeuft");
        setWindowTitle(QStringLiteral("Bericht wird erstellt"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(
            sReport.isEmpty()
                ? QStringLiteral("Der Reportserver erstellt den Bericht. Bitte warten …")
                : QStringLiteral("Der Reportserver erstellt den Bericht „%1“. Bitte warten …")
                      .arg(sReport),
            this);
        text->setObjectName("lblBericht");
        layout->addWidget(text);
        auto* bar = new QProgressBar(this);
        bar->setObjectName("barLaeuft");
        bar->setRange(0, 0);  // no end known: the bar runs
        bar->setTextVisible(false);
        bar->setAccessibleName(QStringLiteral("Bericht wird erstellt"));
        layout->addWidget(bar);
        auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
        cancel->setObjectName("btnAbbrechen");
        cancel->setAccessibleName(QStringLiteral("Bericht abbrechen"));
        cancel->setAutoDefault(false);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setMinimumWidth(360);
    }
};

// What a running request put to rest: the contents of the program's windows (their tabs,
// trees, fields and buttons) and where the focus was.
struct TRuhe {
    QList<QPointer<QWidget>> ruhend;
    QPointer<QWidget> fokus;
};

TRuhe& ruhe() {
    static TRuhe r;
    return r;
}

// Nothing in the program's windows can be used while a report runs (the window "Bericht wird
// erstellt" takes all input), so all of it is shown resting, from the request's first step on:
// a click that reaches a window meanwhile (the second click of a double click) lands on a
// disabled widget and does nothing.
void ZeigeLauf(TRpcClient&, bool bLaeuft) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    TRuhe& r = ruhe();
    if (bLaeuft) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        r.fokus = QApplication::focusWidget();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowType() == Qt::Popup ||
                top->windowType() == Qt::ToolTip)
                continue;
            // The window's own contents; windows it owns (dialogs) keep their state.
            for (QObject* o : top->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w->isWindow() || !w->isEnabled()) continue;
                w->setEnabled(false);
                r.ruhend.append(w);
            }
        }
        return;
    }
    for (const QPointer<QWidget>& w : r.ruhend)
        if (w) w->setEnabled(true);
    r.ruhend.clear();
    if (r.fokus && r.fokus->isEnabled() && r.fokus->isVisible()) r.fokus->setFocus();
    r.fokus = nullptr;
    QApplication::restoreOverrideCursor();
}

TServerEnde Warte(TRpcClient& client, int iPid, int iZeitLimitSek, os::ProcessExit& ausgang) {
    // Without a widget application (a test without one, say) the wait blocks as before.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return TRpcClient::WarteBlockierend(iPid, iZeitLimitSek, ausgang);

    QWidget* parent = QApplication::activeWindow();
    const std::string report = client.ParamRpc()->Pr_Methode()->Rm_ReportName();
    TWaitDialog dialog(QString::fromStdString(report), parent);
    waitDialog() = &dialog;

    TServerEnde ende = TServerEnde::Beendet;
    QEventLoop loop;
    const QDeadlineTimer deadline = iZeitLimitSek > 0 ? QDeadlineTimer(qint64(iZeitLimitSek) * 1000)
                                                      : QDeadlineTimer(QDeadlineTimer::Forever);
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (os::processEnded(iPid, ausgang)) {
            loop.quit();
        } else if (deadline.hasExpired()) {
            os::endProcess(iPid);
            ende = TServerEnde::Zeitlimit;
            loop.quit();
        }
    });
    QObject::connect(&dialog, &QDialog::rejected, &loop, [&] {
        if (ende != TServerEnde::Beendet || !loop.isRunning()) return;
        os::endProcess(iPid);
        ende = TServerEnde::Abgebrochen;
        loop.quit();
    });
    // A server that ended at once needs no window.
    if (!os::processEnded(iPid, ausgang)) {
        poll.start();
        dialog.show();
        loop.exec();
        poll.stop();
    }
    waitDialog() = nullptr;
    dialog.hide();
    return ende;
}

}  // namespace

void InstallRpcServerWait() {
    TRpcClient::SetLaufAnzeige(ZeigeLauf);
    TRpcClient::SetServerWarten(Warte);
}

void RemoveRpcServerWait() {
    TRpcClient::SetLaufAnzeige(nullptr);
    TRpcClient::SetServerWarten(nullptr);
}

QDialog* RpcServerWaitDialog() {
    return waitDialog().data();
}

}  // namespace vq
