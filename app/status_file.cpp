/*
 * Reads, writes and judges status.json, the JSON record of the last cycle. Every write goes
 * through WriteDocument, which renders a CycleRecord with ISO UTC times and replaces the file
 * atomically. A flock on the containing folder serialises the writers of this machine.
 * ReadStatusFile turns the file back into a CycleRecord and turns every read or parse failure into
 * common::Exception. RecordSkipInStatusFile, AcknowledgePossibleDuplicates and ReportStatus are
 * built on it.
 */
#include "app/status_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ciclo_command.h"
#include "common/atomic_file.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

using json = nlohmann::ordered_json;

// ISO 8601 in UTC, "2026-12-13T07:50:00Z".
std::string UtcText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills tm in UTC, matching the Z suffix, and is the reentrant form of gmtime.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::int64_t UtcSeconds(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    // strptime returns where it stopped, so a mismatch, or anything left after the Z, rejects the
    // text.
    if (end == nullptr || *end != '\0') throw common::Exception("not a UTC time: \"" + text + "\"");
    // timegm reads tm as UTC, the inverse of gmtime_r in UtcText.
    return static_cast<std::int64_t>(timegm(&tm));
}

// Monitoring reads the file as another user than the program's, one that must not be able to
// read database.ini: the state folder lets others pass, and this file lets them read.
constexpr mode_t StatusFileMode = 0664;

std::string ExitStatusMeaning(const CycleRecord& record) {
    // A stop takes precedence over the exit status in the wording.
    if (!record.Stopped.empty()) return "stopped on request (" + record.Stopped + ")";
    switch (record.ExitStatus) {
        case CicloClean: return "clean";
        case CicloRecordErrors: return "some records failed";
        case CicloOtherInstance: return "skipped, another instance was synchronising the database";
        case CicloStateNotWritten: return "ran, but its state folder could not be written";
        // Every other exit status, unknown ones included, reads as "could not run".
        default: return "could not run";
    }
}

void WriteDocument(const std::string& path, const CycleRecord& record) {
    json tables = json::array();
    for (const CycleRecord::Table& table : record.Tables)
        tables.push_back({{"table", table.Name}, {"sent", table.Sent}, {"failed", table.Failed}});
    json skipped = nullptr;
    // SkippedEnd alone decides: when it is 0, skipped is written as null whatever SkippedStart
    // holds.
    if (record.SkippedEnd != 0)
        skipped = {{"start", UtcText(record.SkippedStart)}, {"end", UtcText(record.SkippedEnd)}};
    json duplicates = json::array();
    for (const CycleRecord::PossibleDuplicate& duplicate : record.PossibleDuplicates)
        duplicates.push_back({{"table", duplicate.Table},
                              {"key", duplicate.Key},
                              {"interrupted", UtcText(duplicate.Interrupted)}});
    const json document = {
        {"start", UtcText(record.Start)},
        {"end", UtcText(record.End)},
        {"exitStatus", record.ExitStatus},
        {"errors", record.Errors},
        {"updates", record.Updates},
        {"inserts", record.Inserts},
        {"tables", tables},
        {"lastError", record.LastError},
        // Empty when no cycle is due: the program that ran this one has ended.
        {"nextCycleDue", record.NextCycleDue == 0 ? std::string() : UtcText(record.NextCycleDue)},
        {"warnings", record.Warnings},
        {"stopped", record.Stopped},
        {"skipped", skipped},
        {"possibleDuplicates", duplicates},
    };
    // Invalid UTF-8 is replaced, so a stray byte in an error text never loses the whole record.
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    common::WriteFileAtomically(path, text, StatusFileMode, common::ModeUse::Exact);
}

