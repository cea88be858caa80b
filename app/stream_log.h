#pragma once

#include <mutex>
#include <ostream>

#include "integration/log_sink.h"

namespace quorvel::app {

// The log on a stream (standard output): one UTF-8 line per log line, flushed at once. Lines
// may come from several threads (a cycle's worker and the notices of the UI thread).
class StreamLog : public integration::LogSink {
public:
    explicit StreamLog(std::ostream& out) : out_(out) {}
    void AddLine(const std::string& line) override;
    void Repaint() override;

private:
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace quorvel::app
