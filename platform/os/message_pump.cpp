/*
 * Holds the event loop's pump and single-shot timer as function-local statics that the program
 * installs. Calls go through them, and do nothing, or answer false, while none is installed.
 */
#include "message_pump.h"

#include <utility>

namespace os {

namespace {
std::function<void()>& installedPump() {
    static std::function<void()> pump;
    return pump;
}
std::function<void(int, std::function<void()>)>& installedRunner() {
    static std::function<void(int, std::function<void()>)> runner;
    return runner;
}
}  // namespace

void processMessages() {
    if (const auto& pump = installedPump()) pump();
}

void setMessagePump(std::function<void()> pump) { installedPump() = std::move(pump); }

bool runLater(int ms, std::function<void()> f) {
    const auto& runner = installedRunner();
    // Without a runner f is dropped unrun, and the caller learns that from the false.
    if (!runner) return false;
    runner(ms, std::move(f));
    return true;
}

void setLaterRunner(std::function<void(int, std::function<void()>)> runner) {
    installedRunner() = std::move(runner);
}

}  // namespace os
