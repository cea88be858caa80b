#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "app/cycle_runner.h"
#include "app/error_display.h"
#include "app/stop_flag.h"

class QTimer;

namespace quorvel::app {

// The tray program's clock of cycles, with or without a window: the timer of the pause, the
// worker that runs the timer's body one at a time, and the end of the program, which waits for
// a running cycle to stop after its current row. The timer is re-armed when a cycle ends, so
// cycles never overlap and the pause counts from the end of the previous one.
class CycleSchedule : public QObject {
    Q_OBJECT

public:
    // `body` is the timer's body (checks, login, cycle); it runs guarded on the worker. `stop`
    // is the running cycle's stop request, made by RequestEnd. `pauseSeconds` separates the end
    // of a cycle from the start of the next.
    CycleSchedule(ErrorDisplay& errorDisplay, StopFlag& stop, std::int64_t pauseSeconds,
                  std::function<void()> body, QObject* parent = nullptr);
    // A running body is asked to stop and waited for.
    ~CycleSchedule() override;

    QTimer* Timer() const { return timer_; }
    // Starts the body unless one runs or the program is ending: a click during a cycle starts
    // nothing more.
    void Start();
    // The program is to end: no cycle starts any more, a running one is asked to stop after its
    // current row, and EndRequested follows once none runs.
    void RequestEnd();
    bool Running() const { return runner_->Running(); }
    bool Ending() const { return ending_; }

signals:
    void CycleStarted();
    // The body ended (in whatever way); the timer is armed again unless the program is ending.
    void CycleEnded();
    void EndRequested();

private:
    StopFlag& stop_;
    const std::function<void()> body_;
    bool ending_ = false;
    QTimer* timer_;
    std::unique_ptr<CycleRunner> runner_;
};

}  // namespace quorvel::app
