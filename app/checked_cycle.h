#pragma once

#include "data/dm_acesso.h"
#include "integration/cycle_stop.h"
#include "integration/dm_integracao.h"
#include "integration/log_sink.h"

namespace quorvel::app {

// The body of the cycle timer's handler: checks the service settings of the general-parameter
// record, logs in when no token is held, then runs one integration cycle.
// A missing setting or a token still empty after the login shows its error box and ends in the
// silent abort, as does a failed login (which shows its own box); errors that end the cycle
// propagate. Switching the timer off and on again is the caller's job. A stop requested through
// `stop` ends the cycle between two rows.
void RunCheckedCycle(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                     integration::ProgressPanel& panel, integration::LogSink& log,
                     const integration::CycleStop* stop = nullptr);

}  // namespace quorvel::app
