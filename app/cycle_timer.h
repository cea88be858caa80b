#pragma once

class QTimer;
class QObject;

namespace quorvel::app {

// The cycle clock: ten minutes, precise, one shot per arming, off until first armed.
QTimer* NewCycleTimer(QObject* parent);

}  // namespace quorvel::app
