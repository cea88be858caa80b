#include "app/cycle_timer.h"

#include <QTimer>

namespace quorvel::app {

QTimer* NewCycleTimer(std::int64_t pauseSeconds, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setInterval(static_cast<int>(pauseSeconds * 1000));
    timer->setTimerType(Qt::PreciseTimer);
    // The handler re-arms it when it ends, so cycles never overlap and the whole pause separates them.
    timer->setSingleShot(true);
    return timer;
}

}  // namespace quorvel::app
