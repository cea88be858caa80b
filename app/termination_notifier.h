#pragma once

#include <QObject>

#include <memory>

#include "app/stop_flag.h"
#include "app/termination_signals.h"

class QSocketNotifier;

namespace quorvel::app {

// SIGTERM and SIGINT for a program with an event loop: the signal requests the stop of the
// running cycle at once (see TerminationSignals) and Signalled() follows on the event loop's
// thread, where the program ends once no cycle runs. Create it once the database is attached.
class TerminationNotifier : public QObject {
    Q_OBJECT

public:
    explicit TerminationNotifier(StopFlag& stop);
    ~TerminationNotifier() override;
    TerminationNotifier(const TerminationNotifier&) = delete;
    TerminationNotifier& operator=(const TerminationNotifier&) = delete;

signals:
    void Signalled();

private:
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<TerminationSignals> signals_;
};

}  // namespace quorvel::app
