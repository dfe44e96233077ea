#include "DbBusyWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include "wait_notice.h"

namespace vq {

namespace {

using Phase = sqldrv::WaitNotice::Phase;

// Often enough that a window looks alive, seldom enough that a large tree does not keep the
// processor busy while the program only waits.
constexpr qint64 kMalenAlleMs = 100;

// Paints every visible window from its widgets: a full update, delivered at once. Only paint
// requests are handled, not the window system's other events or the program's queued work.
void Malen() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) top->update();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void Warten(Phase phase) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Windows belong to the program's main thread; elsewhere the wait stays silent.
    if (!app || QThread::currentThread() != app->thread()) return;
    static int wartend = 0;  // waits under way (connections may wait one inside the other)
    static QElapsedTimer gemalt;
    switch (phase) {
        case Phase::Begin:
            ++wartend;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Malen();
            gemalt.start();
            break;
        case Phase::Step:
            if (wartend > 0 && gemalt.elapsed() >= kMalenAlleMs) {
                Malen();
                gemalt.restart();
            }
            break;
        case Phase::End:
            if (wartend == 0) break;
            --wartend;
            QApplication::restoreOverrideCursor();
            break;
    }
}

}  // namespace

void InstallDbBusyWait() {
    sqldrv::WaitNotice::setHandler(Warten);
}

}  // namespace vq
