#pragma once

#include <functional>

namespace os {

// Lets the application's event loop handle pending events once. Programs with a window install
// their loop's handler; elsewhere this does nothing.
void processMessages();
void setMessagePump(std::function<void()> pump);

// Runs f once, about ms milliseconds from now, from the application's event loop, where the
// program installed its loop's timer; answers false, and does not run f, where none is installed
// (a windowless program, whose work is not held up by a wait).
bool runLater(int ms, std::function<void()> f);
// Installs the event loop's single-shot timer; an empty function removes it.
void setLaterRunner(std::function<void(int ms, std::function<void()> f)> runner);

}  // namespace os
