#pragma once

#include <QApplication>

namespace testsupport {

// The one application object of a test program of Qt widgets (offscreen, see test_main).
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_vq_ctls";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit, Qt's own static devices (those QTest makes) may already be gone.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A first base class for fixtures whose members are widgets.
struct QtAppFirst {
    QtAppFirst() { qtApp(); }
};

}  // namespace testsupport
