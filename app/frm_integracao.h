#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/box_notices.h"
#include "app/cycle_journal.h"
#include "app/cycle_schedule.h"
#include "app/label_panel.h"
#include "app/log_fan_out.h"
#include "app/memo_log.h"
#include "app/stop_flag.h"
#include "app/tray_indicator.h"
#include "app/window_feed.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"

class QAction;
class QCloseEvent;
class QHideEvent;
class QShowEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace quorvel::app {

// The main window: log memo, progress line, "On/Off" button, tray icon with its menu and the
// cycle timer. The tray icon tells the state of the cycles (TrayIndicator). Constructing it runs
// FormCreate (in a hidden start: the first cycle). Every event handler runs guarded: the silent abort ends it
// quietly, other errors go to the error display. The timer's body (checks, login, cycle) runs on a worker
// thread, one at a time; its log lines and captions reach the window through a feed, its notices through the
// notices' presenter (which must show a worker's boxes on the UI thread), and each notice is
// also written to the log.
class TfrmIntegracao : public QWidget {
    Q_OBJECT

public:
    // Every line of the memo also goes to the journal's log file, and every cycle is recorded by
    // it. `stop` is the stop request of the running cycle: made by RequestEnd, and by whoever else
    // may end the program (a signal).
    TfrmIntegracao(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao, BoxNotices& notices,
                   CycleJournal& journal, StopFlag& stop, bool startVisible);
    ~TfrmIntegracao() override;

    QLabel* pnlTitulo;
    QPushButton* btnOnOff;
    QPlainTextEdit* memLog;
    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* MostrarLog1;
    QAction* Verificar1;
    QAction* Sair1;
    QTimer* tmrImpressao;

    void FormCreate();
    void btnOnOffClick();
    // Shows the log from the tray until it is closed (or brings it to the front when it is so shown
    // already); returns at once, so the tray stays live meanwhile. Refused when the window is
    // visible as the main window (a visible start).
    void MostrarLog1Click();
    void Sair1Click();
    // Opens a window with the readiness check's lines (the same as quorvel-ciclo --verificar).
    void Verificar1Click();
    // Starts the timer's body on the worker unless a cycle runs; the timer is re-armed when it ends.
    void tmrImpressaoTimer();
    // A left click on the tray icon: the window as "Mostrar Log" shows it, or raised when on screen.
    void TrayIcon1Click();
    // The program is to end: a running cycle is asked to stop after its current row, and
    // EndRequested follows once no cycle runs. No cycle starts after this.
    void RequestEnd();

    // The window is on screen through "Mostrar Log" or the tray icon: closing it only hides it.
    bool ShownFromTray() const { return shownFromTray_; }
    bool CycleRunning() const { return schedule_->Running(); }
    const TrayIndicator& Tray() const { return *tray_; }
    // Shows in the window what the running cycle has written so far.
    void FlushLog() { feed_->Flush(); }

signals:
    // The window was closed while not shown from the tray, or "Sair" was chosen, and no cycle runs
    // any more: the program ends.
    void EndRequested();
    // The timer's body ended (in whatever way).
    void CycleEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first showing places the window: where it was last, or centred; every hiding
    // remembers its place in the state folder.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildComponents();
    void Dispatch(const std::function<void()>& handler);

    void BringToFront();
    void RememberPlace();
    std::string PlaceFile() const;
    void CycleBegun();
    void CycleFinished();

    data::TdmAcesso& dmAcesso_;
    integration::TdmIntegracao& dmIntegracao_;
    BoxNotices& notices_;
    StopFlag& stop_;
    const bool startVisible_;
    bool shownFromTray_ = false;
    bool placed_ = false;
    CycleJournal& journal_;
    std::unique_ptr<MemoLog> memoLog_;
    std::unique_ptr<LogFanOut> log_;
    std::unique_ptr<LabelPanel> panel_;
    std::unique_ptr<WindowFeed> feed_;
    std::unique_ptr<CycleSchedule> schedule_;
    std::unique_ptr<TrayIndicator> tray_;
};

}  // namespace quorvel::app
