#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

struct ProcessRun {
    int status;
    std::string out;
    std::string err;
};

// The tray program with no window system in reach (the display variables removed).
ProcessRun RunWithoutDisplay(const test_support::TempDir& folder, const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QUORVEL_DIR='" +
                                folder.Folder() + "' timeout 60 '" QUORVEL_INTEGRACAO_EXE "' " + arguments + " >'" +
                                folder.File("out.txt") + "' 2>'" + folder.File("err.txt") + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_support::ReadFile(folder.File("out.txt")),
            test_support::ReadFile(folder.File("err.txt"))};
}

TEST(IntegracaoExecutable, ShowWithoutADisplayIsAClearErrorWithStatusTwo) {
    test_support::TempDir folder;
    const ProcessRun run = RunWithoutDisplay(folder, "-show");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr("-show needs a display"));
    // Decided before anything else: not even the working folders are made.
    EXPECT_FALSE(std::filesystem::exists(folder.File("downloads")));
}

TEST(IntegracaoExecutable, HiddenStartWithoutADisplayEndsOnAFailedStartUp) {
    test_support::TempDir folder;  // no database.ini
    const ProcessRun run = RunWithoutDisplay(folder, "");
    EXPECT_EQ(run.status, 1);  // ended by itself, not by the timeout
    EXPECT_THAT(run.err, ::testing::StartsWith("N\xC3\xA3o foi possivel conectar com a base de dados"));
}

}  // namespace
}  // namespace quorvel::app
