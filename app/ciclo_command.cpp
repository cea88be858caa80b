#include "app/ciclo_command.h"

#include <memory>
#include <optional>

#include "app/box_notices.h"
#include "app/caption_panel.h"
#include "app/cycle_journal.h"
#include "app/engine_settings.h"
#include "app/handler_guard.h"
#include "app/journal_stream.h"
#include "app/last_box_memory.h"
#include "app/log_fan_out.h"
#include "app/stream_log.h"
#include "app/stream_presenter.h"
#include "app/termination_signals.h"
#include "catalogue/catalogo.h"
#include "common/settings.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"

namespace quorvel::app {

int RunCicloCommand(const ProgramFolders& folders, std::ostream& out, std::ostream& err, bool onJournal) {
    StreamPresenter presenter(err);
    LastBoxMemory boxes(presenter);
    BoxNotices notices(boxes);
    std::unique_ptr<integration::LogSink> screen;
    if (onJournal)
        screen = std::make_unique<JournalLog>(out);
    else
        screen = std::make_unique<StreamLog>(out);
    CaptionPanel panel;
    const std::int64_t start = CycleJournal::SystemSeconds();

    // First: a settings file that cannot be used stops the start before anything is made. The
    // run is recorded all the same, with the default log settings.
    common::Settings settings;
    const bool configured = RunGuarded(notices, [&] { settings = common::ReadSettings(folders.Config); });
    CycleJournal journal(folders.State, settings, boxes, err);
    LogFanOut log{screen.get(), &journal.LogFile()};
    // Start-up notices go to the day's log file too (they are on standard error already): a run
    // that never reaches its cycle leaves its reason where the cycles' lines are.
    if (!configured) journal.LogFile().AddLine(integration::LinhaLog(boxes.First()));
    notices.SetLog(&journal.LogFile());

    // SIGTERM and SIGINT end the cycle between two rows instead of stopping the database engine
    // under it; taken over as soon as the attachment has put in the database client's handlers.
    StopFlag stop;
    std::optional<TerminationSignals> termination;
    // Same order as the tray program; each object lives until the command returns.
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    const bool started =
        configured && RunGuarded(notices, [&] {
            dmAcesso = std::make_unique<data::TdmAcesso>(folders.Config, folders.State, notices);
            termination.emplace(stop);
            dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, catalogue::Catalogo());
            dmIntegracao->RequisicoesSimultaneas = settings.RequisicoesSimultaneas;
            ApplyWindowSettings(*dmIntegracao, settings, folders.State);
            dmIntegracao->DiarioCriacoes = folders.State + CreationJournalFileName;
            // What the window's creation does first: the record as stored at this moment.
            dmAcesso->ReabrirParametroGeral();
        });
    // A termination requested during start-up (no connection) leaves nothing worth a cycle.
    if (!started || notices.TerminationRequested()) {
        // The first notice is the cause; those after it are often its consequences.
        journal.RecordNotRun(start, boxes.First());
        return CicloNotRun;
    }

    // As in the tray program, the notices of the cycle are on the screen's log as well.
    notices.SetLog(&log);
    int status = CicloNotRun;
    RunGuarded(notices, [&] { status = journal.RunCycle(*dmAcesso, *dmIntegracao, panel, log, &stop); });
    return status;
}

}  // namespace quorvel::app
