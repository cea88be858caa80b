#pragma once

#include <string>

namespace quorvel::app {

// Where the program's files live, each folder with a trailing '/'.
struct ProgramFolders {
    std::string Config;      // database.ini, integracao.ini and the marker files
    std::string State;       // the working folders, the daily logs, status.json, the portable database
    bool Installed = false;  // the installed layout: folders shared with the service's user

    // One folder for everything: a portable folder, or the one QUORVEL_DIR names.
    static ProgramFolders Portable(const std::string& folder) { return {folder, folder}; }
};

// Where an installed program lives: its bin folder, and the folders it then uses.
struct InstalledLayout {
    std::string BinFolder;
    std::string Config;
    std::string State;
};

// The folder layout, decided in this order:
// 1. overrideDir (the QUORVEL_DIR variable), when set and not empty: everything there;
// 2. an executable in installed.BinFolder: the installed layout, installed.Config and .State;
// 3. otherwise the portable layout: everything in the executable's folder.
// Raises common::Exception when neither the override nor the executable gives a folder.
ProgramFolders ProgramFoldersFrom(const char* overrideDir, const std::string& executablePath,
                                  const InstalledLayout& installed);

// The layout this build installs (its bin, configuration and state folders).
const InstalledLayout& BuildInstalledLayout();

// ProgramFoldersFrom with QUORVEL_DIR, the running executable (/proc/self/exe) and this build's
// installed layout.
ProgramFolders FindProgramFolders();

}  // namespace quorvel::app
