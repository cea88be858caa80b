/*
 * Tests DailyLogFile, which writes each line to a file named after the day its injected clock
 * returns, in a folder it makes on the first line. Each test builds one on a TempDir with a count
 * of days to keep, an error stream and a clock lambda; the test changes the returned DateTime
 * between AddLine calls to cross a day or a second. The checks cover file names, conversion to
 * UTF-8, permissions whatever the umask, appending to a file left earlier, removal of older files
 * and the reporting of failures. A failure is reported as one line per run of failures, and a
 * failed open is not tried again within the same clock second. When the tests run as root, the
 * read-only case runs in a child process under a private read-only bind mount.
 */
#include "app/daily_log_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using common::DateTime;

// A std::set sorts the names, so comparisons do not depend on directory order.
std::set<std::string> FileNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(DailyLogFile, LinesGoToTheFileOfTheirDayAsUtf8) {
    test_support::TempDir dir;
    const std::string folder = dir.File("logs");  // made on the first line
    // The last seconds of the year, so that a later line crosses a day, a month and a year at
    // once.
    DateTime now{2026, 12, 31, 23, 59, 58, 0};
    std::ostringstream errors;
    DailyLogFile log(folder, 30, errors, [&] { return now; });

    // The single-byte accented characters come out as two-byte UTF-8 sequences in the file.
    log.AddLine("31/12/2026 23:59:58 - Inicio da integra\xE7\xE3o");
    // The \r inside the line is written to the file as a newline, as the expected text shows.
    log.AddLine("31/12/2026 23:59:59 - Erro: a\rb");
    // The clock moves into the next year, so the next line opens a second file.
    now = {2027, 1, 1, 0, 0, 1, 0};
    log.AddLine("01/01/2027 00:00:01 - Final.");

    EXPECT_EQ(FileNames(folder),
              (std::set<std::string>{"integracao-2026-12-31.log", "integracao-2027-01-01.log"}));
    // Written and flushed line by line: readable while the sink is still open.
    EXPECT_EQ(test_support::ReadFile(folder + "/integracao-2026-12-31.log"),
              "31/12/2026 23:59:58 - Inicio da integra\xC3\xA7\xC3\xA3o\n31/12/2026 23:59:59 - Erro: a\nb\n");
    EXPECT_EQ(test_support::ReadFile(folder + "/integracao-2027-01-01.log"),
              "01/01/2027 00:00:01 - Final.\n");
    EXPECT_EQ(errors.str(), "");
}

// Whatever the umask, and also for a file an earlier run left readable by everyone.
TEST(DailyLogFile, TheFilesAreClosedToOtherUsers) {
    test_support::TempDir dir;
    dir.WriteFile("integracao-2026-12-13.log", "antes\n");
    // perms::all leaves the earlier file at 0777, which the log must narrow.
    fs::permissions(dir.File("integracao-2026-12-13.log"), fs::perms::all);
    std::ostringstream errors;
    DateTime now{2026, 12, 13, 8, 0, 0, 0};
    DailyLogFile log(dir.Path(), 30, errors, [&] { return now; });
    log.AddLine("um");
    now.Day = 14;
    // With umask 0 while the second day's file is made, its mode can come only from DailyLogFile;
    // the old mask is restored right after.
    const mode_t before = ::umask(0);
    log.AddLine("dois");
    ::umask(before);
    for (const char* name : {"integracao-2026-12-13.log", "integracao-2026-12-14.log"}) {
        SCOPED_TRACE(name);
        // Both files end at 0660: read and write for owner and group only.
        EXPECT_EQ(fs::status(dir.File(name)).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                                fs::perms::group_read |
                                                                fs::perms::group_write);
    }
    // The earlier content stays and the new line is appended after it.
    EXPECT_EQ(test_support::ReadFile(dir.File("integracao-2026-12-13.log")), "antes\num\n");
    EXPECT_EQ(errors.str(), "");
}

