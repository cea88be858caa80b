#include "app/frm_integracao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "app/application_title.h"
#include "app/display_text.h"
#include "app/headless_tray.h"
#include "app/label_panel.h"
#include "app/memo_log.h"
#include "app/qt_presenter.h"
#include "app/status_file.h"
#include "app/window_feed.h"
#include "integration/cycle_lock.h"
#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"
#include "tests/app/shell_window.h"
#include "tests/support/erp_user.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

std::string Utf8(const std::string& cp1252) {
    return DisplayText(cp1252);
}

constexpr const char* CycleStart = "Inicio da integra\xC3\xA7\xC3\xA3o";  // UTF-8, as the memo holds it

class FrmIntegracaoTest : public ::testing::Test {
protected:
    FrmIntegracaoTest() { GuiApplication("offscreen"); }
    ShellTestBed bed;
};

TEST_F(FrmIntegracaoTest, ComponentsAsTheOperatorKnowsThem) {
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    EXPECT_EQ(frm.windowTitle().toStdString(), "Quorvel: Integra\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(frm.size(), QSize(689, 332));
    EXPECT_EQ(frm.btnOnOff->text().toStdString(), "On/Off");
    ASSERT_EQ(frm.PopupMenu1->actions().size(), 3);
    EXPECT_EQ(frm.PopupMenu1->actions()[0], frm.MostrarLog1);
    EXPECT_EQ(frm.PopupMenu1->actions()[1], frm.Verificar1);
    EXPECT_EQ(frm.PopupMenu1->actions()[2], frm.Sair1);
    EXPECT_EQ(frm.MostrarLog1->text().toStdString(), "Mostrar Log");
    EXPECT_EQ(frm.Verificar1->text().toStdString(), "Verificar instala\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(frm.Sair1->text().toStdString(), "Sair");
    EXPECT_EQ(frm.tmrImpressao->interval(), 600000);
    EXPECT_EQ(frm.tmrImpressao->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(frm.tmrImpressao->isActive());
}

TEST_F(FrmIntegracaoTest, HiddenStartRunsTheFirstCycleBeforeTheWindowIsEverShown) {
    ShellWindow w(bed.Folder(), false);
    TfrmIntegracao& frm = *w.frmIntegracao;
    EXPECT_TRUE(frm.CycleRunning());
    EXPECT_FALSE(frm.tmrImpressao->isActive());
    w.WaitForCycle();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_THAT(w.Log(), HasSubstr(CycleStart));
    EXPECT_EQ(frm.pnlTitulo->text().toStdString(), "Sicronizado 17 entidades!");
    EXPECT_TRUE(frm.tmrImpressao->isActive());
    EXPECT_THAT(w.presenter.boxes, IsEmpty());
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);

    // The log window opened from the tray shows those lines.
    frm.MostrarLog1->trigger();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_THAT(w.Log(), HasSubstr(CycleStart));
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(w.endRequests, 0);
}

// The text of the only daily log file in the folder's logs/ (empty when there is not exactly one).
std::string OnlyLogFile(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "logs"))
        files.push_back(entry.path());
    return files.size() == 1 ? test_support::ReadFile(files[0].string()) : std::string();
}

TEST_F(FrmIntegracaoTest, EveryLineOfTheMemoIsInTheDailyLogFileAndTheCycleIsRecorded) {
    {
        ShellWindow w(bed.Folder(), false);
        w.WaitForCycle();
        EXPECT_THAT(w.Log(), HasSubstr(CycleStart));
        EXPECT_EQ(OnlyLogFile(bed.Folder()), w.Log() + "\n");
        EXPECT_THAT(w.journalErrors.str(), IsEmpty());
    }
    const CycleRecord record = ReadStatusFile(bed.File("status.json"));
    EXPECT_EQ(record.ExitStatus, 0);
    EXPECT_EQ(record.Inserts, 3);
    EXPECT_EQ(record.NextCycleDue, record.End + 600);
}

