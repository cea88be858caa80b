#pragma once

#include "app/message_box.h"

namespace quorvel::app {

// Real modal message boxes, owned by the application (no parent window).
class QtPresenter : public MessageBoxPresenter {
public:
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;
};

}  // namespace quorvel::app
