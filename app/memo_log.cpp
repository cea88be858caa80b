#include "app/memo_log.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/display_text.h"

namespace quorvel::app {

void MemoLog::AddLine(const std::string& line) {
    memo_.appendPlainText(QString::fromStdString(DisplayText(line)));
}

void MemoLog::Repaint() {
    memo_.viewport()->repaint();
}

}  // namespace quorvel::app
