#pragma once

class QCoreApplication;

namespace vq {

// Loads Qt's own German texts (standard buttons "Ja"/"Nein"/"Abbrechen", the colour, file and
// print dialogs) from the Qt installation's translations, so that a German program shows no
// English words of the toolkit. False when they are not installed (the texts stay English).
bool InstallQtDeutsch(QCoreApplication& app);

}  // namespace vq
