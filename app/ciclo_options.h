#pragma once

#include <string>

#include "common/exception.h"

namespace quorvel::app {

// What one run of quorvel-ciclo is asked to do, from its command line.
struct CicloOptions {
    enum class Action {
        RunCycle,  // no action option: one cycle
        Help,
        Version,
        Status,       // report the last cycle's status.json for monitoring
        DryRun,       // what the next cycle would send, without sending or writing anything
        Explain,      // what the next cycle would do with one record, and why
        Verify,       // whether this installation is ready, changing nothing
        Acknowledge,  // acknowledge the possible duplicates status.json names
    };
    Action Todo = Action::RunCycle;
    // --explain's table and key, as given.
    std::string Table;
    std::string Key;
    // --como-root: run a cycle as root on an installed system all the same.
    bool ComoRoot = false;
};

// A command line that cannot be understood; the message says why (without the program's name).
class UsageError : public common::Exception {
public:
    using common::Exception::Exception;
};

// Reads argv[1..argc-1]. At most one action option may be given. Raises UsageError for an unknown
// option, a missing option argument, a stray argument or two actions at once.
CicloOptions ParseCicloOptions(int argc, const char* const* argv);

// The --help text: usage line, every option, the exit statuses.
std::string CicloUsage();

}  // namespace quorvel::app
