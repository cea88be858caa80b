#pragma once

#include <string>

namespace quorvel::app {

// The folder holding "database.ini" and the other files of the program, with a trailing '/'.
// overrideDir (the QUORVEL_DIR variable) wins when set and not empty; otherwise the folder of
// executablePath. Raises common::Exception when neither gives a folder.
std::string ProgramFolderFrom(const char* overrideDir, const std::string& executablePath);

// ProgramFolderFrom with QUORVEL_DIR and the running executable (/proc/self/exe).
std::string ProgramFolder();

}  // namespace quorvel::app
