#pragma once

#include <mutex>
#include <string>

#include "app/message_box.h"

namespace quorvel::app {

// A presenter in front of another that remembers the text of the last box, so a cycle or a
// start-up stopped after a box can still say why in its record.
class LastBoxMemory : public MessageBoxPresenter {
public:
    explicit LastBoxMemory(MessageBoxPresenter& shown) : shown_(shown) {}

    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override {
        {
            const std::lock_guard lock(mutex_);
            if (first_.empty()) first_ = text;
            last_ = text;
        }
        shown_.Show(icon, caption, text);
    }
    // The last box's text since the last Forget (Windows-1252); empty when none.
    std::string Last() const {
        const std::lock_guard lock(mutex_);
        return last_;
    }
    // The first box's text since the last Forget: what a failed start-up is recorded with, since
    // one failure at start-up is often followed by others it caused.
    std::string First() const {
        const std::lock_guard lock(mutex_);
        return first_;
    }
    void Forget() {
        const std::lock_guard lock(mutex_);
        last_.clear();
        first_.clear();
    }

private:
    MessageBoxPresenter& shown_;
    mutable std::mutex mutex_;
    std::string last_;
    std::string first_;
};

}  // namespace quorvel::app
