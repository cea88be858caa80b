#include <pthread.h>
#include <signal.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/balcora-standin/balcora_standin.h"
#include "tools/balcora-standin/command_line.h"
#include "tools/balcora-standin/summary.h"

using namespace quorvel::standin;

int main(int argc, char** argv) {
    CommandLine commandLine;
    try {
        commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        // Usage follows the message so the caller sees the accepted options.
        std::cerr << "balcora-standin: " << error.what() << "\n" << Usage;
        return 2;
    }
    if (commandLine.ShowHelp) {
        std::cout << Usage;
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and only sigwait below
    // takes the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        BalcoraStandin standin(commandLine.Options);
        standin.Start();
        // std::endl flushes, so a process reading the output gets the URL while the service is
        // still running.
        std::cout << "listening on " << standin.BaseUrl() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        standin.Stop();
        // The summary is built only after Stop has returned.
        if (commandLine.DumpSummary) std::cout << Summary(standin) << std::flush;
    } catch (const std::exception& error) {
        std::cerr << "balcora-standin: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
