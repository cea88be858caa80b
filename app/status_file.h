#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::app {

// The name of the status file in the state folder.
inline constexpr const char* StatusFileName = "status.json";

// What status.json holds about the last cycle. Times are seconds since the epoch (UTC); texts are
// UTF-8.
struct CycleRecord {
    struct Table {
        std::string Name;
        std::int32_t Sent = 0;
        std::int32_t Failed = 0;
    };
    std::int64_t Start = 0;
    std::int64_t End = 0;
    int ExitStatus = 0;  // as quorvel-ciclo exits after this cycle
    std::int32_t Errors = 0;
    std::int32_t Updates = 0;
    std::int32_t Inserts = 0;
    std::vector<Table> Tables;
    std::string LastError;          // empty when the cycle had none
    std::int64_t NextCycleDue = 0;  // 0: none is due (the program ended)
    // Conditions a technician should mend although the cycle ran (missing indexes, a log that
    // cannot be written, ...), one text each.
    std::vector<std::string> Warnings;
    // Where a stop requested by the operator or the system ended the cycle ("interrompido a
    // pedido em ..."); empty when nothing stopped it.
    std::string Stopped;
    // The last run skipped because another instance's cycle held the database, when it came after
    // the cycle above: a skip never replaces a cycle that ran. Both 0 when there is none.
    std::int64_t SkippedStart = 0;
    std::int64_t SkippedEnd = 0;
    // Records the service may hold twice: creations an abrupt end interrupted, named by a cycle
    // and not yet acknowledged (--reconhecer); they stay from record to record until then.
    struct PossibleDuplicate {
        std::string Table;
        std::int32_t Key = 0;
        std::int64_t Interrupted = 0;  // when the creation was about to go out

        bool operator==(const PossibleDuplicate&) const = default;
    };
    std::vector<PossibleDuplicate> PossibleDuplicates;
};

// Replaces the file at path with the record, atomically: a reader sees the old file or the new
// one, never a part. Raises common::Exception when it cannot be written (the old file stays).
void WriteStatusFile(const std::string& path, const CycleRecord& record);

// Records a run skipped because another instance's cycle held the database. The record of a cycle
// that ran stays as it is, with the skip beside it; only a file holding no such record (none, or
// another skip) is replaced by the skip's own. Raises common::Exception as WriteStatusFile does.
void RecordSkipInStatusFile(const std::string& path, const CycleRecord& skip);

// Raises common::Exception when the file cannot be read or is not a status file.
CycleRecord ReadStatusFile(const std::string& path);

// Empties the status file's possible duplicates and returns those it held. Raises
// common::Exception when the file cannot be read or written (it is then left as it was).
std::vector<CycleRecord::PossibleDuplicate> AcknowledgePossibleDuplicates(const std::string& path);

// What --reconhecer says of what it acknowledged, UTF-8, ending in a line break.
std::string AcknowledgementText(const std::vector<CycleRecord::PossibleDuplicate>& acknowledged);

// The --status verdict, as a monitoring plugin reports it.
enum StatusVerdict : int {
    StatusOk = 0,  // the last cycle was clean
    // the last cycle ran and some records failed, another instance's ran, a stop was requested, a
    // warning is on record, or possible duplicates are unacknowledged
    StatusRecordErrors = 1,
    StatusNotRun = 2,  // the last cycle could not run
    StatusStale = 3,   // no cycle for longer than StaleAfterSeconds, or no readable status
};
inline constexpr std::int64_t StaleAfterSeconds = 30 * 60;

struct StatusReport {
    StatusVerdict Verdict;
    std::string Text;  // lines for a person, UTF-8, ending in a line break
};

// Reads the status file at path and judges it at the time now (seconds since the epoch).
StatusReport ReportStatus(const std::string& path, std::int64_t now);

}  // namespace quorvel::app
