#pragma once

#include <atomic>
#include <string>

namespace quorvel::terminals {

struct Connect {
    std::string Database;  // host/port:path
    std::string User;
    std::string Password;
};

// What the terminals did, counted as it happens.
struct Tally {
    std::atomic<long> Committed{0};         // transactions that ended in a commit
    std::atomic<long> CommitsRetaining{0};  // commit retaining inside an order's transaction
    std::atomic<long> RolledBack{0};        // transactions the terminal undid on purpose
    std::atomic<long> LockConflicts{0};     // statements that waited on a held record in vain
    std::atomic<long> Failures{0};          // other failures (a lost attachment, ...), rolled back
    std::atomic<long> Reattachments{0};
};

struct Plan {
    int Products = 0;  // the sample's products are 1..Products; persons 1..Products too
    // How long an order stays open while its items are added, at most.
    int OrderSeconds = 20;
};

// Plays one cash terminal until stop is set: orders (opened, items added one by one in the same
// transaction, invoiced and closed with payments), price and description changes on a few popular
// products (so that terminals wait on each other), and new persons. Every number comes from
// seed, so a run plays the same statements in the same order on every terminal. Keys of new rows
// come from a range of the terminal's own.
void PlayTerminal(const Connect& connect, const Plan& plan, int terminal, unsigned seed,
                  const std::atomic<bool>& stop, Tally& tally);

// The back office: one writing transaction that stays open for holdSeconds (a description change
// on a product no terminal touches), committed at its end, then again until stop.
void PlayBackOffice(const Connect& connect, const Plan& plan, int holdSeconds, const std::atomic<bool>& stop,
                    Tally& tally);

}  // namespace quorvel::terminals
