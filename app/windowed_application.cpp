/*
 * Gives windows the tray icon and keeps the application running after its last window closes.
 */
#include "app/windowed_application.h"

#include <QApplication>

#include "app/tray_icon_image.h"

namespace quorvel::app {

void SetUpWindowedApplication(QApplication& application) {
    application.setWindowIcon(TrayIconImage());
    application.setQuitOnLastWindowClosed(false);
}

}  // namespace quorvel::app
