/*
 * Tests CreationJournal, a tab-separated file of CriacaoPendente entries holding a table, a key,
 * seconds and an optional identifier. Acrescentar appends a line, and Ler reads the lines back,
 * keeping only the last line for each entry. Substituir rewrites the file and removes it when
 * given nothing. A malformed or unwritable file raises common::Exception naming the path.
 */
#include "integration/creation_journal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace quorvel::integration {
namespace {

using test_support::TempDir;

// stat succeeding means the path exists; used to see that an empty replacement deletes the file.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

TEST(CreationJournal, KeepsWhatWasAppendedOncePerKeyTheLaterLineWinning) {
    TempDir dir;
    CreationJournal journal(dir.File("j.txt"));
    // A journal whose file was never written reads as empty rather than failing.
    EXPECT_TRUE(journal.Ler().empty()) << "no file: nothing in flight";
    journal.Acrescentar({"MOEDA", 1, 1800000000, std::nullopt});
    journal.Acrescentar({"PESSOA", -7, 1800000001, std::nullopt});
    // Same table, key and time as the first line, now with identifier 57; Ler keeps only this
    // later line and places it after PESSOA.
    journal.Acrescentar({"MOEDA", 1, 1800000000, 57});
    // Another instance of the journal, as the next run of the program reads it.
    EXPECT_EQ(CreationJournal(dir.File("j.txt")).Ler(),
              (std::vector<CriacaoPendente>{{"PESSOA", -7, 1800000001, std::nullopt},
                                            {"MOEDA", 1, 1800000000, 57}}));

    // The file is rewritten to this one entry, and the next append adds to the rewritten file.
    journal.Substituir({{"MOEDA", 1, 1800000000, 57}});
    journal.Acrescentar({"BANCO", 3, 1800000002, std::nullopt});
    EXPECT_EQ(journal.Ler(), (std::vector<CriacaoPendente>{{"MOEDA", 1, 1800000000, 57},
                                                           {"BANCO", 3, 1800000002, std::nullopt}}))
        << "appends after a replacement go to the new file";
    journal.Substituir({});
    EXPECT_FALSE(Exists(dir.File("j.txt")));
    EXPECT_TRUE(journal.Ler().empty());
}

TEST(CreationJournal, ALastLineCutShortIsAnAppendThatNeverCompletedAndIsLeftOut) {
    TempDir dir;
    // The second line has no final newline, so it is left out instead of being reported as
    // malformed.
    dir.WriteFile("j.txt", "MOEDA\t1\t1800000000\nMOEDA\t2\t18000");
    EXPECT_EQ(CreationJournal(dir.File("j.txt")).Ler(),
              (std::vector<CriacaoPendente>{{"MOEDA", 1, 1800000000, std::nullopt}}));
}

TEST(CreationJournal, AFileThatIsNoJournalIsRefusedNamingItsLine) {
    const char* const cases[] = {
        "MOEDA\t1\n",                       // too few fields
        "MOEDA\tum\t1800000000\n",          // key not a number
        "MOEDA\t1\t1800000000\t57x\n",      // identifier not a number
        "\t1\t1800000000\n",                // no table
        "MOEDA\t1\t1800000000\t57\t9\n",    // too many fields
        "MOEDA\t99999999999\t1800000000\n"  // key beyond 32 bits
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        TempDir dir;
        dir.WriteFile("j.txt", std::string("BANCO\t1\t1800000000\n") + content);
        EXPECT_THROW_MESSAGE(CreationJournal(dir.File("j.txt")).Ler(), common::Exception,
                             dir.File("j.txt") + ", line 2: not a creation in flight");
    }
}

TEST(CreationJournal, AFolderThatCannotHoldTheJournalIsNamedInTheError) {
    TempDir dir;
    // The subfolder does not exist and is not created, so the first append fails with the system's
    // error text.
    CreationJournal journal(dir.File("missing/j.txt"));
    EXPECT_THROW_MESSAGE(journal.Acrescentar({"MOEDA", 1, 1800000000, std::nullopt}), common::Exception,
                         "cannot write " + dir.File("missing/j.txt") + ": No such file or directory");
}

}  // namespace
}  // namespace quorvel::integration
