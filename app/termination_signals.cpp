/*
 * Installs one handler for SIGTERM and SIGINT that requests the stop and writes a wake byte. The
 * handler reads both targets from file-scope variables; the constructor sets them and the
 * destructor clears them after restoring the previous handlers.
 */
#include "app/termination_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quorvel::app {

namespace {

// What the handler may touch: only async-signal-safe, lock-free things.
std::atomic<StopFlag*> signalledStop{nullptr};
volatile sig_atomic_t wakeTarget = -1;

// Checked at compile time because an atomic that needed a lock is not usable inside a signal
// handler.
static_assert(std::atomic<StopFlag*>::is_always_lock_free);

void Handle(int) {
    const int savedErrno = errno;
    if (StopFlag* stop = signalledStop.load()) stop->Request();
    const int target = wakeTarget;
    if (target >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = write(target, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(StopFlag& stop, int wakeDescriptor) {
    signalledStop = &stop;
    wakeTarget = wakeDescriptor;
    struct sigaction action {};
    action.sa_handler = &Handle;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
}

TerminationSignals::~TerminationSignals() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    wakeTarget = -1;
    signalledStop = nullptr;
}

}  // namespace quorvel::app
