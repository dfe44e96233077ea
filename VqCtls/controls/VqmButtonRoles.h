#pragma once

class QAbstractButton;

namespace vq {

// Default and cancel buttons outside a dialog. A button given the default role is pressed by
// Return (or Enter), one given the cancel role by Escape, wherever the focus is in the window,
// as long as the button is visible and enabled; the nearest such button around the focused
// widget wins. Return stays with a focused memo (a new line) and a focused button (it presses
// itself); Escape is handed on from anywhere but an open pop-up. The first role given installs
// the one key filter of the application.
void SetDefaultButton(QAbstractButton* b, bool bValue);
void SetCancelButton(QAbstractButton* b, bool bValue);
bool IsDefaultButton(const QAbstractButton* b);
bool IsCancelButton(const QAbstractButton* b);

}  // namespace vq
