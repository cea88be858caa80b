// erp-terminals: plays the cash terminals and the back office of a restaurant against an ERP
// database made by erp-sample, through a Firebird server, until SIGINT or SIGTERM (or --seconds).
// Reproducible: the same --seed plays the same statements on every terminal.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <ctime>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/erp-terminals/terminal.h"

namespace {

using namespace quorvel::terminals;

const char* const Usage =
    "usage: erp-terminals --database HOST/PORT:PATH --products N [--seed S] [--terminals T]\n"
    "                     [--order-seconds S] [--hold-seconds S] [--seconds S]\n"
    "                     [--db-user USER] [--db-password PASSWORD]\n"
    "\n"
    "Plays T cash terminals (default 4), each on an attachment of its own, and one back-office\n"
    "attachment whose writing transaction stays open S seconds at a time (--hold-seconds, default\n"
    "120). N is the sample's --size: the products 1..N exist. Orders stay open up to --order-seconds\n"
    "(default 20). Ends after --seconds, or on SIGINT or SIGTERM, letting the open transactions end,\n"
    "and prints what was played on one line.\n";

// The whole text must parse as a decimal int that is at least minimum. Empty text, trailing
// characters, overflow and smaller values all throw. For example, Number("--terminals", "4x", 1)
// throws because parsing stops at 'x'.
int Number(const std::string& name, const std::string& text, int minimum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum)
        throw std::invalid_argument(name + " needs a whole number from " + std::to_string(minimum) +
                                    ", not \"" + text + "\"");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    // These defaults stay unless --db-user or --db-password is given. The database has no default
    // and is checked below.
    Connect connect{"", "SYSDBA", "masterkey"};
    Plan plan;
    unsigned seed = 1;
    int terminals = 4, holdSeconds = 120, seconds = 0;
    try {
        std::map<std::string, std::string> values;
        // Every argument except --help and -h takes the next argument as its value. Values go into
        // a map, so a repeated name keeps its last value.
        for (int i = 1; i < argc; ++i) {
            const std::string name = argv[i];
            if (name == "--help" || name == "-h") {
                std::cout << Usage;
                return 0;
            }
            // A name in last position has no value to take, so it is rejected here even if the
            // name itself is valid.
            if (i + 1 == argc) throw std::invalid_argument("unknown argument or missing value: " + name);
            values[name] = argv[++i];
        }
        // The names are handled in the map's sorted order, not command-line order. The result is
        // the same because each name sets only its own setting.
        for (const auto& [name, value] : values) {
            if (name == "--database")
                connect.Database = value;
            else if (name == "--products")
                plan.Products = Number(name, value, 10);
            else if (name == "--seed")
                seed = static_cast<unsigned>(Number(name, value, 0));
            else if (name == "--terminals")
                terminals = Number(name, value, 1);
            else if (name == "--order-seconds")
                plan.OrderSeconds = Number(name, value, 1);
            else if (name == "--hold-seconds")
                holdSeconds = Number(name, value, 1);
            else if (name == "--seconds")
                seconds = Number(name, value, 1);
            else if (name == "--db-user")
                connect.User = value;
            else if (name == "--db-password")
                connect.Password = value;
            else
                throw std::invalid_argument("unknown argument \"" + name + "\"");
        }
        if (connect.Database.empty()) throw std::invalid_argument("--database is required");
        // Zero can only mean the option was absent, because Number rejects any --products value
        // below 10.
        if (plan.Products == 0) throw std::invalid_argument("--products is required");
    } catch (const std::invalid_argument& error) {
        std::cerr << "erp-terminals: " << error.what() << "\n" << Usage;
        // Usage errors exit with status 2 after printing the usage text to stderr.
        return 2;
    }

    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::atomic<bool> stop{false};
    Tally tally;
    std::vector<std::thread> players;
    // Terminals are numbered from 1, and each gets the seed seed * 1000 + t. For example, seed 1
    // gives terminals 1001, 1002 and so on, and the same --seed repeats them.
    for (int t = 1; t <= terminals; ++t)
        players.emplace_back(PlayTerminal, std::cref(connect), std::cref(plan), t,
                             seed * 1000u + static_cast<unsigned>(t), std::cref(stop), std::ref(tally));
    // The back office runs as the last thread and shares the same Connect, Plan, stop flag and
    // Tally.
    players.emplace_back(PlayBackOffice, std::cref(connect), std::cref(plan), holdSeconds, std::cref(stop),
                         std::ref(tally));
    if (seconds > 0) {
        const timespec limit{seconds, 0};
        // The wait returns when SIGINT or SIGTERM arrives or when the time limit passes. Either
        // way the run then stops.
        sigtimedwait(&stopSignals, nullptr, &limit);
    } else {
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    // Players poll stop between steps and during pauses. Each join waits for a thread to finish
    // its current round.
    stop = true;
    for (std::thread& player : players) player.join();
    // The counters are read only after every thread has joined, so the printed line holds the
    // final totals.
    std::cout << "committed=" << tally.Committed << " commit_retaining=" << tally.CommitsRetaining
              << " rolled_back=" << tally.RolledBack << " lock_conflicts=" << tally.LockConflicts
              << " failures=" << tally.Failures << " reattachments=" << tally.Reattachments << std::endl;
    return 0;
}
