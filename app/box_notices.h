#pragma once

#include <atomic>
#include <string>

#include "app/error_display.h"
#include "app/message_box.h"
#include "common/notices.h"
#include "integration/log_sink.h"

namespace quorvel::app {

// The notices and the default error display of both commands, on a box presenter.
// A termination request is only recorded: the process entry acts on it once start-up is done,
// so the boxes of start-up are still shown and answered.
// With a log set, every notice is also written there as a line in the log's form, before its
// box: the log keeps a trace of it after "OK", and while nobody is at the screen.
class BoxNotices : public common::Notices, public ErrorDisplay {
public:
    explicit BoxNotices(MessageBoxPresenter& presenter) : presenter_(presenter) {}

    void ShowWarningBox(const std::string& message) override;
    void ShowErrorBox(const std::string& message) override;
    void ShowMessage(const std::string& message) override;
    void RequestTermination() override { terminationRequested_ = true; }
    void ShowError(const std::string& text) override;

    bool TerminationRequested() const { return terminationRequested_; }
    // The log stays set until it is replaced or cleared (nullptr); it must accept lines from
    // every thread that raises notices.
    void SetLog(integration::LogSink* log) { log_ = log; }

private:
    void Show(BoxIcon icon, const std::string& caption, const std::string& text);

    MessageBoxPresenter& presenter_;
    std::atomic<integration::LogSink*> log_{nullptr};
    bool terminationRequested_ = false;
};

}  // namespace quorvel::app
