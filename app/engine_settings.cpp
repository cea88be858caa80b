/*
 * Copies the long-transaction limit, read as minutes, and the delivered-rows file path into the
 * engine.
 */
#include "app/engine_settings.h"

namespace quorvel::app {

void ApplyWindowSettings(integration::TdmIntegracao& dmIntegracao, const common::Settings& settings,
                         const std::string& stateFolder) {
    dmIntegracao.LimiteTransacaoLonga = std::chrono::minutes(settings.LimiteTransacaoLonga);
    // Plain concatenation, so stateFolder must already end with '/'.
    dmIntegracao.ArquivoLinhasEntregues = stateFolder + DeliveredRowsFileName;
}

}  // namespace quorvel::app
