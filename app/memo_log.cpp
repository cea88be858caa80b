/*
 * Appends log lines to the window's plain-text memo after DisplayText conversion; AddLines joins a
 * batch with newlines into a single append, and Repaint paints the viewport at once.
 */
#include "app/memo_log.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/display_text.h"

namespace quorvel::app {

void MemoLog::AddLine(const std::string& line) {
    memo_.appendPlainText(QString::fromStdString(DisplayText(line)));
}

void MemoLog::AddLines(const std::vector<std::string>& lines) {
    // front() needs at least one line, so an empty batch appends nothing.
    if (lines.empty()) return;
    std::string joined = DisplayText(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) joined += '\n' + DisplayText(lines[i]);
    memo_.appendPlainText(QString::fromStdString(joined));
}

void MemoLog::Repaint() {
    memo_.viewport()->repaint();
}

}  // namespace quorvel::app
