#include "app/window_feed.h"

#include <QTimer>

namespace quorvel::app {

WindowFeed::WindowFeed(MemoLog& memo, LabelPanel& label) : memo_(memo), label_(label) {}

void WindowFeed::Push(bool caption, const std::string& text) {
    if (caption) caption_ = text;
    std::lock_guard lock(mutex_);
    pending_.push_back({caption, text});
    if (scheduled_) return;
    scheduled_ = true;
    // A timer can only be started on its own thread: the UI thread starts the batch's delay.
    QMetaObject::invokeMethod(
        this, [this] { QTimer::singleShot(BatchIntervalMs, this, [this] { Flush(); }); },
        Qt::QueuedConnection);
}

void WindowFeed::Flush() {
    std::vector<Entry> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
        scheduled_ = false;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!batch[i].caption) {
            lines.push_back(std::move(batch[i].text));
            continue;
        }
        // Of captions in a row only the last one would be seen.
        if (i + 1 < batch.size() && batch[i + 1].caption) continue;
        memo_.AddLines(lines);
        lines.clear();
        label_.SetCaption(batch[i].text);
    }
    memo_.AddLines(lines);
}

}  // namespace quorvel::app
