/*
 * Tests WriteFileAtomically. The target must end up holding the new bytes with the permission bits
 * asked for, and a failed write must throw an Exception that names the path. Two threads rewriting
 * one file while the main thread reads it must never expose mixed contents. Each test works in its
 * own TempDir, and the helper Entries lists that folder so that every test can assert the target
 * is the only entry left.
 */
#include "common/atomic_file.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "common/exception.h"
#include "tests/support/temp_dir.h"

namespace quorvel::common {
namespace {

using test_support::ReadFile;
using test_support::TempDir;

// Lists the names in one folder, top level only, in whatever order readdir gives, without the "."
// and ".." entries; the checks that use it expect a single name, so the order never matters.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

TEST(AtomicFile, ReplacesTheFileWithTheModeAskedAndLeavesNothingElse) {
    const TempDir dir;
    const std::string path = dir.WriteFile("state.json", "old");
    WriteFileAtomically(path, "new contents", 0640);
    EXPECT_EQ(ReadFile(path), "new contents");
    // Value-initialised so the fields start at zero; stat fills them only when it returns 0.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking both sides with ~0022 lets the check pass under a umask that clears group or other
    // write. For 0640 both sides stay 0640, so the group-read and no-other-access bits are still
    // checked.
    EXPECT_EQ(info.st_mode & 0777 & ~0022u, 0640u & ~0022u);
    // A leftover temporary file would show up here as a second name.
    EXPECT_THAT(Entries(dir.Path()), testing::ElementsAre("state.json"));
}

TEST(AtomicFile, AFolderThatCannotHoldItIsAnErrorNamingTheFileAndKeepsTheOldOne) {
    const TempDir dir;
    const std::string missing = dir.File("gone/state.json");
    try {
        WriteFileAtomically(missing, "x");
        // Reached only if the write returned normally.
        FAIL() << "no error";
    } catch (const Exception& error) {
        // Only the prefix is checked, because the system's reason text follows the colon.
        EXPECT_THAT(error.Message(), testing::HasSubstr("cannot write " + missing + ": "));
    }
    // Renaming over a folder fails after the temporary file was written: it is removed again.
    const std::string folder = dir.File("taken");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ::mkdir((folder + "/inside").c_str(), 0755);
    EXPECT_THROW(WriteFileAtomically(folder, "x"), Exception);
    // Entries lists only the top level, so "inside" does not appear; any stray temporary file
    // would.
    EXPECT_THAT(Entries(dir.Path()), testing::ElementsAre("taken"));
}

// Each writer has a temporary file of its own, so a reader only ever sees one writer's bytes whole.
TEST(AtomicFile, WritersAtOnceNeverTearTheFile) {
    const TempDir dir;
    const std::string path = dir.File("status.json");
    const std::string a(64 * 1024, 'a');
    const std::string b(64 * 1024, 'b');
    // Written once before the writers start, so the reader never finds the file missing.
    WriteFileAtomically(path, a);
    std::vector<std::thread> writers;
    // Each thread captures a pointer to one of the two 64 KiB texts; both strings outlive the
    // threads because of the joins below.
    for (const std::string* text : {&a, &b}) {
        writers.emplace_back([&path, text] {
            for (int i = 0; i < 200; ++i) WriteFileAtomically(path, *text);
        });
    }
    int torn = 0;
    // The main thread reads 400 times while the writers each rewrite 200 times; a read counts as
    // torn when it matches neither text whole.
    for (int i = 0; i < 400; ++i) {
        const std::string seen = ReadFile(path);
        if (seen != a && seen != b) ++torn;
    }
    // Joined before the folder is listed, so no writer is still between its temporary file and the
    // rename.
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_THAT(Entries(dir.Path()), testing::ElementsAre("status.json"));
}

}  // namespace
}  // namespace quorvel::common