TEST_F(FrmIntegracaoTest, VisibleStartRunsNoCycleUntilOnOff) {
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    EXPECT_THAT(w.Log(), IsEmpty());
    EXPECT_FALSE(frm.tmrImpressao->isActive());
    EXPECT_THAT(bed.Service.Requests(), IsEmpty());

    frm.btnOnOff->click();
    // During the cycle the button is off, and says why.
    EXPECT_FALSE(frm.btnOnOff->isEnabled());
    EXPECT_THAT(Utf8(frm.btnOnOff->toolTip().toStdString()), HasSubstr("andamento"));
    w.WaitForCycle();
    EXPECT_THAT(w.Log(), HasSubstr(CycleStart));
    EXPECT_TRUE(frm.tmrImpressao->isActive());
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);
    EXPECT_TRUE(frm.btnOnOff->isEnabled());
    EXPECT_THAT(frm.btnOnOff->toolTip().toStdString(), Not(HasSubstr("andamento")));
}

TEST_F(FrmIntegracaoTest, RefusedCheckShowsItsErrorBoxAndTheTimerRunsAgain) {
    struct Case {
        const char* name;
        void (*arrange)(ShellTestBed&);
        const char* message;
    };
    const Case cases[] = {
        {"no URL", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_URL"); },
         "Voc\xEA precisa informar a URL do Balcora!"},
        {"no login", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_LOGIN"); },
         "Voc\xEA precisa informar o LOGIN do Balcora!"},
        {"no password", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_SENHA"); },
         "Voc\xEA precisa informar a SENHA do Balcora!"},
        // The pinned text, then what to check, on a line of its own.
        {"login refused", [](ShellTestBed& b) { b.Service.FailLogins(true); },
         "HTTP Error: 401\rExplica\xE7\xE3o: O servi\xE7o em "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestBed caseBed;
        c.arrange(caseBed);
        ShellWindow w(caseBed.Folder(), false);
        w.WaitForCycle();
        ASSERT_EQ(w.presenter.boxes.size(), 1u);
        EXPECT_EQ(w.presenter.boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(w.presenter.boxes[0].caption, "Aviso");
        if (c.arrange == cases[3].arrange) {
            EXPECT_THAT(w.presenter.boxes[0].text, StartsWith(c.message));
            EXPECT_THAT(w.presenter.boxes[0].text, HasSubstr("PARG_BALCORA_LOGIN / PARG_BALCORA_SENHA"));
        } else {
            EXPECT_EQ(w.presenter.boxes[0].text, c.message);
        }
        EXPECT_TRUE(w.frmIntegracao->tmrImpressao->isActive());
        // The notice is the log's only line.
        const std::string only = w.Log();
        EXPECT_THAT(only, EndsWith(" - " + Utf8(w.presenter.boxes[0].text)));
        EXPECT_EQ(only.find(" - "), only.size() - Utf8(w.presenter.boxes[0].text).size() - 3);
        EXPECT_THAT(caseBed.Service.Records("moedas"), IsEmpty());
    }
}

TEST_F(FrmIntegracaoTest, ErrorEndingTheCycleIsShownInABoxAndTheTimerRunsAgain) {
    ShellWindow w(bed.Folder(), true);
    bed.Database.Execute("DROP TABLE INTEGRACAO_TABELA");
    w.frmIntegracao->btnOnOff->click();
    w.WaitForCycle();
    ASSERT_EQ(w.presenter.boxes.size(), 1u);
    EXPECT_EQ(w.presenter.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(w.presenter.boxes[0].caption, ApplicationTitle);
    EXPECT_THAT(w.presenter.boxes[0].text, HasSubstr("INTEGRACAO_TABELA"));
    EXPECT_TRUE(w.frmIntegracao->tmrImpressao->isActive());
    EXPECT_THAT(w.Log(), Not(HasSubstr("Sicronizado")));
    EXPECT_THAT(w.Log(), HasSubstr("INTEGRACAO_TABELA"));
}

// The cycle runs on a worker against a service that answers slowly: the window answers
// meanwhile, "On/Off" starts nothing more, and "Sair" ends the cycle after the row being sent,
// leaving the unfinished tables to the next cycle.
TEST_F(FrmIntegracaoTest, SairDuringALongCycleEndsItAfterTheCurrentRow) {
    for (int codigo = 3; codigo <= 40; ++codigo) {
        bed.Database.Execute(
            "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (" +
            std::to_string(codigo) + ", 'Moeda', 'D', DATEADD(-1 HOUR TO CURRENT_TIMESTAMP))");
    }
    bed.Service.DelayAnswers(std::chrono::milliseconds(200));
    ShellWindow w(bed.Folder(), false);
    TfrmIntegracao& frm = *w.frmIntegracao;
    ASSERT_TRUE(ProcessEventsUntil([&] { return bed.Service.Records("moedas").size() >= 3; }, 30000));

    bool answered = false;
    QTimer::singleShot(0, &frm, [&] { answered = true; });
    EXPECT_TRUE(ProcessEventsUntil([&] { return answered; }, 1000));
    EXPECT_THAT(w.Log(), HasSubstr("inserir a tabela: MOEDA registro 3/40"));
    frm.btnOnOff->click();
    frm.btnOnOff->click();

    frm.Sair1->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&] { return w.endRequests == 1; }, 1000));
    EXPECT_FALSE(frm.CycleRunning());
    EXPECT_FALSE(frm.tmrImpressao->isActive());
    EXPECT_THAT(w.Log(), HasSubstr("interrompida a pedido em etapa 2/17, inserir a tabela MOEDA"));
    EXPECT_THAT(w.presenter.boxes, IsEmpty());
    EXPECT_EQ(bed.Service.LoginCount(), 1);  // the clicks on "On/Off" started no cycle

    // Every record the service created is mapped once; the table's window was not moved.
    const auto mapped = bed.Database.Query("SELECT COUNT(*) FROM INTEGRACAO WHERE TABELA = 'MOEDA'");
    EXPECT_EQ(std::stoul(mapped[0][0]), bed.Service.Records("moedas").size());
    EXPECT_LT(bed.Service.Records("moedas").size(), 40u);
    EXPECT_THAT(
        bed.Database.Query("SELECT TABELA FROM INTEGRACAO_TABELA WHERE TABELA IN ('MOEDA', 'PAR_GERAL')"),
        IsEmpty());
    EXPECT_THAT(bed.Database.Query("SELECT TABELA FROM INTEGRACAO_TABELA WHERE TABELA = 'RES_CONTROLE'"),
                Not(IsEmpty()));
}

