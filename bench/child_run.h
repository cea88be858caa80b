#pragma once

#include <string>

namespace quorvel::bench {

// What the operating system accounted for one finished run of a program.
struct ChildRun {
    int exitStatus = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system
    long peakRssKb = 0;
};

// Runs `program` with QUORVEL_DIR=folder, its standard output and error appended to logFile,
// and waits for it.
ChildRun RunProgram(const std::string& program, const std::string& folder, const std::string& logFile);

}  // namespace quorvel::bench
