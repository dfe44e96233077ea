#include "message_pump.h"

namespace os {

namespace {
std::function<void()>& installedPump() {
    static std::function<void()> pump;
    return pump;
}
}  // namespace

void processMessages() {
    if (const auto& pump = installedPump()) pump();
}

void setMessagePump(std::function<void()> pump) { installedPump() = std::move(pump); }

}  // namespace os
