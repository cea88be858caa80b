// Makes the README's pictures of the tray program: the window during a cycle, the tray menu, and
// the tray icon in each of its states beside its tooltip. Run by scripts/screenshots under Xvfb:
//
//   docs_screenshots <output folder>
//   docs_screenshots --screen <file>    (the whole screen as it is, for the desktop pictures)
//
// The program runs for real on a fresh database against the stand-in service, as the window
// tests run it; each picture is a grab of the program's own widgets. No tray host runs on Xvfb,
// so the icon and its tooltip text are shown on a small panel drawn here.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QWidget>

#include <chrono>
#include <iostream>
#include <string>

#include "app/frm_integracao.h"
#include "app/windowed_application.h"
#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"
#include "tests/app/shell_window.h"

namespace quorvel::app {
namespace {

bool Save(const QPixmap& picture, const std::string& file) {
    if (!picture.isNull() && picture.save(QString::fromStdString(file))) {
        std::cout << file << '\n';
        return true;
    }
    std::cerr << "docs_screenshots: cannot write " << file << '\n';
    return false;
}

// The tray icon at the size a panel shows it, and its tooltip as the tray host shows it.
QPixmap IconWithToolTip(const QSystemTrayIcon& tray) {
    QWidget panel;
    panel.setAutoFillBackground(true);
    panel.setPalette(QToolTip::palette());
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    auto* icon = new QLabel(&panel);
    icon->setPixmap(tray.icon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* text = new QLabel(tray.toolTip(), &panel);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    panel.adjustSize();
    return panel.grab();
}

void Settle(int ms) {
    ProcessEventsUntil([] { return false; }, ms);
}

int Run(const std::string& folder) {
    ShellTestBed bed;
    for (int codigo = 3; codigo <= 60; ++codigo) {
        bed.Database.Execute(
            "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (" +
            std::to_string(codigo) + ", 'Moeda " + std::to_string(codigo) +
            "', 'D', DATEADD(-1 HOUR TO CURRENT_TIMESTAMP))");
    }
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    frm.show();
    bool saved = true;

    // A refused login: the cycle could not run.
    bed.Service.FailLogins(true);
    frm.btnOnOff->click();
    w.WaitForCycle();
    saved &= Save(IconWithToolTip(*frm.TrayIcon1), folder + "/tray-not-run.png");
    bed.Service.FailLogins(false);

    // A cycle against a slow service, caught half-way.
    bed.Service.DelayAnswers(std::chrono::milliseconds(80));
    frm.btnOnOff->click();
    ProcessEventsUntil([&] { return bed.Service.Records("moedas").size() >= 25; }, 60000);
    frm.FlushLog();
    Settle(100);
    saved &= Save(frm.grab(), folder + "/window-during-cycle.png");
    saved &= Save(IconWithToolTip(*frm.TrayIcon1), folder + "/tray-running.png");
    bed.Service.DelayAnswers(std::chrono::milliseconds(0));
    w.WaitForCycle();
    saved &= Save(IconWithToolTip(*frm.TrayIcon1), folder + "/tray-clean.png");

    // A record the service refuses.
    bed.Database.Execute(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (61, 'Pix', 'D', "
        "NULL)");
    bed.Service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500});
    frm.btnOnOff->click();
    w.WaitForCycle();
    saved &= Save(IconWithToolTip(*frm.TrayIcon1), folder + "/tray-errors.png");

    // The tray menu, opened where a panel at the top of the screen would open it.
    frm.PopupMenu1->popup(QPoint(200, 30));
    Settle(200);
    saved &= Save(frm.PopupMenu1->grab(), folder + "/tray-menu.png");
    frm.PopupMenu1->hide();

    frm.RequestEnd();
    ProcessEventsUntil([&] { return w.endRequests > 0; }, 10000);
    return saved ? 0 : 1;
}

}  // namespace
}  // namespace quorvel::app

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--screen") {
        quorvel::app::GuiApplication("xcb");
        return quorvel::app::Save(QGuiApplication::primaryScreen()->grabWindow(0), argv[2]) ? 0 : 1;
    }
    if (argc != 2) {
        std::cerr << "usage: docs_screenshots <output folder> | --screen <file>\n";
        return 2;
    }
    quorvel::app::SetUpWindowedApplication(quorvel::app::GuiApplication("xcb"));
    return quorvel::app::Run(argv[1]);
}
