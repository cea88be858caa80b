/*
 * Runs one body at a time on a QThread and tears it down on the UI thread. The thread's finished
 * signal reaches this object's thread, where the thread is waited for, deleted and cleared before
 * Finished is emitted. The destructor instead asks the shared StopFlag to stop the body and blocks
 * until it returns.
 */
#include "app/cycle_runner.h"

#include <QThread>

#include "app/handler_guard.h"

namespace quorvel::app {

CycleRunner::CycleRunner(ErrorDisplay& errorDisplay, StopFlag& stop, QObject* parent)
    : QObject(parent), errorDisplay_(errorDisplay), stop_(stop) {}

CycleRunner::~CycleRunner() {
    if (worker_ == nullptr) return;
    stop_.Request();
    worker_->wait();
    delete worker_;
}

bool CycleRunner::Start(std::function<void()> body) {
    if (worker_ != nullptr) return false;
    worker_ = QThread::create([this, body = std::move(body)] { RunGuarded(errorDisplay_, body); });
    // Emitted by the worker as it ends, delivered here on the UI thread.
    connect(worker_, &QThread::finished, this, [this] {
        worker_->wait();
        delete worker_;
        // Cleared before Finished is emitted, so a Finished handler already sees Running() false
        // and may call Start again.
        worker_ = nullptr;
        emit Finished();
    });
    worker_->start();
    return true;
}

}  // namespace quorvel::app
