/*
 * Turns SIGTERM and SIGINT into QCoreApplication::quit on the event loop's thread through a
 * self-pipe. The handler writes one byte, and a socket notifier on the read end drains it and
 * quits. The constructor saves the previous handlers and the destructor puts them back before
 * closing the pipe.
 */
#include "app/quit_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include "common/exception.h"

namespace quorvel::app {

namespace {
// The handler may only touch async-signal-safe things: it writes one byte to this pipe end.
volatile sig_atomic_t signalPipe = -1;
}  // namespace

QuitOnSignal::QuitOnSignal() {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw common::Exception(std::string("Cannot create the signal pipe: ") + std::strerror(errno));
    signalPipe = pipe_[1];

    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        // The read end is non-blocking, so the loop empties the bytes of repeated signals and
        // stops once the pipe is empty.
        while (read(pipe_[0], drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });

    struct sigaction action {};
    action.sa_handler = &QuitOnSignal::Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
}

QuitOnSignal::~QuitOnSignal() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    signalPipe = -1;
    close(pipe_[0]);
    close(pipe_[1]);
}

void QuitOnSignal::Handle(int) {
    // errno is saved and restored because write may change it under the interrupted code.
    const int savedErrno = errno;
    const int target = signalPipe;
    if (target >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = write(target, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace quorvel::app
