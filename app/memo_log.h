#pragma once

#include <string>
#include <vector>

#include "integration/log_sink.h"

class QPlainTextEdit;

namespace quorvel::app {

// The log on the window's memo. Each line is appended as one paragraph; the memo itself keeps
// only the most recent lines (its maximum block count).
class MemoLog : public integration::LogSink {
public:
    explicit MemoLog(QPlainTextEdit& memo) : memo_(memo) {}
    void AddLine(const std::string& line) override;
    // Several lines appended at once (one paragraph each), as one change of the memo.
    void AddLines(const std::vector<std::string>& lines);
    void Repaint() override;

private:
    QPlainTextEdit& memo_;
};

}  // namespace quorvel::app
