#pragma once

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::soak {

// Lets the stand-in service misbehave at seeded moments, one fault after another: 5xx answers,
// 429 and 503, tokens that expire after a few requests, slow answers, answers that trickle,
// redirects to where the interface moved, and whole periods down (the service stopped, so
// connections are refused). Each fault lasts a few seconds, then the service recovers.
class FaultSchedule {
public:
    FaultSchedule(standin::BalcoraStandin& service, std::vector<std::string> resources, unsigned seed);

    // Plays faults until stop is set; the service is left running without any fault.
    void Run(const std::atomic<bool>& stop);

    // How many of each kind were played.
    const std::map<std::string, int>& Played() const { return played_; }

private:
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const std::string& AnyResource() { return resources_[Draw(0, static_cast<int>(resources_.size()) - 1)]; }
    const char* AnyWrite() { return Draw(0, 1) == 0 ? "POST" : "PUT"; }

    standin::BalcoraStandin& service_;
    std::vector<std::string> resources_;
    std::mt19937 random_;
    std::map<std::string, int> played_;
};

}  // namespace quorvel::soak
