#pragma once

#include <string>

namespace report {

// The Qt application the engine paints and shows windows with. A program that has none gets one
// from the engine: a widget application when a person can see its windows, else a plain GUI
// application on the offscreen platform, which can paint and export but shows no windows (the
// preview and the designer then answer with a text, the export filters write without their
// dialog). A program that made its own application shows the windows wherever that one puts
// them. The DejaVu fonts are registered, and the common Windows font names map to them.
//
// Both return an empty text on success, else a German text saying why not.
std::string EnsurePaintingApplication();
std::string EnsureWindowApplication(const std::string& what);

// Whether a person can see windows, decided once and before Qt is started (Qt ends the process
// when its platform cannot reach its display): the platform named in QT_QPA_PLATFORM, else the
// X display in DISPLAY or the Wayland display in WAYLAND_DISPLAY, and that display answers when
// asked for a connection. The offscreen and minimal platforms, unknown platforms, and displays
// that do not answer count as none.
bool DecideDisplay();

}  // namespace report
