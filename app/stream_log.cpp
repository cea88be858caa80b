#include "app/stream_log.h"

#include "app/display_text.h"

namespace quorvel::app {

void StreamLog::AddLine(const std::string& line) {
    out_ << DisplayText(line) << '\n' << std::flush;
}

}  // namespace quorvel::app
