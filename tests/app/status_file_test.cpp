/*
 * Tests the status file that a cycle leaves for monitoring. Covered are the round trip through the
 * file, replacement of the whole file, its permissions, and the verdict and text that ReportStatus
 * derives at a given time. Also covered are how skips and acknowledged possible duplicates change
 * the file, and how CycleJournal reports a write that failed. All times are seconds relative to
 * the End constant, and each test works in its own TempDir.
 */
#include "app/status_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/cycle_journal.h"
#include "app/last_box_memory.h"
#include "common/exception.h"
#include "common/settings.h"
#include "tests/app/recording_presenter.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;

constexpr std::int64_t End = 1797152400;  // 2026-12-13T09:00:00Z

// The sample is a 75-second cycle ending at End, with one error, four updates and two inserts. One
// of its tables moved nothing. Its last error holds quotes and non-ASCII bytes to exercise
// escaping. The next cycle is due 600 seconds after End.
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

// The second write has no tables and no last error. Reading both back as empty shows the file was
// replaced, not merged. Updates still reads 4 only because the second record also has 4.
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
    // Times are stored as UTC text ending in Z, not as numbers.
    EXPECT_THAT(test_support::ReadFile(path), HasSubstr("\"end\": \"2026-12-13T09:00:00Z\""));
    // No temporary file stays beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()),
        1);

    // Writing the full record again restores the table entries and the escaped error text, which
    // checks their round trip.
    WriteStatusFile(path, SampleRecord(1));
    const CycleRecord full = ReadStatusFile(path);
    ASSERT_EQ(full.Tables.size(), 3u);
    EXPECT_EQ(full.Tables[1].Name, "PRODUTO");
    EXPECT_EQ(full.Tables[1].Sent, 4);
    EXPECT_EQ(full.Tables[1].Failed, 1);
    EXPECT_EQ(full.LastError, SampleRecord(1).LastError);
}

// The path's parent is a regular file, so the write must fail. The message names the path, then a
// colon and the system's reason.
TEST(StatusFile, AFolderThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    test_support::TempDir dir;
    dir.WriteFile("arquivo", "");
    EXPECT_THROW_MESSAGE(WriteStatusFile(dir.File("arquivo/status.json"), SampleRecord(0)), common::Exception,
                         HasSubstr("cannot write " + dir.File("arquivo/status.json") + ": "));
}

// Age is the number of seconds after End at which the report is asked for. Exit status 0 reads OK,
// 1 and 4 warn, and 2 is critical. Any age over 30 minutes turns the verdict into UNKNOWN, and the
// limit is inclusive: 1800 seconds still reads OK, while 1801 is stale.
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
        // An exit status of -1 writes nothing, so the report has to cope with a missing file.
        if (c.exitStatus >= 0) WriteStatusFile(path, SampleRecord(c.exitStatus));
        const StatusReport report = ReportStatus(path, End + c.age);
        EXPECT_EQ(report.Verdict, c.verdict);
        EXPECT_THAT(report.Text, ::testing::StartsWith(c.firstLine));
    }
}

// A skipped cycle has exit status 4 and its two times, with the next cycle due 600 seconds after
// its end and nothing else filled in.
CycleRecord Skip(std::int64_t start, std::int64_t end) {
    CycleRecord skip;
    skip.Start = start;
    skip.End = end;
    skip.ExitStatus = 4;
    skip.NextCycleDue = end + 600;
    return skip;
}

