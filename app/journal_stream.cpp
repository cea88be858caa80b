/*
 * Writes log lines to the service manager's journal stream with syslog priorities: IsJournalStream
 * matches a descriptor against JOURNAL_STREAM, JournalLog classifies each line with KindOfLogLine,
 * drops progress lines and prefixes every physical line, and ErrorPriorityBuffer prefixes "<3>" as
 * characters pass through.
 */
#include "app/journal_stream.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "app/display_text.h"
#include "app/log_line_kind.h"

namespace quorvel::app {

namespace {

const char* PriorityOf(LogLineKind kind) {
    switch (kind) {
        case LogLineKind::Error: return "<3>";
        case LogLineKind::Warning: return "<4>";
        default: return "<6>";
    }
}

}  // namespace

bool IsJournalStream(int fd) {
    const char* named = std::getenv("JOURNAL_STREAM");
    if (named == nullptr) return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char tail = 0;
    // The count is 2 only when nothing follows the inode: "8:1234" gives 2, "8:1234x" gives 3 and
    // is refused.
    if (std::sscanf(named, "%llu:%llu%c", &device, &inode, &tail) != 2) return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

void JournalLog::AddLine(const std::string& line) {
    const LogLineKind kind = KindOfLogLine(line);
    if (kind == LogLineKind::Progress) return;
    const char* priority = PriorityOf(kind);
    // A message of several lines keeps its priority on each.
    std::string shown = priority;
    // A warning "a\nb" becomes "<4>a\n<4>b" after conversion by DisplayText.
    for (const char c : DisplayText(line)) {
        shown += c;
        if (c == '\n') shown += priority;
    }
    // Only the write is locked, so lines from several threads never interleave.
    std::lock_guard lock(mutex_);
    out_ << shown << '\n' << std::flush;
}

void JournalLog::Repaint() {
    std::lock_guard lock(mutex_);
    out_.flush();
}

ErrorPriorityBuffer::int_type ErrorPriorityBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // The prefix goes out before the first character of each line; a failed prefix write reports
    // eof.
    if (atLineStart_ && target_.sputn("<3>", 3) != 3) return traits_type::eof();
    atLineStart_ = traits_type::to_char_type(c) == '\n';
    return target_.sputc(traits_type::to_char_type(c));
}

}  // namespace quorvel::app
