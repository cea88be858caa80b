#include "app/daily_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/display_text.h"

namespace quorvel::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Prefix = "integracao-";
constexpr std::string_view Suffix = ".log";

// The day named by "integracao-YYYY-MM-DD.log"; false for any other name.
bool DayOfFileName(const std::string& name, common::DateTime& day) {
    if (name.size() != Prefix.size() + 10 + Suffix.size() || !name.starts_with(Prefix) ||
        !name.ends_with(Suffix))
        return false;
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    char tail = 0;
    if (std::sscanf(name.c_str() + Prefix.size(), "%4d-%2d-%2d%c", &year, &month, &dayOfMonth, &tail) != 4 ||
        tail != '.')
        return false;
    day = common::DateTime{year, month, dayOfMonth, 0, 0, 0, 0};
    return true;
}

// The lines name customers and their failing records: the file is closed to other users, also one
// an earlier version left readable by them. Its group keeps reading and writing it: the service and
// the desktop's tray program, both in the program's group, write the same day's file. Null, with
// errno set, when it cannot be opened.
std::FILE* OpenForOwnerAndGroup(const std::string& path) {
    constexpr mode_t Mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, Mode);
    if (fd < 0) return nullptr;
    // Best effort: a file of another owner that we may append to stays writable as it is.
    (void)::fchmod(fd, Mode);
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::int64_t DayNumber(const common::DateTime& day) {
    return common::DateTime{day.Year, day.Month, day.Day, 0, 0, 0, 0}.TotalSeconds() / 86400;
}

}  // namespace

DailyLogFile::DailyLogFile(std::string folder, int keepDays, std::ostream& errors, Clock clock)
    : folder_(std::move(folder)),
      keepDays_(keepDays),
      errors_(errors),
      clock_(std::move(clock)),
      file_(nullptr, &std::fclose) {}

DailyLogFile::~DailyLogFile() = default;

std::string DailyLogFile::FileName(const common::DateTime& day) {
    char name[32];
    std::snprintf(name, sizeof name, "integracao-%04d-%02d-%02d.log", day.Year % 10000, day.Month, day.Day);
    return name;
}

void DailyLogFile::AddLine(const std::string& line) {
    const std::lock_guard lock(mutex_);
    const common::DateTime now = clock_();
    if (FileName(now) != openName_ || (!file_ && now.TotalSeconds() != lastAttempt_)) OpenDay(now);
    if (!file_) return;
    const std::string text = DisplayText(line) + '\n';
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
        std::fflush(file_.get()) != 0) {
        ReportFailure("cannot write the log file " + folder_ + "/" + openName_ + ": " + std::strerror(errno));
        // Closed, so that a later line opens it afresh: in a folder made again, the handle would
        // still point at the file removed with the old one.
        file_.reset();
        lastAttempt_ = now.TotalSeconds();
        return;
    }
    reported_ = false;
    failure_.clear();
}

std::string DailyLogFile::Failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void DailyLogFile::OpenDay(const common::DateTime& day) {
    file_.reset();
    openName_ = FileName(day);
    lastAttempt_ = day.TotalSeconds();
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        ReportFailure("cannot make the log folder " + folder_ + ": " + error.message());
        return;
    }
    RemoveOldFiles(day);
    const std::string path = folder_ + "/" + openName_;
    file_.reset(OpenForOwnerAndGroup(path));
    if (!file_) ReportFailure("cannot open the log file " + path + ": " + std::strerror(errno));
}

void DailyLogFile::RemoveOldFiles(const common::DateTime& day) {
    if (keepDays_ == 0) return;
    const std::int64_t oldestKept = DayNumber(day) - keepDays_;
    std::error_code error;
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
        common::DateTime fileDay;
        const std::string name = entry->path().filename().string();
        if (!DayOfFileName(name, fileDay) || DayNumber(fileDay) >= oldestKept) continue;
        std::error_code removeError;
        if (!fs::remove(entry->path(), removeError) && removeError)
            ReportFailure("cannot remove the old log file " + entry->path().string() + ": " +
                          removeError.message());
    }
}

void DailyLogFile::ReportFailure(const std::string& what) {
    failure_ = what;
    if (reported_) return;
    reported_ = true;
    errors_ << "quorvel: " << what << "; the program goes on without it\n" << std::flush;
}

}  // namespace quorvel::app
