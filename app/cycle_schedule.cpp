/*
 * Couples the one-shot cycle timer with a CycleRunner. A timeout starts the body guarded; Start
 * stops the timer and hands the body to the runner; the runner's Finished re-arms the timer unless
 * ending_ is set. RequestEnd either emits EndRequested at once or leaves it to that Finished
 * handler.
 */
#include "app/cycle_schedule.h"

#include <QTimer>

#include "app/cycle_timer.h"
#include "app/handler_guard.h"

namespace quorvel::app {

CycleSchedule::CycleSchedule(ErrorDisplay& errorDisplay, StopFlag& stop, std::int64_t pauseSeconds,
                             std::function<void()> body, QObject* parent)
    : QObject(parent),
      stop_(stop),
      body_(std::move(body)),
      timer_(NewCycleTimer(pauseSeconds, this)),
      runner_(std::make_unique<CycleRunner>(errorDisplay, stop)) {
    connect(timer_, &QTimer::timeout, this,
            [this, &errorDisplay] { RunGuarded(errorDisplay, [this] { Start(); }); });
    connect(runner_.get(), &CycleRunner::Finished, this, [this] {
        // CycleEnded is emitted before EndRequested, so a cycle's last bookkeeping runs before the
        // program ends.
        if (!ending_) timer_->start();
        emit CycleEnded();
        if (ending_) emit EndRequested();
    });
}

// runner_ is destroyed here, and its destructor asks a running body to stop and waits for it.
CycleSchedule::~CycleSchedule() = default;

void CycleSchedule::Start() {
    if (ending_ || runner_->Running()) return;
    timer_->stop();
    runner_->Start(body_);
    emit CycleStarted();
}

void CycleSchedule::RequestEnd() {
    ending_ = true;
    timer_->stop();
    if (!runner_->Running()) {
        emit EndRequested();
        return;
    }
    stop_.Request();
}

}  // namespace quorvel::app
