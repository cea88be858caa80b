#pragma once

#include <string>

namespace quorvel::app {

enum class BoxIcon { None, Warning, Error };

// Shows one modal box with an OK button and returns when it is dismissed. Texts are Windows-1252.
// The tray program shows real boxes, the console and the headless tray write to standard error,
// tests record.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual void Show(BoxIcon icon, const std::string& caption, const std::string& text) = 0;
};

}  // namespace quorvel::app