// What is no failure but still needs a look: a stop, a warning on record, a skip after the cycle.
TEST(StatusFile, WhatNeedsALookIsAWarning) {
    struct Case {
        const char* name;
        void (*arrange)(CycleRecord&);
        StatusVerdict verdict;
        const char* firstLine;
        const char* more;
    };
    // Exit status 2 with a stop reason warns rather than being critical. A standing warning lowers
    // a clean cycle to a warning, and so does a later skip. Exit status 5 warns that the state
    // folder failed. A warning never softens a cycle that could not run.
    const Case cases[] = {
        {"stopped on request",
         [](CycleRecord& r) {
             r.ExitStatus = 2;
             r.Stopped =
                 "interrompido a pedido em etapa 2/17, inserir a tabela MOEDA, depois de 1 de 2 "
                 "registro(s)";
             r.LastError.clear();
             r.NextCycleDue = 0;
         },
         StatusRecordErrors,
         "WARNING: last cycle ended 2026-12-13T09:00:00Z, stopped on request (interrompido a pedido em etapa "
         "2/17, inserir a tabela MOEDA, depois de 1 de 2 registro(s)) (exit status 2)\n",
         "Ended: 2026-12-13T09:00:00Z\nErrors: "},
        {"clean with a standing warning",
         [](CycleRecord& r) {
             r.ExitStatus = 0;
             r.Warnings = {"Aviso: faltam \xC3\xADndices no banco"};
         },
         StatusRecordErrors, "WARNING: last cycle ended 2026-12-13T09:00:00Z, clean (exit status 0)\n",
         "Warning: Aviso: faltam \xC3\xADndices no banco\n"},
        {"clean, then a skip",
         [](CycleRecord& r) {
             r.ExitStatus = 0;
             r.SkippedStart = End + 590;
             r.SkippedEnd = End + 600;
         },
         StatusRecordErrors,
         "WARNING: last cycle ended 2026-12-13T09:00:00Z, clean (exit status 0); a later one was skipped at "
         "2026-12-13T09:10:00Z, another instance was synchronising the database\n",
         "Next cycle due: "},
        {"ran, but its log could not be written",
         [](CycleRecord& r) {
             r.ExitStatus = 5;
             r.Warnings = {"cannot make the log folder /x/logs: Not a directory"};
         },
         StatusRecordErrors,
         "WARNING: last cycle ended 2026-12-13T09:00:00Z, ran, but its state folder could not be written "
         "(exit status 5)\n",
         "Warning: cannot make the log folder /x/logs: Not a directory\n"},
        {"could not run, with a warning", [](CycleRecord& r) { r.ExitStatus = 2, r.Warnings = {"x"}; },
         StatusNotRun, "CRITICAL: ", "Last error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        CycleRecord record = SampleRecord(1);
        c.arrange(record);
        WriteStatusFile(dir.File("status.json"), record);
        // Only the skip case sets SkippedEnd. Its skip goes through RecordSkipInStatusFile, the
        // way a skipped run would record it.
        if (record.SkippedEnd != 0)
            RecordSkipInStatusFile(dir.File("status.json"), Skip(record.SkippedStart, record.SkippedEnd));
        // Every case is reported 600 seconds after End, well inside the 30-minute limit.
        const StatusReport report = ReportStatus(dir.File("status.json"), End + 600);
        EXPECT_EQ(report.Verdict, c.verdict);
        EXPECT_THAT(report.Text, ::testing::StartsWith(c.firstLine));
        EXPECT_THAT(report.Text, HasSubstr(c.more));
        // A stop clears NextCycleDue to 0, and the report must then leave out the next-cycle line.
        if (record.NextCycleDue == 0) {
            EXPECT_THAT(report.Text, ::testing::Not(HasSubstr("Next cycle")));
        }
    }
}

// A skip keeps the cycle that ran; with no such cycle on record it is the record.
TEST(StatusFile, ASkipNeverReplacesACycleThatRan) {
    test_support::TempDir dir;
    const std::string path = dir.File("status.json");
    const CycleRecord skip = Skip(End + 500, End + 501);

    // With no file yet, the skip becomes the record itself: exit status 4, with no separate
    // skipped section.
    RecordSkipInStatusFile(path, skip);
    EXPECT_EQ(ReadStatusFile(path).ExitStatus, 4);
    EXPECT_EQ(ReadStatusFile(path).SkippedEnd, 0);

    WriteStatusFile(path, SampleRecord(1));
    // With a cycle on record, each skip replaces only the skipped section. The later skip at End
    // plus 900 wins over the first, and the cycle's own fields stay.
    RecordSkipInStatusFile(path, skip);
    RecordSkipInStatusFile(path, Skip(End + 900, End + 901));
    const CycleRecord kept = ReadStatusFile(path);
    EXPECT_EQ(kept.ExitStatus, 1);
    EXPECT_EQ(kept.End, End);
    EXPECT_EQ(kept.Updates, 4);
    EXPECT_EQ(kept.LastError, SampleRecord(1).LastError);
    EXPECT_EQ(kept.SkippedStart, End + 900);
    EXPECT_EQ(kept.SkippedEnd, End + 901);
    EXPECT_THAT(test_support::ReadFile(path),
                HasSubstr("\"skipped\": {\n    \"start\": \"2026-12-13T09:15:00Z\",\n    \"end\": "
                          "\"2026-12-13T09:15:01Z\"\n  }"));

    // The next cycle that runs replaces both.
    WriteStatusFile(path, SampleRecord(0));
    EXPECT_EQ(ReadStatusFile(path).SkippedEnd, 0);
}

// Monitoring runs as a user that may not read database.ini, so not one of the program's group.
TEST(StatusFile, OtherUsersMayReadItWhateverTheUmask) {
    test_support::TempDir dir;
    // A umask of 0077 would strip the group and other bits from a plain create. The file must
    // still come out as 0664, so its mode cannot be left to the umask.
    const mode_t old = ::umask(0077);
    WriteStatusFile(dir.File("status.json"), SampleRecord(0));
    ::umask(old);
    // The umask is restored before the check, so a failing assertion does not leave it changed for
    // later tests.
    EXPECT_EQ(std::filesystem::status(dir.File("status.json")).permissions(), std::filesystem::perms(0664));
}

// A file written before the warnings, the stop and the skip had fields of their own.
TEST(StatusFile, AFileWithoutTheNewerFieldsStillReads) {
    // A file without the warning, stop, skip and duplicate fields reads as holding none of them,
    // so an old clean record still reads OK.
    test_support::TempDir dir;
    dir.WriteFile(
        "status.json",
        "{\"start\": \"2026-12-13T08:58:45Z\", \"end\": \"2026-12-13T09:00:00Z\", \"exitStatus\": 0,"
        " \"errors\": 0, \"updates\": 0, \"inserts\": 0, \"tables\": [], \"lastError\": \"\","
        " \"nextCycleDue\": \"2026-12-13T09:10:00Z\"}");
    const StatusReport report = ReportStatus(dir.File("status.json"), End);
    EXPECT_EQ(report.Verdict, StatusOk) << report.Text;
}

// Only tables that sent or failed something are listed, so PESSOA, with 0 and 0, is left out.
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
    // Both a clean record and a could-not-run record carry the same duplicates. The clean one
    // drops to a warning, and the other stays critical.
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
    // Everything from the possibleDuplicates member to the end is erased, and the object is then
    // closed again. This gives a file without that field.
    earlier.erase(earlier.find(",\n  \"possibleDuplicates\""), std::string::npos);
    dir.WriteFile("status.json", earlier + "\n}\n");
    EXPECT_EQ(ReportStatus(path, End).Verdict, StatusOk);

    CycleRecord record = SampleRecord(0);
    record.PossibleDuplicates = duplicates;
    WriteStatusFile(path, record);
    // Acknowledging returns the duplicates it cleared and keeps the rest of the record. A second
    // call finds none and returns an empty list.
    EXPECT_EQ(AcknowledgePossibleDuplicates(path), duplicates);
    EXPECT_EQ(ReportStatus(path, End).Verdict, StatusOk);
    EXPECT_EQ(ReadStatusFile(path).Inserts, 2) << "the rest of the record stays";
    EXPECT_TRUE(AcknowledgePossibleDuplicates(path).empty());
}

