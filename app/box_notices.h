#pragma once

#include <string>

#include "app/error_display.h"
#include "app/message_box.h"
#include "common/notices.h"

namespace quorvel::app {

// The notices and the default error display of both commands, on a box presenter.
// A termination request is only recorded: the process entry acts on it once start-up is done,
// so the boxes of start-up are still shown and answered.
class BoxNotices : public common::Notices, public ErrorDisplay {
public:
    explicit BoxNotices(MessageBoxPresenter& presenter) : presenter_(presenter) {}

    void ShowWarningBox(const std::string& message) override;
    void ShowErrorBox(const std::string& message) override;
    void ShowMessage(const std::string& message) override;
    void RequestTermination() override { terminationRequested_ = true; }
    void ShowError(const std::string& text) override;

    bool TerminationRequested() const { return terminationRequested_; }

private:
    MessageBoxPresenter& presenter_;
    bool terminationRequested_ = false;
};

}  // namespace quorvel::app