// Nobody answers a refused login's box: the next cycles run on time all the same, the box is
// not shown twice, and each notice is in the log.
TEST_F(FrmIntegracaoTest, AnUnansweredBoxDoesNotHoldBackTheNextCycle) {
    bed.Service.FailLogins(true);
    const auto logins = [&] {
        std::size_t n = 0;
        for (const auto& r : bed.Service.Requests()) n += r.Path == "/sessions" ? 1 : 0;
        return n;
    };
    // The first box stays open until two more cycles have tried to log in.
    ShellWindow* window = nullptr;
    std::size_t boxesWhileOpen = 0;
    ShellWindow w(bed.Folder(), false, [&] {
        if (logins() < 3) return false;
        boxesWhileOpen = window->presenter.boxes.size();
        return true;
    });
    window = &w;
    TfrmIntegracao& frm = *w.frmIntegracao;
    frm.tmrImpressao->setInterval(100);
    ASSERT_TRUE(ProcessEventsUntil([&] { return logins() >= 3 && w.presenter.open == 0; }, 40000));
    EXPECT_TRUE(w.presenter.released);
    EXPECT_EQ(boxesWhileOpen, 1u);  // the same text was not shown again meanwhile
    // Each refused login is a line of the log, the ones whose box was not shown included.
    const std::string text = " - " + Utf8(w.presenter.boxes[0].text);
    const auto noticeLines = [&] {
        const std::string log = w.Log();
        std::size_t lines = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++lines;
        return lines;
    };
    EXPECT_TRUE(ProcessEventsUntil([&] { return noticeLines() >= 3; }, 5000)) << noticeLines();

    frm.RequestEnd();
    EXPECT_TRUE(ProcessEventsUntil([&] { return w.endRequests == 1; }, 5000));
}

TEST_F(FrmIntegracaoTest, LeftClickOnTheTrayIconShowsTheLogAsMostrarLogDoes) {
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    emit frm.TrayIcon1->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(frm.ShownFromTray());
    // A second click, or "Mostrar Log", only brings it to the front.
    emit frm.TrayIcon1->activated(QSystemTrayIcon::Trigger);
    frm.MostrarLog1->trigger();
    EXPECT_THAT(w.presenter.boxes, IsEmpty());
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(w.endRequests, 0);
}

