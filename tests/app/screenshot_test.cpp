#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/display_probe.h"
#include "app/qt_presenter.h"
#include "app/windowed_application.h"
#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"
#include "tests/app/shell_window.h"

namespace quorvel::app {
namespace {

// The window after a cycle on a real X server (Xvfb), kept beside the test executable as
// frm_integracao.png for people to look at.
TEST(Screenshot, WindowAfterACycle) {
    unsetenv("QT_QPA_PLATFORM");  // the other window tests ask for offscreen; this one wants X
    if (std::getenv("DISPLAY") == nullptr || !DisplayAvailable())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    GuiApplication("xcb");

    ShellTestBed bed;
    ShellWindow w(bed.Folder(), true);
    w.frmIntegracao->show();
    w.frmIntegracao->btnOnOff->click();
    w.WaitForCycle();
    // The picture is of a cycle that ran to its end, not of an idle or failed window.
    ASSERT_EQ(w.frmIntegracao->pnlTitulo->text().toStdString(), "Sicronizado 17 entidades!") << w.Log();
    ASSERT_EQ(bed.Service.Records("moedas").size(), 2u);
    ASSERT_TRUE(w.presenter.boxes.empty());

    const QPixmap shot = w.frmIntegracao->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), QSize(689, 332));
    EXPECT_TRUE(shot.save(QUORVEL_SCREENSHOT_FILE)) << QUORVEL_SCREENSHOT_FILE;
}

// What the window manager shows as a window's title: its _NET_WM_NAME on the X server.
std::string XWindowTitle(WId window) {
    const std::string command = "xprop -id " + std::to_string(window) + " _NET_WM_NAME 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    const std::size_t open = output.find('"');
    const std::size_t close = output.rfind('"');
    return open != std::string::npos && close > open ? output.substr(open + 1, close - open - 1) : output;
}

// A real notice box of the tray program on a real X server: captioned exactly "Aviso", with
// nothing of the program's name appended by the window system.
TEST(NoticeBox, TitleOnTheXServerIsExactlyAviso) {
    unsetenv("QT_QPA_PLATFORM");
    if (std::getenv("DISPLAY") == nullptr || !DisplayAvailable())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    SetUpWindowedApplication(GuiApplication("xcb"));

    std::string title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The box is not modal (the tray stays live under it): look for it among the windows.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box == nullptr || !box->isVisible()) continue;
            title = XWindowTitle(box->winId());
            box->close();
        }
    });
    poll.start(50);
    QtPresenter().Show(BoxIcon::Warning, "Aviso", "Esta base de dados \xE9 exclusiva do sistema X!");
    poll.stop();
    EXPECT_EQ(title, "Aviso");
}

}  // namespace
}  // namespace quorvel::app
