#pragma once

#include <ostream>
#include <string>

namespace quorvel::app {

// Exit statuses of the one-cycle command.
enum CicloStatus : int {
    CicloClean = 0,         // the cycle ran to its end and no record failed
    CicloRecordErrors = 1,  // the cycle ran to its end and some records failed
    CicloNotRun = 2,  // start-up failed, a setting or the login was missing, or an error ended the cycle
};

// The console command: the tray program's start-up on programFolder, then one run of the
// timer handler's body. Log lines go to out, notices and errors to err (UTF-8).
int RunCicloCommand(const std::string& programFolder, std::ostream& out, std::ostream& err);

}  // namespace quorvel::app