// The log shown from the tray holds no event loop of its own and blocks no other window: the
// tray menu works meanwhile, its first "Sair" closes the log, the second ends the program.
TEST_F(FrmIntegracaoTest, SairWhileTheLogIsShownClosesOnlyTheWindow) {
    ShellWindow w(bed.Folder(), false);
    w.WaitForCycle();
    TfrmIntegracao& frm = *w.frmIntegracao;
    frm.MostrarLog1->trigger();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(frm.ShownFromTray());
    EXPECT_FALSE(frm.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    frm.Sair1->trigger();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_FALSE(frm.ShownFromTray());
    EXPECT_EQ(w.endRequests, 0);

    frm.Sair1->trigger();
    EXPECT_EQ(w.endRequests, 1);
}

// A box waiting for its OK blocks nothing: no window is modal, the log can be shown and the
// menu used, and the box is in front.
TEST_F(FrmIntegracaoTest, AnOpenBoxLeavesTheTrayAndTheLogWindowLive) {
    ShellWindow w(bed.Folder(), false);
    w.WaitForCycle();
    TfrmIntegracao& frm = *w.frmIntegracao;
    QtPresenter real;
    real.SetOwner(&frm);
    bool answered = false;
    QWidget* modal = &frm;
    bool logShown = false;
    QMessageBox* open = nullptr;
    QTimer::singleShot(0, &frm, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) open = box;
        }
        modal = QApplication::activeModalWidget();
        frm.MostrarLog1->trigger();
        logShown = frm.isVisible() && frm.ShownFromTray();
        frm.Sair1->trigger();
        if (open != nullptr) open->button(QMessageBox::Ok)->click();
        answered = true;
    });
    real.Show(BoxIcon::Warning, "Aviso", "Teste");
    EXPECT_TRUE(answered);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->parentWidget(), &frm);  // kept in front of the log window
    EXPECT_EQ(modal, nullptr);
    EXPECT_TRUE(logShown);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(w.endRequests, 0);
}

// The log takes no typing; what it shows can still be selected and copied.
TEST_F(FrmIntegracaoTest, LogIsReadOnlyButSelectable) {
    ShellWindow w(bed.Folder(), true);
    QPlainTextEdit& memo = *w.frmIntegracao->memLog;
    MemoLog log(memo);
    log.AddLine("linha 1");
    w.frmIntegracao->show();
    memo.setFocus();
    for (const auto key : {Qt::Key_X, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_X ? "x" : "\r");
        QCoreApplication::sendEvent(memo.viewport(), &press);
        QCoreApplication::sendEvent(&memo, &press);
    }
    EXPECT_EQ(memo.toPlainText().toStdString(), "linha 1");
    memo.selectAll();
    memo.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "linha 1");
}

