#pragma once

#include <QTimer>

namespace quorvel::app {

// Starts the timer again when the scope ends, however it ends: the next cycle is counted from
// the end of this one, whatever happened in it.
class TimerRestart {
public:
    explicit TimerRestart(QTimer& timer) : timer_(timer) {}
    ~TimerRestart() { timer_.start(); }
    TimerRestart(const TimerRestart&) = delete;
    TimerRestart& operator=(const TimerRestart&) = delete;

private:
    QTimer& timer_;
};

}  // namespace quorvel::app
