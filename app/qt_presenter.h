#pragma once

#include <QPointer>
#include <QWidget>

#include "app/message_box.h"

namespace quorvel::app {

// Real message boxes. A box waits for its OK in an event loop of its own without being modal:
// the tray icon, its menu and the log window stay live while it is open. It opens in front, and
// stays in front of its owner window, when one is set.
class QtPresenter : public MessageBoxPresenter {
public:
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;
    // The window the boxes belong to; none (the default) leaves them to the application.
    void SetOwner(QWidget* owner) { owner_ = owner; }

private:
    QPointer<QWidget> owner_;
};

}  // namespace quorvel::app
