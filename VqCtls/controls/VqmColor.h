#pragma once

#include <QColor>

class QWidget;

namespace vq {

// Colours of the field-control kit are stored as the system stores them: integers in
// blue-green-red order (0x00BBGGRR, so 0xFF0000 is blue). These are the only conversions
// between that form and Qt's colours; every control goes through them.
QColor ColorFromBgr(int iBgr);
int BgrFromColor(const QColor& c);

// Paints the background of an inner editor in a stored colour (the text area of edits, memos
// and combo boxes, the face of buttons and check boxes). The text keeps the palette's colour
// where it can be read on that background (else black or white: a dark palette's light text on
// a light state colour would not), and is dimmed but legible while the editor is disabled, so
// that view-mode fields remain readable.
void ApplyBackground(QWidget* w, int iBgr);
// The text colour for a background: text itself when it stands out enough, else black or white.
QColor TextColorOn(const QColor& background, const QColor& text);

// The system's button-face colour.
int ButtonFaceBgr();

}  // namespace vq
