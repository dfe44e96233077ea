#pragma once

#include <QApplication>

namespace testsupport {

// The one application object of a test program of Qt widgets (offscreen, see test_main).
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_vq_ctls";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

}  // namespace testsupport
