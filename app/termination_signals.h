#pragma once

#include <signal.h>

#include "app/stop_flag.h"

namespace quorvel::app {

// Takes SIGTERM and SIGINT over while it lives: a signal requests the stop of the running
// cycle (it ends after the current row's exchange and mapping write) and, when a wake
// descriptor is given, writes one byte to it so that an event loop learns of it.
// The database client puts in handlers of its own at the first attachment; they stop its
// engine under a running cycle, so that the mapping write after an answered creation fails and
// the record is created again by the next cycle. Create this after the attachment; the previous
// handlers come back when it ends. One instance per process.
class TerminationSignals {
public:
    explicit TerminationSignals(StopFlag& stop, int wakeDescriptor = -1);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

}  // namespace quorvel::app
