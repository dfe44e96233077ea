#pragma once

#include <QString>

class QWidget;

namespace report {

// The file dialog for saving a file (an export, a template), the toolkit's own, in German
// whatever the system's language: Qt's texts (buttons, captions, questions) from Debian's
// translations, and sizes, file types and dates in German form. Returns the chosen path, empty
// when the dialog was cancelled.
//
// reserved: a name the program has reserved as an empty file for this very save (its proposed
// name). Choosing it asks nothing: the empty reservation is no file of the user's. Choosing any
// other file that exists asks whether to overwrite it.
QString GermanSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                           const QString& filter, const QString& reserved = QString());

}  // namespace report