TEST(StatusFile, ATextThatIsNoStatusFileIsUnknown) {
    test_support::TempDir dir;
    // An empty text, a truncated object, an object whose start is a number, and a top-level array
    // all read as no status file and report UNKNOWN.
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

namespace quorvel::app {
namespace {

// A program that runs on (the tray) tells a status.json it could not write in the next record it
// can write, and says it once on standard error meanwhile.
TEST(StatusFile, ARecordThatCouldNotBeWrittenIsToldByTheNextOne) {
    test_support::TempDir dir;
    // A directory standing at the status file's path makes every write fail until it is removed.
    std::filesystem::create_directories(dir.File("status.json/x"));
    RecordingPresenter presenter;
    LastBoxMemory boxes(presenter);
    std::ostringstream errors;
    std::int64_t now = End;
    // The clock reads the local now, so the test can move time forward between records.
    CycleJournal journal(dir.Folder(), common::Settings{}, boxes, errors, [&] { return now; });

    // The first failed write is said on the error stream. The second one fails too, but must not
    // be said again.
    journal.RecordNotRun(End - 5, "primeira falha");
    EXPECT_THAT(errors.str(), HasSubstr("cannot write " + dir.File("status.json") + ": "));
    journal.RecordNotRun(End - 4, "segunda falha");
    std::filesystem::remove_all(dir.File("status.json"));
    now = End + 600;
    // With the path free again, this record is written and carries one warning that tells of the
    // earlier failure.
    journal.RecordNotRun(End + 590, "terceira falha");

    const CycleRecord record = ReadStatusFile(dir.File("status.json"));
    EXPECT_EQ(record.LastError, "terceira falha");
    ASSERT_EQ(record.Warnings.size(), 1u);
    EXPECT_THAT(record.Warnings[0], ::testing::StartsWith("cannot write " + dir.File("status.json") + ": "));
    const std::string said = errors.str();
    // The error stream holds a single newline in all, so the failure was said only once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    now = End + 1200;
    journal.RecordNotRun(End + 1190, "quarta falha");
    // The earlier failure is told only once, so the record after the one that told it has no
    // warnings.
    EXPECT_TRUE(ReadStatusFile(dir.File("status.json")).Warnings.empty());
}

}  // namespace
}  // namespace quorvel::app
