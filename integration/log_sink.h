#pragma once

#include <string>

namespace quorvel::integration {

// Where the cycle writes its log. Lines arrive complete ("<local time> - <message>"),
// Windows-1252 text.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AddLine(const std::string& line) = 0;
    // Make the lines written so far visible now (the cycle dispatches no other events).
    virtual void Repaint() = 0;
};

// The one-line progress caption.
class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual const std::string& Caption() const = 0;
    virtual void Repaint() = 0;
};

}  // namespace quorvel::integration
