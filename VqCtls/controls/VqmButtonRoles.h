#pragma once

class QAbstractButton;

namespace vq {

// Default and cancel buttons outside a dialog. A button given the default role is pressed by
// Return (or Enter), one given the cancel role by Escape, wherever the focus is in the window,
// as long as the button is visible and enabled; the nearest such button around the focused
// widget wins. Return stays with a focused memo (a new line) and a focused button (it presses
// itself). Escape stays with an open pop-up and with every widget that takes it itself (an
// open editor of a list); the nearest part around the focus that shows cancel buttons keeps it
// even while they are all disabled. The first role given installs the one key filter of the
// application.
void SetDefaultButton(QAbstractButton* b, bool bValue);
void SetCancelButton(QAbstractButton* b, bool bValue);
bool IsDefaultButton(const QAbstractButton* b);
bool IsCancelButton(const QAbstractButton* b);

}  // namespace vq
