#pragma once

#include <initializer_list>
#include <vector>

#include "integration/log_sink.h"

namespace quorvel::app {

// Hands every line and repaint to each of its sinks, in the order given (the screen first, so a
// slow disk never delays what the operator sees more than the screen does).
class LogFanOut : public integration::LogSink {
public:
    LogFanOut(std::initializer_list<integration::LogSink*> sinks) : sinks_(sinks) {}
    void AddLine(const std::string& line) override {
        for (integration::LogSink* sink : sinks_) sink->AddLine(line);
    }
    void Repaint() override {
        for (integration::LogSink* sink : sinks_) sink->Repaint();
    }

private:
    std::vector<integration::LogSink*> sinks_;
};

}  // namespace quorvel::app
