#include "qt_german.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

namespace report {

bool installGermanQtTexts(QCoreApplication& app) {
    // Number and date formats stay the system's own German format object; only the toolkit's
    // texts are translated. A second call keeps the translator of the first.
    if (app.property("w260GermanQtTexts").toBool()) return true;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    const bool installed = QCoreApplication::installTranslator(translator);
    app.setProperty("w260GermanQtTexts", installed);
    return installed;
}

}  // namespace report
