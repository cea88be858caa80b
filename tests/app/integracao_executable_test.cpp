#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/status_file.h"
#include "data/connection.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::app {
namespace {

// Outcome of one run: the exit code, or -1 when the process did not exit normally (for example
// when killed by a signal), plus the captured standard output and error.
struct ProcessRun {
    int status;
    std::string out;
    std::string err;
};

// The tray program with no window system in reach (the display variables removed).
template <typename Folder>
ProcessRun RunWithoutDisplay(const Folder& folder, const std::string& arguments) {
    // Single quotes keep spaces in the folder and file paths intact for the shell.
    // QUORVEL_INTEGRACAO_EXE is a string literal joined by concatenation. timeout 60 bounds a hung
    // run, and timeout's own status 124 would then show up as the status.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QUORVEL_DIR='" +
                                folder.Folder() + "' timeout 60 '" QUORVEL_INTEGRACAO_EXE "' " + arguments +
                                " >'" + folder.File("out.txt") + "' 2>'" + folder.File("err.txt") + "'";
    // std::system returns the shell's wait status, and WIFEXITED separates a normal exit from
    // death by a signal.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_support::ReadFile(folder.File("out.txt")),
            test_support::ReadFile(folder.File("err.txt"))};
}

TEST(IntegracaoExecutable, ShowWithoutADisplayIsAClearErrorWithStatusTwo) {
    test_support::TempDir folder;
    const ProcessRun run = RunWithoutDisplay(folder, "-show");
    // Status 2 keeps this usage error apart from the failed start-up, which the hidden-start tests
    // see as status 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr("-show needs a display"));
    // Decided before anything else: not even the working folders are made.
    EXPECT_FALSE(std::filesystem::exists(folder.File("downloads")));
}

TEST(IntegracaoExecutable, VersionPrintsAndExitsBeforeAnythingStarts) {
    test_support::TempDir folder;
    const ProcessRun run = RunWithoutDisplay(folder, "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "quorvel-integracao " QUORVEL_VERSION "\n");
    EXPECT_EQ(run.err, "");
    // The downloads folder is a trace of start-up work, so its absence shows the version path
    // returned first.
    EXPECT_FALSE(std::filesystem::exists(folder.File("downloads")));
}

TEST(IntegracaoExecutable, HiddenStartWithoutADisplayEndsOnAFailedStartUp) {
    test_support::TempDir folder;  // no database.ini
    // Empty arguments mean a hidden start, and with no database.ini the connection cannot be made.
    const ProcessRun run = RunWithoutDisplay(folder, "");
    EXPECT_EQ(run.status, 1);  // ended by itself, not by the timeout
    // StartsWith requires the connection notice to be the very first text on standard error.
    EXPECT_THAT(run.err, ::testing::StartsWith("N\xC3\xA3o foi possivel conectar com a base de dados"));
}

// A start that fails leaves its cause, the first notice, in the day's log file and status.json.
TEST(IntegracaoExecutable, AFailedStartIsRecordedWithItsCause) {
    // One row per way a start can fail, and each row runs in a fresh folder.
    struct Case {
        const char* name;
        const char* integracaoIni;  // nullptr: none
        const char* cause;
        bool namesTheFolder;  // the cause starts with the program folder
    };
    const Case cases[] = {
        {"no database.ini", nullptr, "N\xC3\xA3o foi possivel conectar com a base de dados", false},
        {"unknown key in integracao.ini", "DiasLog=3\n", "integracao.ini, line 1: unknown key \"DiasLog\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        if (c.integracaoIni != nullptr) folder.WriteFile("integracao.ini", c.integracaoIni);
        const ProcessRun run = RunWithoutDisplay(folder, "");
        EXPECT_EQ(run.status, 1);
        std::string log;
        std::error_code none;  // no folder: no log
        // The error_code overload turns a missing logs folder into an empty iteration instead of
        // an exception, so the HasSubstr check then fails on an empty log.
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("logs"), none))
            log += test_support::ReadFile(entry.path().string());
        EXPECT_THAT(log, ::testing::HasSubstr(c.cause));
        // When namesTheFolder is set, LastError must be the folder string followed directly by the
        // cause. Otherwise it must start with the cause itself.
        EXPECT_THAT(ReadStatusFile(folder.File("status.json")).LastError,
                    ::testing::StartsWith((c.namesTheFolder ? folder.Folder() : std::string()) + c.cause));
    }
}

