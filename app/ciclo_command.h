#pragma once

#include <ostream>
#include <string>

#include "app/program_folder.h"

namespace quorvel::app {

// Exit statuses of the one-cycle command.
enum CicloStatus : int {
    CicloClean = 0,         // the cycle ran to its end and no record failed
    CicloRecordErrors = 1,  // the cycle ran to its end and some records failed
    CicloNotRun = 2,  // start-up failed, a setting or the login was missing, or an error ended the cycle
    // Another instance's cycle was running on the database: this one was skipped. (3 is --status's
    // UNKNOWN.)
    CicloOtherInstance = 4,
    // The cycle ran, but what the state folder keeps of it (status.json, the day's log file) could
    // not be written; a line on standard error says what.
    CicloStateNotWritten = 5,
};

// The console command: the tray program's start-up on folders, then one run of the timer
// handler's body, recorded in the state folder (daily log file, status.json). Log lines go to out,
// notices and errors to err (UTF-8). Once the database is attached, SIGTERM and SIGINT stop the
// cycle between two rows (status CicloNotRun). With `onJournal` (out is the service manager's journal
// stream) the log on out is a JournalLog.
int RunCicloCommand(const ProgramFolders& folders, std::ostream& out, std::ostream& err,
                    bool onJournal = false);

}  // namespace quorvel::app
