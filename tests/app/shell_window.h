#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/box_notices.h"
#include "app/cycle_journal.h"
#include "app/frm_integracao.h"
#include "app/last_box_memory.h"
#include "app/stop_flag.h"
#include "app/ui_thread_presenter.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "tests/app/recording_presenter.h"

namespace quorvel::app {

// Records the boxes. With `holdUntil` set, a box stays open, its event loop running, until
// holdUntil() holds (an operator who is not at the screen), or at most half a minute.
struct ShellPresenter : RecordingPresenter {
    std::function<bool()> holdUntil;
    int open = 0;
    bool released = false;  // the last held box was closed because holdUntil() held
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;
};

// The tray program's three objects on a program folder, created in the program's order, with
// every box recorded (on the UI thread, as the program shows them), the cycles journalled in the
// same folder. Counts the window's requests to end the program.
struct ShellWindow {
    ShellWindow(const std::string& folder, bool startVisible, std::function<bool()> holdBoxesUntil = {});
    ~ShellWindow();

    // Runs the event loop until no cycle runs (at most a minute), then shows its log.
    void WaitForCycle();

    ShellPresenter presenter;
    StopFlag stop;
    UiThreadPresenter shown{presenter, stop};
    LastBoxMemory boxes{shown};
    BoxNotices notices{boxes};
    std::ostringstream journalErrors;
    std::unique_ptr<CycleJournal> journal;
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    std::unique_ptr<TfrmIntegracao> frmIntegracao;
    int endRequests = 0;

    // The memo's text as UTF-8, with everything written so far.
    std::string Log() const;
};

// Runs the event loop until done() holds or the time is up; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace quorvel::app
