/*
 * Bridges SIGTERM and SIGINT to the Qt event loop. TerminationSignals' handler sets the stop flag
 * and writes to this pipe. The notifier on the read end drains the pipe and emits Signalled.
 */
#include "app/termination_notifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include "common/exception.h"

namespace quorvel::app {

TerminationNotifier::TerminationNotifier(StopFlag& stop) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw common::Exception(std::string("Cannot create the signal pipe: ") + std::strerror(errno));
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (read(pipe_[0], drained, sizeof drained) > 0) {
        }
        emit Signalled();
    });
    signals_ = std::make_unique<TerminationSignals>(stop, pipe_[1]);
}

TerminationNotifier::~TerminationNotifier() {
    // The handlers are restored before the pipe closes, so no new signal writes to a closed
    // descriptor.
    signals_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
}

}  // namespace quorvel::app
