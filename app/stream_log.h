#pragma once

#include <ostream>

#include "integration/log_sink.h"

namespace quorvel::app {

// The log on a stream (standard output): one UTF-8 line per log line, flushed at once.
class StreamLog : public integration::LogSink {
public:
    explicit StreamLog(std::ostream& out) : out_(out) {}
    void AddLine(const std::string& line) override;
    void Repaint() override { out_.flush(); }

private:
    std::ostream& out_;
};

}  // namespace quorvel::app
