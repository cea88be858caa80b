/*
 * Answers --dry-run and --explain. It first builds the database access and integration modules as
 * a cycle would, with the cycle's window settings. ProximoCiclo then yields either a preview of
 * the next cycle or the explanation of one record, and the answer is printed. A failed start-up, a
 * termination requested during it, or a failed question each return CicloNotRun with nothing
 * printed.
 */
#include "app/ciclo_questions.h"

#include <memory>

#include "app/box_notices.h"
#include "app/ciclo_command.h"
#include "app/display_text.h"
#include "app/engine_settings.h"
#include "app/handler_guard.h"
#include "app/stream_presenter.h"
#include "catalogue/catalogo.h"
#include "data/dm_acesso.h"
#include "integration/answer_text.h"
#include "integration/cycle_preview.h"
#include "integration/dm_integracao.h"
#include "integration/next_cycle.h"
#include "integration/record_explanation.h"

namespace quorvel::app {

int RunCicloQuestion(const ProgramFolders& folders, const CicloOptions& options, std::ostream& out,
                     std::ostream& err) {
    StreamPresenter presenter(err);
    BoxNotices notices(presenter);
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    // The same modules, and the same entity list, as a cycle's.
    const bool started = RunGuarded(notices, [&] {
        // The windows' end depends on the long-transaction cut-off the cycle takes from here.
        const common::Settings settings = common::ReadSettings(folders.Config);
        dmAcesso = std::make_unique<data::TdmAcesso>(folders.Config, folders.State, notices);
        dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, catalogue::Catalogo());
        ApplyWindowSettings(*dmIntegracao, settings, folders.State);
    });
    // BoxNotices only records a termination request, so it has to be checked here once start-up is
    // over.
    if (!started || notices.TerminationRequested()) return CicloNotRun;

    std::string answer;
    const bool answered = RunGuarded(notices, [&] {
        integration::ProximoCiclo ciclo(*dmAcesso, *dmIntegracao);
        if (options.Todo == CicloOptions::Action::Explain) {
            answer = integration::TextoExplicacao(
                integration::ExplicarRegistro(ciclo, options.Table, options.Key));
        } else {
            answer = integration::TextoPrevisao(integration::PreverCiclo(ciclo));
        }
    });
    if (!answered) return CicloNotRun;
    // The answer is written only once it is complete, so a question that fails midway leaves out
    // untouched.
    out << DisplayText(answer) << std::flush;
    return CicloClean;
}

}  // namespace quorvel::app
