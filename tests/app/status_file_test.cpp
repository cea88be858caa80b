#include "app/status_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;

constexpr std::int64_t End = 1797152400;  // 2026-12-13T09:00:00Z

CycleRecord SampleRecord(int exitStatus) {
    CycleRecord record;
    record.Start = End - 75;
    record.End = End;
    record.ExitStatus = exitStatus;
    record.Errors = 1;
    record.Updates = 4;
    record.Inserts = 2;
    record.Tables = {{"MOEDA", 2, 0}, {"PRODUTO", 4, 1}, {"PESSOA", 0, 0}};
    record.LastError = "HTTP/1.1 500 \"Erro\" na a\xC3\xA7\xC3\xA3o";
    record.NextCycleDue = End + 600;
    return record;
}

TEST(StatusFile, ReadsBackWhatWasWrittenAndReplacesTheOldFileWholly) {
    test_support::TempDir dir;
    const std::string path = dir.File("status.json");
    WriteStatusFile(path, SampleRecord(1));
    CycleRecord second = SampleRecord(0);
    second.Tables.clear();
    second.LastError.clear();
    WriteStatusFile(path, second);

    const CycleRecord read = ReadStatusFile(path);
    EXPECT_EQ(read.Start, End - 75);
    EXPECT_EQ(read.End, End);
    EXPECT_EQ(read.ExitStatus, 0);
    EXPECT_EQ(read.Updates, 4);
    EXPECT_TRUE(read.Tables.empty());
    EXPECT_EQ(read.LastError, "");
    EXPECT_EQ(read.NextCycleDue, End + 600);
    EXPECT_THAT(test_support::ReadFile(path), HasSubstr("\"end\": \"2026-12-13T09:00:00Z\""));
    // No temporary file stays beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()),
        1);

    WriteStatusFile(path, SampleRecord(1));
    const CycleRecord full = ReadStatusFile(path);
    ASSERT_EQ(full.Tables.size(), 3u);
    EXPECT_EQ(full.Tables[1].Name, "PRODUTO");
    EXPECT_EQ(full.Tables[1].Sent, 4);
    EXPECT_EQ(full.Tables[1].Failed, 1);
    EXPECT_EQ(full.LastError, SampleRecord(1).LastError);
}

TEST(StatusFile, AFolderThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    test_support::TempDir dir;
    dir.WriteFile("arquivo", "");
    EXPECT_THROW_MESSAGE(WriteStatusFile(dir.File("arquivo/status.json"), SampleRecord(0)), common::Exception,
                         HasSubstr("cannot write " + dir.File("arquivo/status.json") + ": "));
}

