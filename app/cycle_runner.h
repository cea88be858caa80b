#pragma once

#include <QObject>

#include <functional>

#include "app/error_display.h"
#include "app/stop_flag.h"

class QThread;

namespace quorvel::app {

// Runs the cycle timer's body on a worker thread, so the window, the tray menu and the event
// loop stay live during a cycle. One body at a time. The body runs guarded like an event
// handler (the silent abort ends it quietly, other errors go to the error display, which is
// then called from the worker). Lives on the UI thread; Finished() is emitted there.
class CycleRunner : public QObject {
    Q_OBJECT

public:
    CycleRunner(ErrorDisplay& errorDisplay, StopFlag& stop, QObject* parent = nullptr);
    // A body still running is asked to stop, and waited for: the data modules it uses end
    // after this.
    ~CycleRunner() override;

    // Starts body unless one is running; false when one is.
    bool Start(std::function<void()> body);
    bool Running() const { return worker_ != nullptr; }

signals:
    void Finished();

private:
    ErrorDisplay& errorDisplay_;
    StopFlag& stop_;
    QThread* worker_ = nullptr;
};

}  // namespace quorvel::app
