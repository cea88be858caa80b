#pragma once

#include <string>

#include "common/settings.h"
#include "integration/dm_integracao.h"

namespace quorvel::app {

// The state folder's file of the rows delivered inside windows the next cycle reads again.
inline constexpr const char* DeliveredRowsFileName = "linhas-entregues.txt";

// Hands the engine what it takes from integracao.ini and the state folder (given with its
// trailing '/') about the windows: the long-transaction cut-off and the delivered rows' file.
void ApplyWindowSettings(integration::TdmIntegracao& dmIntegracao, const common::Settings& settings,
                         const std::string& stateFolder);

}  // namespace quorvel::app
