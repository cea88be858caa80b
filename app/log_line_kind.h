#pragma once

#include <string_view>

namespace quorvel::app {

// What a line of the log ("dd/mm/yyyy hh:nn:ss - <message>", Windows-1252) tells, for readers that
// sort lines: the service manager's journal and the status file.
enum class LogLineKind {
    Progress,     // one per record sent ("<time> - Sicronizar: ... registro n/N")
    Information,  // everything else
    Warning,      // the cycle goes on, but someone should look
    Error,        // a record or the cycle failed
};
LogLineKind KindOfLogLine(std::string_view line);

// A warning that stays true until a technician mends the database or its rights (missing indexes,
// stale statistics, other connections not visible); said once per program run, so whoever keeps
// the cycles' records keeps it for every later cycle of the run.
bool IsStandingWarning(std::string_view line);

// The message of a log line, without its time stamp (the whole line when it has none).
std::string_view LogMessage(std::string_view line);

}  // namespace quorvel::app