// The progress line and the button are laid out: at every size the window allows, the button
// lies wholly inside the window and beside the caption, never over it.
TEST_F(FrmIntegracaoTest, OnOffStaysInsideTheWindowAndBesideTheCaptionAtAnySize) {
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    frm.show();
    const QSize least = frm.minimumSize().expandedTo(frm.minimumSizeHint());
    for (const QSize size : {least, QSize(689, 332), QSize(1600, 900), QSize(least.width(), 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        frm.resize(size);
        QCoreApplication::processEvents();
        const QRect button(frm.btnOnOff->mapTo(&frm, QPoint(0, 0)), frm.btnOnOff->size());
        const QRect caption(frm.pnlTitulo->mapTo(&frm, QPoint(0, 0)), frm.pnlTitulo->size());
        EXPECT_TRUE(frm.rect().contains(button)) << button.x() << "," << button.y() << " " << button.width();
        EXPECT_FALSE(button.intersects(caption));
        EXPECT_GE(frm.btnOnOff->width(), frm.btnOnOff->sizeHint().width());
        EXPECT_FALSE(button.intersects(QRect(frm.memLog->mapTo(&frm, QPoint(0, 0)), frm.memLog->size())));
    }
}

// First opened centred on the screen; then where it was last, size included, from the state
// folder; a place that no longer lies on the screen is not used.
TEST_F(FrmIntegracaoTest, WindowOpensCentredThenWhereItWasLeft) {
    QRect screen;
    {
        ShellWindow w(bed.Folder(), true);
        TfrmIntegracao& frm = *w.frmIntegracao;
        frm.show();
        screen = frm.screen()->availableGeometry();
        EXPECT_EQ(frm.geometry().center(), screen.center());
        frm.setGeometry(screen.left() + 5, screen.top() + 7, 500, 300);
        frm.hide();
    }
    EXPECT_EQ(test_support::ReadFile(bed.File("janela.txt")),
              std::to_string(screen.left() + 5) + " " + std::to_string(screen.top() + 7) + " 500 300\n");
    {
        ShellWindow w(bed.Folder(), true);
        w.frmIntegracao->show();
        EXPECT_EQ(w.frmIntegracao->geometry(), QRect(screen.left() + 5, screen.top() + 7, 500, 300));
    }
}

TEST_F(FrmIntegracaoTest, ShowingTheVisibleWindowModallyIsRefusedAndNothingElseChanges) {
    ShellWindow w(bed.Folder(), true);
    TfrmIntegracao& frm = *w.frmIntegracao;
    frm.show();
    frm.MostrarLog1->trigger();
    EXPECT_EQ(
        w.presenter.boxes,
        (std::vector<RecordedBox>{{BoxIcon::Error, ApplicationTitle, "Cannot make a visible window modal"}}));
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.isModal());
    EXPECT_EQ(w.endRequests, 0);
    EXPECT_FALSE(frm.tmrImpressao->isActive());

    // The main window shown without being modal: its close box ends the program.
    frm.close();
    EXPECT_EQ(w.endRequests, 1);
}

TEST_F(FrmIntegracaoTest, LogKeepsTheMostRecentLines) {
    ShellWindow w(bed.Folder(), true);
    MemoLog log(*w.frmIntegracao->memLog);
    constexpr int Written = 20005;
    for (int i = 1; i <= Written; ++i) log.AddLine("linha " + std::to_string(i));
    const QPlainTextEdit& memo = *w.frmIntegracao->memLog;
    EXPECT_EQ(memo.blockCount(), 20000);
    EXPECT_EQ(memo.document()->firstBlock().text().toStdString(), "linha 6");
    EXPECT_EQ(memo.document()->lastBlock().text().toStdString(), "linha 20005");
}

// Lines and captions written by another thread reach the window complete and in order.
TEST_F(FrmIntegracaoTest, FeedHandsAWorkersLinesToTheWindowInOrder) {
    ShellWindow w(bed.Folder(), true);
    QPlainTextEdit& memo = *w.frmIntegracao->memLog;
    QLabel& label = *w.frmIntegracao->pnlTitulo;
    MemoLog memoLog(memo);
    LabelPanel labelPanel(label);
    WindowFeed feed(memoLog, labelPanel);
    constexpr int Written = 5000;
    std::thread writer([&] {
        for (int i = 1; i <= Written; ++i) {
            feed.Panel().SetCaption("registro " + std::to_string(i));
            feed.Log().AddLine("linha " + std::to_string(i));
        }
    });
    ProcessEventsUntil([&] { return memo.blockCount() > 100; }, 10000);
    writer.join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return memo.blockCount() >= Written; }, 10000));
    EXPECT_EQ(memo.blockCount(), Written);
    int expected = 1;
    for (QTextBlock b = memo.document()->firstBlock(); b.isValid(); b = b.next(), ++expected) {
        ASSERT_EQ(b.text().toStdString(), "linha " + std::to_string(expected));
    }
    EXPECT_EQ(label.text().toStdString(), "registro 5000");
    EXPECT_EQ(feed.Panel().Caption(), "registro 5000");
}

TEST_F(FrmIntegracaoTest, HeadlessTrayRunsTheSameCycleWithTheLogOnItsStream) {
    ShellWindow checks(bed.Folder(), true);  // only for its data modules and recorded boxes
    checks.journal->SetPauseSeconds(60);     // IntervaloMinutos=1
    std::ostringstream out;
    HeadlessTray tray(*checks.dmAcesso, *checks.dmIntegracao, checks.notices, *checks.journal, checks.stop,
                      out);
    ProcessEventsUntil([&] { return !tray.CycleRunning(); }, 60000);
    EXPECT_THAT(out.str(), HasSubstr(CycleStart));
    EXPECT_THAT(out.str(), HasSubstr("Qtde de Inserts.: 3\n"));
    EXPECT_TRUE(tray.tmrImpressao->isActive());
    EXPECT_EQ(tray.tmrImpressao->interval(), 60000);
    const CycleRecord record = ReadStatusFile(bed.File("status.json"));
    EXPECT_EQ(record.NextCycleDue, record.End + 60);
    EXPECT_THAT(checks.presenter.boxes, IsEmpty());
    EXPECT_EQ(OnlyLogFile(bed.Folder()), out.str());
}

