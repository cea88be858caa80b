#include "app/ciclo_command.h"

#include <memory>

#include "app/box_notices.h"
#include "app/caption_panel.h"
#include "app/checked_cycle.h"
#include "app/handler_guard.h"
#include "app/stream_log.h"
#include "app/stream_presenter.h"
#include "catalogue/catalogo.h"
#include "common/settings.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"

namespace quorvel::app {

int RunCicloCommand(const std::string& programFolder, std::ostream& out, std::ostream& err) {
    StreamPresenter presenter(err);
    BoxNotices notices(presenter);
    StreamLog log(out);
    CaptionPanel panel;

    // Same order as the tray program; each object lives until the command returns.
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    const bool started = RunGuarded(notices, [&] {
        // First: a settings file that cannot be used stops the start before anything is made.
        common::ReadSettings(programFolder);
        dmAcesso = std::make_unique<data::TdmAcesso>(programFolder, notices);
        dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, catalogue::Catalogo());
        // What the window's creation does first: the record as stored at this moment.
        dmAcesso->ReabrirParametroGeral();
    });
    // A termination requested during start-up (no connection) leaves nothing worth a cycle.
    if (!started || notices.TerminationRequested()) return CicloNotRun;

    const bool ran = RunGuarded(notices, [&] { RunCheckedCycle(*dmAcesso, *dmIntegracao, panel, log); });
    if (!ran || !dmIntegracao->UltimoCicloCompleto()) return CicloNotRun;
    return dmIntegracao->QtdeErros == 0 ? CicloClean : CicloRecordErrors;
}

}  // namespace quorvel::app
