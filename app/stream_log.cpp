/*
 * Writes log lines to a stream under a mutex, one per line, each flushed at once.
 */
#include "app/stream_log.h"

#include "app/display_text.h"

namespace quorvel::app {

void StreamLog::AddLine(const std::string& line) {
    // The text is converted before locking, so the lock covers only the write.
    const std::string shown = DisplayText(line);
    std::lock_guard lock(mutex_);
    out_ << shown << '\n' << std::flush;
}

void StreamLog::Repaint() {
    std::lock_guard lock(mutex_);
    out_.flush();
}

}  // namespace quorvel::app
