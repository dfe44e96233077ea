#include "RpcServerWait.h"

#include <QAbstractButton>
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

const char* const kReportButton = "vqmReportButton";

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

TServerEnde Warte(TRpcClient& client, int iPid, int iZeitLimitSek) {
    // Without a widget application (a test without one, say) the wait blocks as before.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return TRpcClient::WarteBlockierend(iPid, iZeitLimitSek);

    QApplication::setOverrideCursor(Qt::BusyCursor);
    QList<QPointer<QAbstractButton>> disabled;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (IsReportButton(b) && b->isEnabled()) {
                b->setEnabled(false);
                disabled.append(b);
            }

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
        if (os::processEnded(iPid)) {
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
    if (!os::processEnded(iPid)) {
        poll.start();
        dialog.show();
        loop.exec();
        poll.stop();
    }
    waitDialog() = nullptr;
    dialog.hide();

    for (const QPointer<QAbstractButton>& b : disabled)
        if (b) b->setEnabled(true);
    QApplication::restoreOverrideCursor();
    return ende;
}

}  // namespace

void InstallRpcServerWait() {
    TRpcClient::SetServerWarten(Warte);
}

void SetReportButton(QAbstractButton* b) {
    if (b) b->setProperty(kReportButton, true);
}

bool IsReportButton(const QAbstractButton* b) {
    return b && b->property(kReportButton).toBool();
}

QDialog* RpcServerWaitDialog() {
    return waitDialog().data();
}

}  // namespace vq
