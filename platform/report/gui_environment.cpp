#include "gui_environment.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace report {

namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A window can be shown: a display is named, or Qt is told to use a platform that needs none.
// Qt ends the process when its platform cannot start, so xcb and wayland count only with their
// display.
bool displayThere() {
    const char* p = std::getenv("QT_QPA_PLATFORM");
    std::string platform = p ? p : "";
    platform = platform.substr(0, platform.find(':'));
    if (platform.rfind("xcb", 0) == 0) return envSet("DISPLAY");
    if (platform.rfind("wayland", 0) == 0) return envSet("WAYLAND_DISPLAY");
    for (const char* headless : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs"})
        if (platform == headless) return true;
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

// Set when the engine itself had to start Qt without a display.
bool g_headless = false;

void registerFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    QDir dir("/usr/share/fonts/truetype/dejavu");
    const auto files = dir.entryList({"DejaVu*.ttf"}, QDir::Files);
    for (const auto& f : files) QFontDatabase::addApplicationFont(dir.filePath(f));
    QFont::insertSubstitution("Arial", "DejaVu Sans");
    QFont::insertSubstitution("Helvetica", "DejaVu Sans");
    QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
    QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    QFont::insertSubstitution("Times New Roman", "DejaVu Serif");
    QFont::insertSubstitution("Courier New", "DejaVu Sans Mono");
}

}  // namespace

std::string EnsurePaintingApplication() {
    if (!QCoreApplication::instance()) {
        // The application lives until the process ends; its arguments must outlive it.
        static int argc = 1;
        static char name[] = "w260report";
        static char platformOpt[] = "-platform";
        static char offscreen[] = "offscreen";
        static char* argv[] = {name, platformOpt, offscreen, nullptr};
        if (displayThere()) {
            new QApplication(argc, argv);
        } else {
            argc = 3;
            g_headless = true;
            new QGuiApplication(argc, argv);
        }
    } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return "Die Berichtsausgabe braucht eine grafische Qt-Anwendung; das Programm hat nur eine "
               "Konsolenanwendung gestartet.";
    }
    registerFonts();
    return {};
}

std::string EnsureWindowApplication(const std::string& what) {
    std::string noDisplay = what + " kann nicht angezeigt werden: Es ist keine Anzeige vorhanden.";
    if (!QCoreApplication::instance() && !displayThere()) return noDisplay;
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    if (g_headless || !qobject_cast<QApplication*>(QCoreApplication::instance())) return noDisplay;
    return {};
}

}  // namespace report
