/*
 * Decides where the configuration and state folders are. A set QUORVEL_DIR wins, then an
 * executable in this build's installed bin folder, otherwise the executable's own folder.
 * FindProgramFolders gathers these inputs and ProgramFoldersFrom does the deciding.
 */
#include "app/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/exception.h"

namespace quorvel::app {

namespace {

std::string WithTrailingSlash(std::string folder) {
    // Adds the slash only when it is missing, so "/opt/q" and "/opt/q/" compare equal; an empty
    // folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

ProgramFolders ProgramFoldersFrom(const char* overrideDir, const std::string& executablePath,
                                  const InstalledLayout& installed) {
    if (overrideDir != nullptr && *overrideDir != '\0')
        return ProgramFolders::Portable(WithTrailingSlash(overrideDir));
    const auto slash = executablePath.rfind('/');
    if (slash == std::string::npos) {
        throw common::Exception("Cannot tell the program folder from '" + executablePath +
                                "'; set QUORVEL_DIR to the folder of database.ini");
    }
    // The slash is kept: "/usr/bin/quorvel" gives "/usr/bin/".
    const std::string folder = executablePath.substr(0, slash + 1);
    if (folder == WithTrailingSlash(installed.BinFolder))
        return {WithTrailingSlash(installed.Config), WithTrailingSlash(installed.State), true};
    return ProgramFolders::Portable(folder);
}

const InstalledLayout& BuildInstalledLayout() {
    static const InstalledLayout layout{QUORVEL_INSTALLED_BIN_DIR, QUORVEL_INSTALLED_CONFIG_DIR,
                                        QUORVEL_INSTALLED_STATE_DIR};
    return layout;
}

ProgramFolders FindProgramFolders() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed readlink becomes an empty path, which has no slash and so raises unless QUORVEL_DIR
    // is set.
    return ProgramFoldersFrom(std::getenv("QUORVEL_DIR"), error ? std::string() : executable.string(),
                              BuildInstalledLayout());
}

}  // namespace quorvel::app
