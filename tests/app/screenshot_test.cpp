#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>

#include "app/display_probe.h"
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
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const QPixmap shot = w.frmIntegracao->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), QSize(689, 332));
    EXPECT_TRUE(shot.save(QUORVEL_SCREENSHOT_FILE)) << QUORVEL_SCREENSHOT_FILE;
}

}  // namespace
}  // namespace quorvel::app
