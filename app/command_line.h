#pragma once

#include <string>

namespace quorvel::app {

// True when the first argument is exactly "-show" (byte for byte); later arguments never count.
bool IsShowSwitch(int argc, const char* const* argv);

// True when the first argument is exactly "--version"; the tray program then prints VersionLine
// and exits before anything else starts.
bool IsVersionSwitch(int argc, const char* const* argv);

// "<program> <project version>", the conventional first line of --version.
std::string VersionLine(const std::string& program);

}  // namespace quorvel::app
