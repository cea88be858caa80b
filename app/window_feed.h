#pragma once

#include <QObject>

#include <mutex>
#include <string>
#include <vector>

#include "app/label_panel.h"
#include "app/memo_log.h"
#include "integration/log_sink.h"

namespace quorvel::app {

// Hands the log lines and progress captions of a cycle, written on whichever thread runs it,
// to the window in the order they were written. They are applied on the UI thread in batches,
// at most one batch per BatchIntervalMs, so a cycle writing tens of thousands of lines a
// minute costs the event loop a few events a second. Lives on the UI thread.
class WindowFeed : public QObject {
public:
    static constexpr int BatchIntervalMs = 50;

    WindowFeed(MemoLog& memo, LabelPanel& label);

    integration::LogSink& Log() { return log_; }
    integration::ProgressPanel& Panel() { return panel_; }

    // Applies everything written so far (UI thread).
    void Flush();

private:
    struct Entry {
        bool caption;
        std::string text;
    };

    class FeedLog : public integration::LogSink {
    public:
        explicit FeedLog(WindowFeed& feed) : feed_(feed) {}
        void AddLine(const std::string& line) override { feed_.Push(false, line); }
        void Repaint() override {}  // the UI thread paints on its own

    private:
        WindowFeed& feed_;
    };

    class FeedPanel : public integration::ProgressPanel {
    public:
        explicit FeedPanel(WindowFeed& feed) : feed_(feed) {}
        void SetCaption(const std::string& caption) override { feed_.Push(true, caption); }
        const std::string& Caption() const override { return feed_.caption_; }
        void Repaint() override {}

    private:
        WindowFeed& feed_;
    };

    void Push(bool caption, const std::string& text);

    MemoLog& memo_;
    LabelPanel& label_;
    FeedLog log_{*this};
    FeedPanel panel_{*this};
    std::mutex mutex_;  // guards pending_ and scheduled_
    std::vector<Entry> pending_;
    bool scheduled_ = false;
    // The caption as last set, read back by the cycle that set it.
    std::string caption_;
};

}  // namespace quorvel::app
