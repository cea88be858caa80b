/*
 * Routes message boxes from any thread to the UI thread. A worker's request is queued onto this
 * object's thread. Unless it is an error box, the worker then waits on a shared Answer until the
 * box is answered or a stop is requested.
 */
#include "app/ui_thread_presenter.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorvel::app {

namespace {

// How often a worker waiting for an answer looks at the stop request.
constexpr std::chrono::milliseconds StopPoll{100};

struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    bool done = false;

    void Give() {
        std::lock_guard lock(mutex);
        done = true;
        given.notify_all();
    }
};

}  // namespace

UiThreadPresenter::UiThreadPresenter(MessageBoxPresenter& shown, const integration::CycleStop& stop)
    : shown_(shown), stop_(stop) {}

void UiThreadPresenter::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    if (QThread::currentThread() == thread()) {
        ShowHere(icon, caption, text);
        return;
    }
    // Shared, so the queued lambda can still signal after the worker has already returned on a
    // stop or an error box.
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        this,
        [this, icon, caption, text, answer] {
            ShowHere(icon, caption, text);
            answer->Give();
        },
        Qt::QueuedConnection);
    if (icon == BoxIcon::Error) return;
    std::unique_lock lock(answer->mutex);
    // Wakes every StopPoll, which is 100 ms, to look at the stop request, since the answer may
    // never come.
    while (!answer->given.wait_for(lock, StopPoll, [&] { return answer->done; })) {
        if (stop_.Requested()) return;
    }
}

void UiThreadPresenter::ShowHere(BoxIcon icon, const std::string& caption, const std::string& text) {
    const auto key = std::make_tuple(icon, caption, text);
    // A box identical to one still open returns at once. The guard below removes the key however
    // Show ends, including by exception.
    if (!open_.insert(key).second) return;
    struct Closed {
        std::set<std::tuple<BoxIcon, std::string, std::string>>& open;
        const std::tuple<BoxIcon, std::string, std::string>& key;
        ~Closed() { open.erase(key); }
    } closed{open_, key};
    shown_.Show(icon, caption, text);
}

}  // namespace quorvel::app
