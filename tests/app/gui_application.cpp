/*
 * Creates the process's single QApplication on the first call, setting QT_QPA_PLATFORM before
 * construction; later calls return that object and ignore their platform argument.
 */
#include "tests/app/gui_application.h"

#include <QApplication>

#include <cstdlib>

namespace quorvel::app {

QApplication& GuiApplication(const char* platform) {
    // Static so argc and argv outlive the application, which QApplication requires.
    static int argc = 1;
    static char name[] = "quorvel-gui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [platform] {
        setenv("QT_QPA_PLATFORM", platform, 1);
        auto* created = new QApplication(argc, argv);
        created->setQuitOnLastWindowClosed(false);
        return created;
    }();
    return *application;
}

}  // namespace quorvel::app
