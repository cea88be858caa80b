#pragma once

#include <span>
#include <string>

#include "tools/balcora-standin/standin_options.h"

namespace quorvel::standin {

struct CommandLine {
    StandinOptions Options;
    // Print each resource's counts of created and updated records when stopped.
    bool DumpSummary = false;
    bool ShowHelp = false;
};

extern const char* const Usage;

// The arguments after the program name. Throws std::invalid_argument naming the argument at fault.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

}  // namespace quorvel::standin
