#pragma once

#include <ostream>

#include "app/ciclo_options.h"
#include "app/program_folder.h"

namespace quorvel::app {

// --dry-run and --explain: the start-up of a cycle on the folders (the database and its
// general-parameter record), then the question's answer on out (UTF-8). Nothing is written to
// the database, the log files or status.json, and nobody logs in to the service. Start-up notices
// and errors, and a table or key that cannot be explained, go to err. Returns CicloClean with an
// answer, CicloNotRun without one.
int RunCicloQuestion(const ProgramFolders& folders, const CicloOptions& options, std::ostream& out,
                     std::ostream& err);

}  // namespace quorvel::app
