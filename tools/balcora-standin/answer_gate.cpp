/*
 * Parks request threads on one condition variable while their path starts with the closed prefix,
 * counting them in `holding` so a test can wait for that count; Open clears the prefix and wakes
 * them all.
 */
#include "tools/balcora-standin/answer_gate.h"

namespace quorvel::standin {

void AnswerGate::Close(std::string pathPrefix) {
    std::lock_guard lock(mutex);
    prefix = std::move(pathPrefix);
}

void AnswerGate::Open() {
    {
        std::lock_guard lock(mutex);
        prefix.reset();
    }
    changed.notify_all();
}

bool AnswerGate::Holds(const std::string& path) const {
    return prefix && path.compare(0, prefix->size(), *prefix) == 0;
}

void AnswerGate::PassThrough(const std::string& path) {
    std::unique_lock lock(mutex);
    if (!Holds(path)) return;
    // Notifying here wakes WaitUntilHolding, which waits on the same condition variable.
    ++holding;
    changed.notify_all();
    changed.wait(lock, [&] { return !Holds(path); });
    --holding;
}

bool AnswerGate::WaitUntilHolding(int count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return holding >= count; });
}

}  // namespace quorvel::standin