// The warning about a database reserved to another edition asks the program to end: a hidden
// start then ends without a cycle, and the service hears nothing from it.
TEST(IntegracaoExecutable, HiddenStartOnADatabaseOfAnotherEditionSendsNothing) {
    standin::StandinOptions options;
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    standin::BalcoraStandin service(options);
    service.Start();
    const test_support::SampleProgramFolder folder(ERP_SAMPLE_EXE, 1, service.BaseUrl(), "caixa@loja.example",
                                                   "segredo");
    {
        // Reads database.ini line by line, dropping a trailing carriage return so CRLF files give
        // the same parameters as LF ones. It then marks the sample database as reserved to
        // RESTAURANTE before the program starts.
        std::vector<std::string> lines;
        std::ifstream ini(folder.File("database.ini"));
        for (std::string line; std::getline(ini, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        data::Connection connection;
        connection.SetParams(lines);
        connection.Execute("UPDATE PAR_GERAL SET PARG_SISTEMA_EXCLUSIVO = 'RESTAURANTE'");
        // Closed before the program runs against the same database.
        connection.Close();
    }

    const ProcessRun run = RunWithoutDisplay(folder, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err,
                ::testing::HasSubstr("Esta base de dados \xC3\xA9 exclusiva do sistema RESTAURANTE!"));
    // The cycle's start line never reaches standard output, so no cycle began.
    EXPECT_EQ(run.out.find("Inicio da integra"), std::string::npos) << run.out;
    EXPECT_TRUE(service.Requests().empty());
}

// Polls until the predicate holds or the time is up.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::seconds limit) {
    // steady_clock keeps the limit unaffected by wall-clock changes during the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The clock is checked only after the predicate fails, so a predicate that holds on the
        // first call returns true even with a zero limit. Polls every 50 ms.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(IntegracaoExecutable, HiddenStartWithoutADisplayCyclesUntilTerminated) {
    standin::StandinOptions options;
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    standin::BalcoraStandin service(options);
    service.Start();

    const test_support::SampleProgramFolder folder(ERP_SAMPLE_EXE, 1, service.BaseUrl(), "caixa@loja.example",
                                                   "segredo");

    const std::string out = folder.File("out.txt");
    // fork is used instead of RunWithoutDisplay so the test can watch the output while the program
    // runs and end it with a signal.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // In the child: the same environment the shell form builds, then standard output redirected to
    // out.txt. Standard error stays the test's own.
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        setenv("QUORVEL_DIR", folder.Folder().c_str(), 1);
        // _exit with 126 or 127 marks a failed redirect or exec without running the test process's
        // exit handlers in the child.
        if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(126);
        execl(QUORVEL_INTEGRACAO_EXE, QUORVEL_INTEGRACAO_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }

    // Waits up to 60 s for the line a completed cycle writes. The program keeps running after it
    // appears.
    const bool cycled = WaitFor(
        [&] { return test_support::ReadFile(out).find("Sicronizado 17 entidades!") != std::string::npos; },
        std::chrono::seconds(60));
    // SIGTERM is sent even when that line never appeared, so the child is always asked to stop.
    kill(child, SIGTERM);
    int raw = 0;
    // WNOHANG lets WaitFor poll. waitpid returns the child's pid once it has exited, filling raw.
    const bool ended =
        WaitFor([&] { return waitpid(child, &raw, WNOHANG) == child; }, std::chrono::seconds(20));
    // A child still alive after 20 s is killed and reaped with a blocking wait, so no process
    // outlives the test.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &raw, 0);
    }
    EXPECT_TRUE(cycled) << test_support::ReadFile(out);
    EXPECT_TRUE(ended) << "still running after SIGTERM";
    // Stopping on SIGTERM must look like a normal exit with status 0, not death by the signal.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "raw status " << raw;
    EXPECT_EQ(service.LoginCount(), 1);
}

}  // namespace
}  // namespace quorvel::app
