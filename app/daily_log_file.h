#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "common/date_time.h"
#include "integration/log_sink.h"

namespace quorvel::app {

// The log kept on disk: every line is appended to "integracao-YYYY-MM-DD.log" in folder (the file
// of the clock's day, readable and writable by its owner only), as UTF-8, flushed at once. When a day's first
// line opens its file, the daily files more than keepDays days older than that day are removed (keepDays 0
// keeps them all). The file is a record, never a reason to stop: a folder that cannot be made or written
// (full or read-only disk, folder gone) drops the lines, and the file is opened again by a later line, at
// most once a second by the clock, so that the log resumes once the disk recovers. The first
// failure of each run of failures is reported, on errors; a line written ends the run. Safe to call
// from several threads.
class DailyLogFile : public integration::LogSink {
public:
    using Clock = std::function<common::DateTime()>;

    DailyLogFile(std::string folder, int keepDays, std::ostream& errors,
                 Clock clock = &common::DateTime::LocalNow);
    ~DailyLogFile() override;

    void AddLine(const std::string& line) override;
    void Repaint() override {}

    // Why the last line could not be written (UTF-8), or empty when it went to the file.
    std::string Failure() const;

    // "integracao-YYYY-MM-DD.log" for the day.
    static std::string FileName(const common::DateTime& day);

private:
    void OpenDay(const common::DateTime& day);
    void RemoveOldFiles(const common::DateTime& day);
    void ReportFailure(const std::string& what);

    const std::string folder_;
    const int keepDays_;
    std::ostream& errors_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string openName_;          // name of the day whose file is open (or failed to open)
    std::int64_t lastAttempt_ = 0;  // the second of the last open, or of the last failed write
    bool reported_ = false;
    std::string failure_;
};

}  // namespace quorvel::app
