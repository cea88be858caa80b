#pragma once

#include <ostream>

#include "app/message_box.h"

namespace quorvel::app {

// Boxes as text on a stream (standard error): "<caption>: <text>" for a box with an icon,
// the text alone for the plain message dialog. UTF-8, one line break at the end.
class StreamPresenter : public MessageBoxPresenter {
public:
    explicit StreamPresenter(std::ostream& out) : out_(out) {}
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;

private:
    std::ostream& out_;
};

}  // namespace quorvel::app
