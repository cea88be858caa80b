/*
 * Tests the tray indicator. The first test checks that each of the four states has its own drawn
 * 16-pixel image. The second runs real cycles of the window against the test bed's database and
 * service, and checks that the icon, its tooltip and the notifications follow each cycle's
 * outcome.
 */
#include "app/tray_indicator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <string>
#include <vector>

#include "app/frm_integracao.h"
#include "app/tray_icon_image.h"
#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"
#include "tests/app/shell_window.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The icon is rendered at 16 by 16 and converted to one pixel format, so images compare by their
// pixels.
QImage Image(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(TrayIconImage, FourStatesFourImagesEachDrawnAtSixteenPixels) {
    GuiApplication("offscreen");
    const TrayState states[] = {TrayState::Clean, TrayState::Running, TrayState::RecordErrors,
                                TrayState::NotRun};
    std::vector<QImage> images;
    for (const TrayState state : states) {
        const QImage image = Image(TrayIconImage(state));
        ASSERT_EQ(image.size(), QSize(16, 16));
        // Drawn: the corner is transparent, the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(8, 3)), 255);
        // Each image is compared with every earlier state's image, so all four must differ
        // pairwise.
        for (const QImage& other : images) EXPECT_NE(image, other);
        images.push_back(image);
    }
}

// Real cycles through the window: the icon follows each cycle's outcome, and a notification
// goes out once for a cycle that turned to not running or to record errors, not again for the
// cycle that repeats it.
TEST(TrayIndicator, IconFollowsTheCyclesAndEachFailingTurnNotifiesOnce) {
    GuiApplication("offscreen");
    ShellTestBed bed;
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    std::vector<std::string> notified;
    QObject::connect(&frm.Tray(), &TrayIndicator::Notified,
                     [&](const QString&, const QString& text) { notified.push_back(text.toStdString()); });
    // A state counts as shown only when the indicator reports it and the tray icon's pixels equal
    // that state's image.
    const auto shows = [&](TrayState state) {
        return frm.Tray().State() == state && Image(frm.TrayIcon1->icon()) == Image(TrayIconImage(state));
    };
    EXPECT_TRUE(shows(TrayState::Clean));

    struct Step {
        const char* name;
        void (*arrange)(ShellTestBed&);
        TrayState after;
        std::size_t notifications;  // in all, after this cycle
    };
    // A notification goes out only when a cycle turns to a failing state. Repeating a refused
    // login or refused records adds none, and a clean cycle adds none. Records refused again after
    // a clean cycle add one more, for three in all.
    const Step steps[] = {
        {"login refused", [](ShellTestBed& b) { b.Service.FailLogins(true); }, TrayState::NotRun, 1},
        {"login refused again", [](ShellTestBed&) {}, TrayState::NotRun, 1},
        {"records refused",
         [](ShellTestBed& b) {
             b.Service.ResetFaults();
             b.Service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500, .Times = 100});
         },
         TrayState::RecordErrors, 2},
        {"records refused again", [](ShellTestBed&) {}, TrayState::RecordErrors, 2},
        {"clean", [](ShellTestBed& b) { b.Service.ResetFaults(); }, TrayState::Clean, 2},
        {"records refused after a clean cycle",
         [](ShellTestBed& b) {
             // Without a modification time a row is in every window.
             b.Database.Execute(
                 "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES "
                 "(3, 'Pix', 'D', NULL)");
             b.Service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500});
         },
         TrayState::RecordErrors, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.arrange(bed);
        // Clicking the button starts a cycle. The icon and the tooltip must already show it
        // running before the event loop gets any time.
        frm.btnOnOff->click();
        EXPECT_TRUE(shows(TrayState::Running));
        EXPECT_THAT(frm.TrayIcon1->toolTip().toStdString(), HasSubstr("Ciclo em andamento desde "));
        w.WaitForCycle();
        EXPECT_TRUE(shows(step.after));
        EXPECT_EQ(notified.size(), step.notifications);
        EXPECT_THAT(frm.TrayIcon1->toolTip().toStdString(), HasSubstr("\nPr\xC3\xB3ximo ciclo: "));
    }
    ASSERT_EQ(notified.size(), 3u);
    // A refused login: what to check comes first, then the failure's own text.
    EXPECT_THAT(notified[0], StartsWith("O servi\xC3\xA7o em "));
    EXPECT_THAT(notified[0], HasSubstr("Confira PARG_BALCORA_LOGIN / PARG_BALCORA_SENHA"));
    EXPECT_THAT(notified[0], HasSubstr("\nO ciclo n\xC3\xA3o p\xC3\xB4"
                                       "de ser executado: HTTP Error: 401"));
    // The first refused cycle fails both currencies. The later one fails only the new row, because
    // the other rows were already sent by the clean cycle and so fell outside the later window.
    EXPECT_THAT(notified[1], StartsWith("Ciclo terminado com 2 registro(s) com erro: "));
    EXPECT_THAT(notified[2], StartsWith("Ciclo terminado com 1 registro(s) com erro: "));
    EXPECT_THAT(frm.TrayIcon1->toolTip().toStdString(), HasSubstr("com erros\nInserts: 0, Updates: "));
    EXPECT_THAT(frm.TrayIcon1->toolTip().toStdString(), Not(HasSubstr("andamento")));
    // The caption line keeps its own texts.
    EXPECT_EQ(frm.pnlTitulo->text().toStdString(), "Sicronizado 17 entidades!");
}

}  // namespace
}  // namespace quorvel::app
