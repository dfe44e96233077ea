#include "gui_environment.h"
#include "qt_german.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace report {

namespace {

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Whether the display server answers a connection, asked through the client library that Qt's
// platform itself connects with; without that library Qt could not connect either.
bool xDisplayAnswers(const std::string& display) {
    if (display.empty()) return false;
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(lib, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(lib, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "xcb_disconnect"));
    bool answers = false;
    if (connect && hasError && disconnect) {
        void* c = connect(display.c_str(), nullptr);
        answers = c && hasError(c) == 0;
        if (c) disconnect(c);
    }
    dlclose(lib);
    return answers;
}

bool waylandDisplayAnswers(const std::string& display) {
    if (display.empty()) return false;
    void* lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    using Connect = void* (*)(const char*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(lib, "wl_display_connect"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "wl_display_disconnect"));
    bool answers = false;
    if (connect && disconnect) {
        if (void* c = connect(display.c_str())) {
            answers = true;
            disconnect(c);
        }
    }
    dlclose(lib);
    return answers;
}

struct DisplayDecision {
    bool windows = false;
    // The platform the engine names when it starts Qt; empty: Qt's own choice.
    const char* platform = "";
};

DisplayDecision decide() {
    DisplayDecision d;
    std::string named = envText("QT_QPA_PLATFORM");
    if (named.empty()) {
        // Qt's own choice takes the X display, in a Wayland session the Wayland one first.
        if (xDisplayAnswers(envText("DISPLAY"))) {
            d.windows = true;
        } else if (waylandDisplayAnswers(envText("WAYLAND_DISPLAY"))) {
            d.windows = true;
            d.platform = "wayland";
        }
        return d;
    }
    // A list of platforms is tried in its order; each may carry options after a colon.
    std::size_t from = 0;
    while (from <= named.size() && !d.windows) {
        std::size_t end = named.find(';', from);
        if (end == std::string::npos) end = named.size();
        std::string platform = named.substr(from, end - from);
        platform = platform.substr(0, platform.find(':'));
        from = end + 1;
        if (platform == "xcb")
            d.windows = xDisplayAnswers(envText("DISPLAY"));
        else if (platform.rfind("wayland", 0) == 0)
            d.windows = waylandDisplayAnswers(envText("WAYLAND_DISPLAY"));
        else if (platform == "vnc" || platform == "linuxfb" || platform == "eglfs")
            d.windows = true;
        // offscreen, minimal and platforms Qt does not know show nobody anything.
    }
    return d;
}

const DisplayDecision& decision() {
    static const DisplayDecision d = decide();
    return d;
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

bool DecideDisplay() {
    return decision().windows;
}

std::string EnsurePaintingApplication() {
    if (!QCoreApplication::instance()) {
        // The application lives until the process ends; its arguments must outlive it.
        static int argc = 1;
        static char name[] = "w260report";
        static char platformOpt[] = "-platform";
        static char offscreen[] = "offscreen";
        static char platform[16] = "";
        static char* argv[] = {name, platformOpt, offscreen, nullptr};
        const DisplayDecision& d = decision();
        if (d.windows) {
            if (*d.platform) {
                std::snprintf(platform, sizeof platform, "%s", d.platform);
                argv[2] = platform;
                argc = 3;
            }
            installGermanQtTexts(*new QApplication(argc, argv));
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
    if (!QCoreApplication::instance() && !DecideDisplay()) return noDisplay;
    std::string err = EnsurePaintingApplication();
    if (!err.empty()) return err;
    if (g_headless || !qobject_cast<QApplication*>(QCoreApplication::instance())) return noDisplay;
    return {};
}

}  // namespace report
