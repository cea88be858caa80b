/*
 * Recognises the two first-argument switches by exact byte comparison, and builds the version line
 * from a program name and common::ProgramVersion.
 */
#include "app/command_line.h"

#include <cstring>

#include "common/version.h"

namespace quorvel::app {

bool IsShowSwitch(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "-show") == 0;
}

bool IsVersionSwitch(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--version") == 0;
}

std::string VersionLine(const std::string& program) {
    return program + " " + common::ProgramVersion;
}

}  // namespace quorvel::app
