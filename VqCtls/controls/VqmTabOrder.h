#pragma once

#include <initializer_list>

class QWidget;

namespace vq {

// Puts the widgets into the tab chain of their window in the order given, each after the one
// before it. A field control stands for its editor and a page control for its tab bar (the
// controls on its pages follow the tab bar where they are given after it), so that a form
// lists what the planner sees. Widgets that are hidden, disabled or not taking focus keep their
// place and are passed by Tab while they are.
void SetTabChain(std::initializer_list<QWidget*> chain);

}  // namespace vq
