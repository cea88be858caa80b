#include "app/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/exception.h"

namespace quorvel::app {

namespace {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string ProgramFolderFrom(const char* overrideDir, const std::string& executablePath) {
    if (overrideDir != nullptr && *overrideDir != '\0') return WithTrailingSlash(overrideDir);
    const auto slash = executablePath.rfind('/');
    if (slash == std::string::npos) {
        throw common::Exception("Cannot tell the program folder from '" + executablePath +
                                "'; set QUORVEL_DIR to the folder of database.ini");
    }
    return executablePath.substr(0, slash + 1);
}

std::string ProgramFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return ProgramFolderFrom(std::getenv("QUORVEL_DIR"), error ? std::string() : executable.string());
}

}  // namespace quorvel::app
