#pragma once

class QCoreApplication;

namespace report {

// Loads Qt's own German texts once (standard buttons "Ja"/"Nein"/"Abbrechen", the colour, file and
// print dialogs) from the Qt installation's translations, so that a German program shows no
// English words of the toolkit. False when they are not installed (the texts stay English).
bool installGermanQtTexts(QCoreApplication& app);

}  // namespace report
