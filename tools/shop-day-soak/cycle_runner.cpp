/*
 * Runs the cycle program as a child process with QUORVEL_DIR set to the folder and its request
 * limit written to integracao.ini, then polls for its end and kills it after five minutes.
 * RunInterrupted draws from the seeded generator how each cycle ends (15% SIGTERM, 15% SIGKILL,
 * 70% its own end) and a delay of 0 to 2500 ms before the signal. RunToEnd just spawns and waits.
 * Both draws happen before the spawn, so the sequence of endings depends only on the seed and the
 * number of calls, not on timing.
 */
#include "tools/shop-day-soak/cycle_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvel::soak {

namespace {

// A cycle that has not ended after this long is taken for hung: it is killed and the soak fails.
constexpr std::chrono::minutes HungCycle{5};

}  // namespace

CycleRunner::CycleRunner(std::string ciclo, std::string folder, unsigned seed)
    : ciclo_(std::move(ciclo)), folder_(std::move(folder)), random_(seed) {}

int CycleRunner::Spawn(int requisicoesSimultaneas) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child starts, and each call overwrites the limit left by the previous cycle.
    std::ofstream(folder_ + "integracao.ini")
        << "RequisicoesSimultaneas=" << requisicoesSimultaneas << "\r\n";
    // The header is flushed before the child opens the same file in append mode, so it always
    // comes before that cycle's output.
    std::ofstream(folder_ + "ciclos.txt", std::ios::app)
        << "=== quorvel-ciclo, RequisicoesSimultaneas=" << requisicoesSimultaneas << "\n";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (folder_ + "ciclos.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The child's stderr becomes a copy of its stdout, so both streams land in ciclos.txt in the
    // order they are written.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> environment;
    // An inherited QUORVEL_DIR is dropped so that the one added below is the only one the child
    // sees.
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("QUORVEL_DIR=", 0) != 0) environment.emplace_back(*variable);
    environment.push_back("QUORVEL_DIR=" + folder_);
    std::vector<char*> envp;
    // envp points into the strings of environment, which must stay unchanged until posix_spawn has
    // returned.
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The program path is copied because argv needs non-const char pointers.
    std::vector<char> program(ciclo_.begin(), ciclo_.end());
    program.push_back('\0');
    char* argv[] = {program.data(), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.data(), &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) throw std::runtime_error("cannot start " + ciclo_);
    return child;
}

CycleRunner::Outcome CycleRunner::Wait(int child, Ending how) {
    int raw = 0;
    const auto limit = std::chrono::steady_clock::now() + HungCycle;
    // With WNOHANG, waitpid returns 0 while the child runs, so this loop polls every 20 ms until
    // the child is reaped.
    while (waitpid(child, &raw, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(child, SIGKILL);
            // The killed child is reaped here so that no zombie is left behind before the throw.
            waitpid(child, &raw, 0);
            throw std::runtime_error("quorvel-ciclo did not end within five minutes");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // How records the ending that was chosen, not how the process really ended. A child killed by
    // a signal gets -1.
    return {how, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

CycleRunner::Outcome CycleRunner::RunInterrupted(int requisicoesSimultaneas) {
    // Draws 0 to 14 give SIGTERM, 15 to 29 give SIGKILL and the rest the cycle's own end. For
    // example, a draw of 22 means SIGKILL.
    const int draw = std::uniform_int_distribution<int>(0, 99)(random_);
    const Ending how = draw < 15 ? Ending::Sigterm : draw < 30 ? Ending::Sigkill : Ending::Own;
    // The moment falls anywhere from the start-up to well into the passes.
    const std::chrono::milliseconds after(std::uniform_int_distribution<int>(0, 2500)(random_));
    const int child = Spawn(requisicoesSimultaneas);
    // The delay was drawn anyway, which keeps later draws the same whatever ending came up.
    if (how == Ending::Own) return Wait(child, how);
    const auto moment = std::chrono::steady_clock::now() + after;
    int raw = 0;
    // A cycle that ends before the moment counts as its own end, so a signal is reported only when
    // one was really sent.
    while (std::chrono::steady_clock::now() < moment) {
        if (waitpid(child, &raw, WNOHANG) == child)
            return {Ending::Own, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, how == Ending::Sigterm ? SIGTERM : SIGKILL);
    return Wait(child, how);
}

CycleRunner::Outcome CycleRunner::RunToEnd(int requisicoesSimultaneas) {
    return Wait(Spawn(requisicoesSimultaneas), Ending::Own);
}

}  // namespace quorvel::soak
