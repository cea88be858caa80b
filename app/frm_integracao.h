#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/cycle_journal.h"
#include "app/error_display.h"
#include "app/label_panel.h"
#include "app/log_fan_out.h"
#include "app/memo_log.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"

class QAction;
class QCloseEvent;
class QEventLoop;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace quorvel::app {

// The main window: log memo, progress line, "On/Off" button, tray icon with its menu and the
// ten-minute cycle timer. Constructing it runs FormCreate (in a hidden start: the first cycle).
// Every event handler runs guarded: the silent abort ends it quietly, other errors go to the
// error display.
class TfrmIntegracao : public QWidget {
    Q_OBJECT

public:
    // Every line of the memo also goes to the journal's log file, and every cycle is recorded by it.
    TfrmIntegracao(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                   ErrorDisplay& errorDisplay, CycleJournal& journal, bool startVisible);
    ~TfrmIntegracao() override;

    QLabel* pnlTitulo;
    QPushButton* btnOnOff;
    QPlainTextEdit* memLog;
    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* MostrarLog1;
    QAction* Sair1;
    QTimer* tmrImpressao;

    void FormCreate();
    void btnOnOffClick();
    // Shows the window modally and returns when it is closed. Refused when it is already visible.
    void MostrarLog1Click();
    void Sair1Click();
    void tmrImpressaoTimer();

    bool ShownModally() const { return modalLoop_ != nullptr; }

signals:
    // The window was closed while not shown modally: the program ends.
    void EndRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void Dispatch(const std::function<void()>& handler);

    data::TdmAcesso& dmAcesso_;
    integration::TdmIntegracao& dmIntegracao_;
    ErrorDisplay& errorDisplay_;
    const bool startVisible_;
    QEventLoop* modalLoop_ = nullptr;
    CycleJournal& journal_;
    std::unique_ptr<MemoLog> memoLog_;
    std::unique_ptr<LogFanOut> log_;
    std::unique_ptr<LabelPanel> panel_;
};

}  // namespace quorvel::app
