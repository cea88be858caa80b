#pragma once

#include <atomic>

#include "integration/cycle_stop.h"

namespace quorvel::app {

// A stop request for the running cycle that any thread, and a signal handler, may make.
// Once made it stays: the program ends after the cycle it stops.
class StopFlag : public integration::CycleStop {
public:
    bool Requested() const override { return requested_.load(); }
    void Request() { requested_.store(true); }

private:
    // Lock-free, so that a signal handler may set it.
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> requested_{false};
};

}  // namespace quorvel::app
