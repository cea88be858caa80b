#pragma once

#include <string>
#include <vector>

#include "app/message_box.h"

namespace quorvel::app {

struct RecordedBox {
    BoxIcon icon;
    std::string caption;
    std::string text;
    bool operator==(const RecordedBox&) const = default;
};

// Records the boxes instead of showing them, so nothing waits for an OK button.
struct RecordingPresenter : MessageBoxPresenter {
    std::vector<RecordedBox> boxes;
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override {
        boxes.push_back({icon, caption, text});
    }
};

}  // namespace quorvel::app
