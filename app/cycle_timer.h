#pragma once

#include <cstdint>

class QTimer;
class QObject;

namespace quorvel::app {

// The cycle clock: the pause after a cycle, precise, one shot per arming, off until first armed.
QTimer* NewCycleTimer(std::int64_t pauseSeconds, QObject* parent);

}  // namespace quorvel::app
