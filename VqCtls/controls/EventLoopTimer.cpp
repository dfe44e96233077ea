/*
 * Routes the work given to os::runLater to a Qt single-shot timer whose context is the application
 * object.
 */
#include "EventLoopTimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <utility>

#include "message_pump.h"

namespace vq {

void InstallEventLoopTimer() {
    os::setLaterRunner([](int ms, std::function<void()> f) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f));
    });
}

}  // namespace vq
