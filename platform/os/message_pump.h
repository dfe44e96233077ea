#pragma once

#include <functional>

namespace os {

// Lets the application's event loop handle pending events once. Programs with a window install
// their loop's handler; elsewhere this does nothing.
void processMessages();
void setMessagePump(std::function<void()> pump);

}  // namespace os
