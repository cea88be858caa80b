#pragma once

#include <QObject>

#include <signal.h>

class QSocketNotifier;

namespace quorvel::app {

// Ends the event loop on SIGTERM or SIGINT, so the data modules are destroyed in order and the
// database is detached. Needed because the database client installs handlers of its own for
// these signals that stop its engine but leave the process running. Create it once the database
// is attached (its handlers replace the client's); the previous handlers come back when it ends.
// One instance per process.
class QuitOnSignal : public QObject {
    Q_OBJECT

public:
    QuitOnSignal();
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    static void Handle(int signalNumber);

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

}  // namespace quorvel::app
