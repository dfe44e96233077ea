#pragma once

namespace vq {

// Gives the program's work a single-shot timer of its Qt event loop (os::runLater), in a program
// with a window: what would otherwise wait on the window's thread (the desktop's opener deciding
// whether it found a program for an output, say) is looked at from the loop instead, and the
// window goes on painting and taking input meanwhile. The work runs on the loop's thread.
void InstallEventLoopTimer();

}  // namespace vq