// Holds the folder of a status file locked against the other writers of this machine, so that a
// skip's read and rewrite never falls around another program's record of a cycle that ran. A
// folder that cannot be opened is not locked: writing there fails with its own reason.
class FolderLock {
public:
    explicit FolderLock(const std::string& path) {
        // The folder is the path up to and including its last slash. For a bare name, rfind gives
        // npos, npos + 1 wraps to 0 and substr yields an empty folder, hence ".".
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            // flock waits until no other holder remains. A signal interrupting the wait retries
            // it; any other failure leaves the folder unlocked.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

void WriteStatusFile(const std::string& path, const CycleRecord& record) {
    CycleRecord whole = record;
    // A full cycle's record supersedes any earlier skip, so the skip fields are never carried
    // forward.
    whole.SkippedStart = whole.SkippedEnd = 0;
    // Taken before writing, so a concurrent RecordSkipInStatusFile cannot read the old record and
    // write it back over this one.
    const FolderLock lock(path);
    WriteDocument(path, whole);
}

void RecordSkipInStatusFile(const std::string& path, const CycleRecord& skip) {
    // The lock spans both the read and the write, so no other writer's record can land between
    // them.
    const FolderLock lock(path);
    CycleRecord kept;
    try {
        kept = ReadStatusFile(path);
    } catch (const common::Exception&) {
        // An absent or unreadable file is treated like an earlier skip, so the skip is written as
        // a record of its own.
        kept.ExitStatus = CicloOtherInstance;  // nothing worth keeping
    }
    // A file holding only a skip is replaced, so skips never stack; the skip's own Start and End
    // become the record's times.
    if (kept.ExitStatus == CicloOtherInstance) {
        CycleRecord whole = skip;
        whole.SkippedStart = whole.SkippedEnd = 0;
        WriteDocument(path, whole);
        return;
    }
    // Otherwise the cycle that ran is kept intact and only the skipped interval changes, replacing
    // any earlier one. Example: a record ending at 1000 and a skip from 1200 to 1210 keep End
    // 1000, with SkippedStart 1200 and SkippedEnd 1210.
    kept.SkippedStart = skip.Start;
    kept.SkippedEnd = skip.End;
    WriteDocument(path, kept);
}

CycleRecord ReadStatusFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // errno is read right after the failed open, so the message carries the open's reason.
    if (!file) throw common::Exception("cannot read " + path + ": " + std::strerror(errno));
    try {
        const json document = json::parse(file);
        CycleRecord record;
        record.Start = UtcSeconds(document.at("start").get<std::string>());
        record.End = UtcSeconds(document.at("end").get<std::string>());
        record.ExitStatus = document.at("exitStatus").get<int>();
        record.Errors = document.at("errors").get<std::int32_t>();
        record.Updates = document.at("updates").get<std::int32_t>();
        record.Inserts = document.at("inserts").get<std::int32_t>();
        for (const json& table : document.at("tables"))
            record.Tables.push_back({table.at("table").get<std::string>(),
                                     table.at("sent").get<std::int32_t>(),
                                     table.at("failed").get<std::int32_t>()});
        record.LastError = document.at("lastError").get<std::string>();
        const std::string due = document.at("nextCycleDue").get<std::string>();
        // An empty text maps back to 0, the encoding WriteDocument uses for "none due".
        record.NextCycleDue = due.empty() ? 0 : UtcSeconds(due);
        // Files written before these fields existed lack them.
        if (document.contains("warnings"))
            record.Warnings = document["warnings"].get<std::vector<std::string>>();
        if (document.contains("stopped")) record.Stopped = document["stopped"].get<std::string>();
        // A null skipped, which WriteDocument writes when there is no skip, leaves both skip times
        // at 0.
        if (document.contains("skipped") && !document["skipped"].is_null()) {
            record.SkippedStart = UtcSeconds(document["skipped"].at("start").get<std::string>());
            record.SkippedEnd = UtcSeconds(document["skipped"].at("end").get<std::string>());
        }
        if (document.contains("possibleDuplicates")) {
            for (const json& duplicate : document.at("possibleDuplicates"))
                record.PossibleDuplicates.push_back(
                    {duplicate.at("table").get<std::string>(), duplicate.at("key").get<std::int32_t>(),
                     UtcSeconds(duplicate.at("interrupted").get<std::string>())});
        }
        return record;
    } catch (const json::exception& error) {
        throw common::Exception(path + " is not a status file: " + error.what());
    } catch (const common::Exception& error) {
        throw common::Exception(path + " is not a status file: " + error.Message());
    } catch (const std::exception& error) {
        // A stream that fails while it reads (a folder in the file's place, a disk error).
        throw common::Exception("cannot read " + path + ": " + error.what());
    }
}

std::vector<CycleRecord::PossibleDuplicate> AcknowledgePossibleDuplicates(const std::string& path) {
    // Raises before anything is written when the file cannot be read, so the file stays as it was.
    CycleRecord record = ReadStatusFile(path);
    std::vector<CycleRecord::PossibleDuplicate> acknowledged = std::move(record.PossibleDuplicates);
    // clear is needed because a moved-from vector is only valid, not guaranteed empty.
    record.PossibleDuplicates.clear();
    // The file is rewritten only when something was acknowledged; an empty acknowledgement never
    // touches it.
    if (!acknowledged.empty()) WriteStatusFile(path, record);
    return acknowledged;
}

std::string AcknowledgementText(const std::vector<CycleRecord::PossibleDuplicate>& acknowledged) {
    if (acknowledged.empty()) return "No possible duplicate to acknowledge.\n";
    std::string text = "Acknowledged " + std::to_string(acknowledged.size()) + " possible duplicate(s):\n";
    for (const CycleRecord::PossibleDuplicate& duplicate : acknowledged)
        text += "  " + duplicate.Table + " " + std::to_string(duplicate.Key) + " (interrupted " +
                UtcText(duplicate.Interrupted) + ")\n";
    return text;
}

StatusReport ReportStatus(const std::string& path, std::int64_t now) {
    CycleRecord record;
    try {
        record = ReadStatusFile(path);
    } catch (const common::Exception& error) {
        // A missing or unreadable file is judged stale (UNKNOWN), not failed.
        return {StatusStale, "UNKNOWN: no cycle on record (" + error.Message() + ")\n"};
    }
    // The verdict starts as CRITICAL, not run, and the branches below only raise it.
    StatusVerdict verdict = StatusNotRun;
    const char* word = "CRITICAL";
    // A skip after the cycle says that a program still runs on this folder.
    const std::int64_t lastSeen = std::max(record.End, record.SkippedEnd);
    // These exit statuses mean that a cycle ran, this one or another instance's. Any other status
    // keeps the verdict at not run unless a stop is on record.
    const bool ran = record.ExitStatus == CicloClean || record.ExitStatus == CicloRecordErrors ||
                     record.ExitStatus == CicloOtherInstance || record.ExitStatus == CicloStateNotWritten;
    // Staleness is checked first and overrides everything, even a clean record.
    if (now - lastSeen > StaleAfterSeconds) {
        verdict = StatusStale;
        word = "UNKNOWN";
    } else if (record.ExitStatus == CicloClean && record.Warnings.empty() && record.SkippedEnd == 0) {
        verdict = StatusOk;
        word = "OK";
    } else if (ran || !record.Stopped.empty()) {
        verdict = StatusRecordErrors;
        word = "WARNING";
    }
    // Records the service may hold twice call for a person's look, however clean the cycles.
    if (verdict == StatusOk && !record.PossibleDuplicates.empty()) {
        verdict = StatusRecordErrors;
        word = "WARNING";
    }
    std::ostringstream text;
    text << word << ": last cycle ended " << UtcText(record.End) << ", " << ExitStatusMeaning(record)
         << " (exit status " << record.ExitStatus << ")";
    if (record.SkippedEnd != 0)
        text << "; a later one was skipped at " << UtcText(record.SkippedEnd)
             << ", another instance was synchronising the database";
    // Integer division: 1800 / 60 prints 30.
    if (verdict == StatusStale) text << "; no cycle for more than " << StaleAfterSeconds / 60 << " minutes";
    if (!record.PossibleDuplicates.empty())
        text << "; " << record.PossibleDuplicates.size() << " possible duplicate(s) at the service";
    text << "\n";
    text << "Started: " << UtcText(record.Start) << "\n"
         << "Ended: " << UtcText(record.End) << "\n";
    if (record.NextCycleDue != 0) text << "Next cycle due: " << UtcText(record.NextCycleDue) << "\n";
    text << "Errors: " << record.Errors << "  Updates: " << record.Updates << "  Inserts: " << record.Inserts
         << "\n";
    for (const CycleRecord::Table& table : record.Tables) {
        // Tables with nothing sent and nothing failed are left out.
        if (table.Sent != 0 || table.Failed != 0)
            text << "  " << table.Name << ": " << table.Sent << " sent, " << table.Failed << " failed\n";
    }
    for (const std::string& warning : record.Warnings) text << "Warning: " << warning << "\n";
    if (!record.LastError.empty()) text << "Last error: " << record.LastError << "\n";
    if (!record.PossibleDuplicates.empty()) {
        text << "Possible duplicates at the service (an interrupted send; acknowledge with "
                "quorvel-ciclo --reconhecer):\n";
        for (const CycleRecord::PossibleDuplicate& duplicate : record.PossibleDuplicates)
            text << "  " << duplicate.Table << " " << duplicate.Key << " (interrupted "
                 << UtcText(duplicate.Interrupted) << ")\n";
    }
    return {verdict, text.str()};
}

}  // namespace quorvel::app