TEST(StatusFile, VerdictsForMonitoring) {
    struct Case {
        const char* name;
        int exitStatus;  // -1: no status file
        std::int64_t age;
        StatusVerdict verdict;
        const char* firstLine;
    };
    const Case cases[] = {
        {"clean", 0, 60, StatusOk, "OK: last cycle ended 2026-12-13T09:00:00Z, clean (exit status 0)\n"},
        {"record errors", 1, 60, StatusRecordErrors,
         "WARNING: last cycle ended 2026-12-13T09:00:00Z, some records failed (exit status 1)\n"},
        {"not run", 2, 60, StatusNotRun,
         "CRITICAL: last cycle ended 2026-12-13T09:00:00Z, could not run (exit status 2)\n"},
        {"skipped for another instance", 4, 60, StatusRecordErrors,
         "WARNING: last cycle ended 2026-12-13T09:00:00Z, skipped, another instance was synchronising the "
         "database (exit status 4)\n"},
        {"clean but 30 minutes old", 0, 30 * 60, StatusOk, "OK: "},
        {"clean but older than 30 minutes", 0, 30 * 60 + 1, StatusStale,
         "UNKNOWN: last cycle ended 2026-12-13T09:00:00Z, clean (exit status 0); no cycle for more than 30 "
         "minutes\n"},
        {"failed and old", 2, 3600, StatusStale, "UNKNOWN: "},
        {"no status file", -1, 0, StatusStale, "UNKNOWN: no cycle on record (cannot read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string path = dir.File("status.json");
        if (c.exitStatus >= 0) WriteStatusFile(path, SampleRecord(c.exitStatus));
        const StatusReport report = ReportStatus(path, End + c.age);
        EXPECT_EQ(report.Verdict, c.verdict);
        EXPECT_THAT(report.Text, ::testing::StartsWith(c.firstLine));
    }
}

TEST(StatusFile, ReportListsTheTablesThatMovedAndTheLastError) {
    test_support::TempDir dir;
    WriteStatusFile(dir.File("status.json"), SampleRecord(1));
    const std::string text = ReportStatus(dir.File("status.json"), End).Text;
    EXPECT_THAT(text, HasSubstr("Errors: 1  Updates: 4  Inserts: 2\n  MOEDA: 2 sent, 0 failed\n"
                                "  PRODUTO: 4 sent, 1 failed\nLast error: HTTP/1.1 500"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("PESSOA")));
    EXPECT_THAT(text, HasSubstr("Next cycle due: 2026-12-13T09:10:00Z\n"));
}

// Possible duplicates turn a clean verdict into a warning, and never soften a worse one; a file
// of an earlier version, without them, reads as holding none.
TEST(StatusFile, PossibleDuplicatesWarnUntilAcknowledged) {
    test_support::TempDir dir;
    const std::string path = dir.File("status.json");
    const std::vector<CycleRecord::PossibleDuplicate> duplicates{{"PESSOA", 12, End - 3600},
                                                                 {"MOEDA", 3, End - 60}};
    for (const int exitStatus : {0, 2}) {
        SCOPED_TRACE(exitStatus);
        CycleRecord record = SampleRecord(exitStatus);
        record.PossibleDuplicates = duplicates;
        WriteStatusFile(path, record);
        EXPECT_EQ(ReadStatusFile(path).PossibleDuplicates, duplicates);
        const StatusReport report = ReportStatus(path, End);
        EXPECT_EQ(report.Verdict, exitStatus == 0 ? StatusRecordErrors : StatusNotRun);
        EXPECT_THAT(report.Text, HasSubstr("; 2 possible duplicate(s) at the service\n"));
        EXPECT_THAT(report.Text, HasSubstr("  PESSOA 12 (interrupted 2026-12-13T08:00:00Z)\n"
                                           "  MOEDA 3 (interrupted 2026-12-13T08:59:00Z)\n"));
    }

    WriteStatusFile(path, SampleRecord(0));
    std::string earlier = test_support::ReadFile(path);
    earlier.erase(earlier.find(",\n  \"possibleDuplicates\""), std::string::npos);
    dir.WriteFile("status.json", earlier + "\n}\n");
    EXPECT_EQ(ReportStatus(path, End).Verdict, StatusOk);

    CycleRecord record = SampleRecord(0);
    record.PossibleDuplicates = duplicates;
    WriteStatusFile(path, record);
    EXPECT_EQ(AcknowledgePossibleDuplicates(path), duplicates);
    EXPECT_EQ(ReportStatus(path, End).Verdict, StatusOk);
    EXPECT_EQ(ReadStatusFile(path).Inserts, 2) << "the rest of the record stays";
    EXPECT_TRUE(AcknowledgePossibleDuplicates(path).empty());
}

TEST(StatusFile, ATextThatIsNoStatusFileIsUnknown) {
    test_support::TempDir dir;
    for (const char* content : {"", "{", "{\"start\": 1}", "[]"}) {
        SCOPED_TRACE(content);
        dir.WriteFile("status.json", content);
        const StatusReport report = ReportStatus(dir.File("status.json"), End);
        EXPECT_EQ(report.Verdict, StatusStale);
        EXPECT_THAT(report.Text, HasSubstr("is not a status file"));
    }
}

}  // namespace
}  // namespace quorvel::app