TEST(DailyLogFile, AppendsToTheDaysFileLeftByAnEarlierRun) {
    test_support::TempDir dir;
    dir.WriteFile("integracao-2026-12-13.log", "antes\n");
    std::ostringstream errors;
    DailyLogFile log(dir.Path(), 30, errors, [] { return DateTime{2026, 12, 13, 8, 0, 0, 0}; });
    log.AddLine("depois");
    EXPECT_EQ(test_support::ReadFile(dir.File("integracao-2026-12-13.log")), "antes\ndepois\n");
}

TEST(DailyLogFile, OpeningADaysFileRemovesTheFilesOlderThanTheDaysKept) {
    struct Case {
        int keepDays;
        std::set<std::string> left;
    };
    // Files not named integracao-YYYY-MM-DD.log are never removed, in any case: another extension,
    // another prefix or an unreadable date.
    const std::set<std::string> others{"integracao-2026-11-12.txt", "outro-2026-01-01.log",
                                       "integracao-xx.log"};
    // Today is 2026-12-13. Keeping 30 days keeps 2026-11-13 onward and removes 2026-11-12 and
    // 2025-12-13. Keeping 1 day keeps 2026-12-12 onward. Keeping 0 removes nothing. The file dated
    // after today is kept in every case.
    const Case cases[] = {
        {30,
         {"integracao-2026-11-13.log", "integracao-2026-12-12.log", "integracao-2026-12-13.log",
          "integracao-2027-01-01.log"}},
        {1, {"integracao-2026-12-12.log", "integracao-2026-12-13.log", "integracao-2027-01-01.log"}},
        {0,
         {"integracao-2025-12-13.log", "integracao-2026-11-12.log", "integracao-2026-11-13.log",
          "integracao-2026-12-12.log", "integracao-2026-12-13.log", "integracao-2027-01-01.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDays);
        test_support::TempDir dir;
        for (const char* name :
             {"integracao-2025-12-13.log", "integracao-2026-11-12.log", "integracao-2026-11-13.log",
              "integracao-2026-12-12.log", "integracao-2027-01-01.log"})
            dir.WriteFile(name, "x\n");
        for (const std::string& name : others) dir.WriteFile(name, "x\n");
        std::ostringstream errors;
        DailyLogFile log(dir.Path(), c.keepDays, errors, [] { return DateTime{2026, 12, 13, 10, 0, 0, 0}; });
        // Removal runs when the day's file is opened, so one line is needed to trigger it.
        log.AddLine("linha");

        std::set<std::string> expected = c.left;
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(FileNames(dir.Path()), expected);
        EXPECT_EQ(errors.str(), "");
    }
}

// Runs `write` in a child process in which `folder` is a read-only mount, and returns what it
// returned (or why the mount could not be made).
std::string UnderReadOnlyMount(const std::string& folder, std::string (*write)(const std::string&)) {
    // The child writes its result into the pipe, and the parent reads it until end of file.
    int channel[2];
    if (::pipe(channel) != 0) return "pipe: " + std::string(std::strerror(errno));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        // The child gets a new mount namespace made private, so its mounts do not reach the host.
        // It then binds the folder onto itself and remounts that bind read-only, since the flag
        // takes effect only on a remount.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            result = "cannot make a read-only mount: " + std::string(std::strerror(errno));
        } else {
            result = write(folder);
        }
        // The loop carries on after partial writes and stops on an error.
        for (std::size_t at = 0; at < result.size();) {
            const ssize_t n = ::write(channel[1], result.data() + at, result.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    // End of file comes only once the child exits, because the parent has already closed its own
    // write end.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// A log that cannot be written never stops the caller and is reported once, whatever the lines.
TEST(DailyLogFile, AFullOrUnwritableDiskIsReportedOnceAndTheLinesAreDropped) {
    struct Case {
        const char* name;
        // The returned folder is the one handed to DailyLogFile.
        std::string (*arrange)(const test_support::TempDir& dir);  // returns the log folder
        const char* reported;
    };
    const Case cases[] = {
        {"full disk",
         [](const test_support::TempDir& dir) {
             fs::create_directory(dir.File("logs"));
             // The day's file is a link to /dev/full, so it opens but every write fails with no
             // space left.
             fs::create_symlink("/dev/full", dir.File("logs/integracao-2026-12-13.log"));
             return dir.File("logs");
         },
         "quorvel: cannot write the log file "},
        {"folder that cannot be made",
         [](const test_support::TempDir& dir) {
             // A regular file stands where the parent folder should be, so arquivo/logs cannot be
             // created.
             dir.WriteFile("arquivo", "");
             return dir.File("arquivo/logs");
         },
         "quorvel: cannot make the log folder "},
        {"read-only folder",
         [](const test_support::TempDir& dir) {
             fs::create_directory(dir.File("logs"));
             // With read and exec only, the folder can be listed but no file can be created in it,
             // except by root.
             fs::permissions(dir.File("logs"), fs::perms::owner_read | fs::perms::owner_exec);
             return dir.File("logs");
         },
         "quorvel: cannot open the log file "},
    };
    // Two lines on the 13th and one on the 14th: three chances to report, and a change of day, yet
    // only one report is expected.
    const auto writeThreeLines = [](const std::string& folder) {
        std::ostringstream errors;
        DateTime now{2026, 12, 13, 10, 0, 0, 0};
        DailyLogFile log(folder, 30, errors, [&] { return now; });
        log.AddLine("um");
        log.AddLine("dois");
        now.Day = 14;
        log.AddLine("tres");
        return errors.str();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string folder = c.arrange(dir);
        // Permissions hold nobody back who runs as root (as CI does): a read-only mount does.
        const bool readOnly = std::string(c.name) == "read-only folder";
        // Root bypasses the permissions of the read-only case, so for root that case runs under a
        // read-only mount in a child process.
        const std::string reported = readOnly && ::geteuid() == 0
                                         ? UnderReadOnlyMount(folder, writeThreeLines)
                                         : writeThreeLines(folder);
        EXPECT_THAT(reported, ::testing::StartsWith(c.reported));
        EXPECT_THAT(reported, ::testing::EndsWith("; the program goes on without it\n"));
        // Exactly one newline means the failure was reported once over all three lines.
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
        std::error_code ignored;  // lets the folder be removed afterwards
        // Owner rights are restored so TempDir can remove the folder; an error is ignored, since
        // the folder may not exist.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

// A disk that recovers gets the lines again, without an attempt per line while it does not; each
// run of failures is reported once.
TEST(DailyLogFile, ALogThatCouldNotBeOpenedResumesOnceTheDiskRecovers) {
    test_support::TempDir dir;
    const std::string folder = dir.File("logs");
    // A regular file named logs blocks the log folder from being made.
    dir.WriteFile("logs", "");  // a file where the folder should be
    DateTime now{2026, 12, 13, 10, 0, 0, 0};
    std::ostringstream errors;
    DailyLogFile log(folder, 30, errors, [&] { return now; });
    const auto reports = [&errors] {
        const std::string text = errors.str();
        return std::count(text.begin(), text.end(), '\n');
    };

    log.AddLine("perdida 1");
    // Removing the file clears the way, but the clock has not moved yet.
    fs::remove(folder);
    log.AddLine("perdida 2");  // the same second: not tried again yet
    // The clock moves one second, so the next line tries again and makes the folder.
    now.Second = 1;
    log.AddLine("de volta");
    log.AddLine("seguinte");
    // Only the lines written after the recovery are in the file; the two before it are dropped.
    EXPECT_EQ(test_support::ReadFile(folder + "/integracao-2026-12-13.log"), "de volta\nseguinte\n");
    EXPECT_THAT(errors.str(), ::testing::StartsWith("quorvel: cannot make the log folder "));
    // The first run of failures is reported only once.
    EXPECT_EQ(reports(), 1);

    fs::remove_all(folder);
    // The path is blocked again. The line on the new day fails and makes a second report; the
    // retry one second later fails without another report.
    dir.WriteFile("logs", "");
    now.Day = 14;
    log.AddLine("perdida 3");
    now.Second = 2;
    log.AddLine("perdida 4");
    EXPECT_EQ(reports(), 2);
}

}  // namespace
}  // namespace quorvel::app
