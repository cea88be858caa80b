#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "app/box_notices.h"
#include "app/cycle_journal.h"
#include "app/frm_integracao.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "tests/app/recording_presenter.h"

namespace quorvel::app {

// The tray program's three objects on a program folder, created in the program's order, with
// every box recorded, the cycles journalled in the same folder. Counts the window's requests to end the
// program.
struct ShellWindow {
    ShellWindow(const std::string& folder, bool startVisible);
    ~ShellWindow();

    RecordingPresenter presenter;
    LastBoxMemory boxes{presenter};
    BoxNotices notices{boxes};
    std::ostringstream journalErrors;
    std::unique_ptr<CycleJournal> journal;
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    std::unique_ptr<TfrmIntegracao> frmIntegracao;
    int endRequests = 0;

    // The memo's text as UTF-8.
    std::string Log() const;
};

}  // namespace quorvel::app
