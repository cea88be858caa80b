#include "app/cycle_timer.h"

#include <QTimer>

namespace quorvel::app {

namespace {
constexpr int CycleIntervalMs = 600000;
}

QTimer* NewCycleTimer(QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setInterval(CycleIntervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    // The handler re-arms it when it ends, so cycles never overlap and ten minutes separate them.
    timer->setSingleShot(true);
    return timer;
}

}  // namespace quorvel::app