// Attachments and transactions of the program: those of every attachment but the test's own.
std::vector<std::string> ProgramAttachmentsAndTransactions(ShellTestBed& bed) {
    return bed.Database.Query(
        "select (select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
        "MON$SYSTEM_FLAG = 0), (select count(*) from MON$TRANSACTIONS T join MON$ATTACHMENTS A on "
        "A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID where A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and "
        "A.MON$SYSTEM_FLAG = 0) from RDB$DATABASE")[0];
}

TEST_F(FrmIntegracaoTest, BetweenCyclesTheTrayAndItsConsoleLoopHoldNoTransaction) {
    {
        ShellWindow shown(bed.Folder(), true);  // "-show": no cycle until "On/Off"
        EXPECT_EQ(ProgramAttachmentsAndTransactions(bed), (std::vector<std::string>{"1", "0"}));
    }
    {
        ShellWindow w(bed.Folder(), false);
        w.WaitForCycle();
        ASSERT_THAT(w.Log(), HasSubstr("Qtde de Inserts.: 3"));
        EXPECT_EQ(ProgramAttachmentsAndTransactions(bed), (std::vector<std::string>{"1", "0"}));
        bed.Database.Execute(
            "UPDATE MOEDA SET MOE_DESCRICAO = 'Pix', QRV_MODIFICACAO = CURRENT_TIMESTAMP WHERE CODMOEDA = 2");
        std::this_thread::sleep_for(std::chrono::seconds(1));  // a window ends at a whole second
        w.frmIntegracao->btnOnOff->click();
        w.WaitForCycle();
        ASSERT_THAT(w.Log(), HasSubstr("Qtde de Updates.: 1"));
        EXPECT_EQ(ProgramAttachmentsAndTransactions(bed), (std::vector<std::string>{"1", "0"}));
    }
    ShellWindow checks(bed.Folder(), true);
    std::ostringstream out;
    HeadlessTray tray(*checks.dmAcesso, *checks.dmIntegracao, checks.notices, *checks.journal, checks.stop,
                      out);
    ProcessEventsUntil([&] { return !tray.CycleRunning(); }, 60000);
    ASSERT_THAT(out.str(), HasSubstr("Sicronizado 17 entidades!"));
    EXPECT_EQ(ProgramAttachmentsAndTransactions(bed), (std::vector<std::string>{"1", "0"}));
}

// The other instance's cycle holds the row that keeps cycles apart, from a connection of its own.
TEST_F(FrmIntegracaoTest, WhileAnotherInstanceSynchronisesTheTrayLogsOneLineAndWaitsForItsNextCycle) {
    bed.Database.Execute(std::string("INSERT INTO INTEGRACAO_TABELA (CODINTEGRACAOTABELA, TABELA) VALUES "
                                     "(GEN_ID(GEN_INTEGRACAO_TABELA, 1), '") +
                         integration::CycleLock::ReservedTable + "')");
    test_support::ErpUser otherInstance(bed.Database);
    otherInstance.Begin();
    otherInstance.Execute(std::string("SELECT * FROM INTEGRACAO_TABELA WHERE TABELA = '") +
                          integration::CycleLock::ReservedTable + "' WITH LOCK");

    ShellWindow w(bed.Folder(), false);
    w.WaitForCycle();
    EXPECT_THAT(w.Log(), EndsWith(" - Outra inst\xC3\xA2ncia est\xC3\xA1 sincronizando este banco de dados; "
                                  "ciclo ignorado"));
    EXPECT_THAT(w.Log(), Not(HasSubstr(CycleStart)));
    EXPECT_THAT(w.presenter.boxes, IsEmpty());
    EXPECT_TRUE(w.frmIntegracao->tmrImpressao->isActive());
    EXPECT_EQ(ReadStatusFile(bed.File("status.json")).ExitStatus, 4);
    EXPECT_TRUE(bed.Service.Records("moedas").empty());

    otherInstance.Rollback();
    w.frmIntegracao->btnOnOff->click();
    w.WaitForCycle();
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);
    EXPECT_EQ(ReadStatusFile(bed.File("status.json")).ExitStatus, 0);
}

}  // namespace
}  // namespace quorvel::app
