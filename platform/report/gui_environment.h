#pragma once

#include <string>

namespace report {

// The Qt application the engine paints and shows windows with. A program that has none gets one
// from the engine: a widget application when a display is there (DISPLAY, WAYLAND_DISPLAY, or a
// Qt platform named in QT_QPA_PLATFORM, such as the tests' offscreen platform), else a plain
// GUI application on the offscreen platform, which can paint and export but shows no windows.
// The DejaVu fonts are registered, and the common Windows font names map to them.
//
// Both return an empty text on success, else a German text saying why not.
std::string EnsurePaintingApplication();
std::string EnsureWindowApplication(const std::string& what);

}  // namespace report
