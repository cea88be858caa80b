// Two instances of the program on one database: only one cycle runs at a time, and a killed
// instance leaves nothing behind that would hold the next cycle back. Instances in processes of
// their own share a database only through a Firebird server; the embedded engine refuses the
// second process outright.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/ciclo_command.h"
#include "tests/app/ciclo_process.h"
#include "tests/app/shell_test_bed.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

bool ThroughServer() {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    return server != nullptr && *server != '\0';
}

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// UTF-8, as the command writes its output.
constexpr const char* SkipLine =
    " - Outra inst\xC3\xA2ncia est\xC3\xA1 sincronizando este banco de dados; ciclo ignorado\n";

std::vector<std::string> Creations(const standin::BalcoraStandin& service) {
    std::vector<std::string> paths;
    for (const auto& r : service.Requests())
        if (r.Method == "POST" && r.Path != "/sessions") paths.push_back(r.Path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(OneCycleAtATime, TwoCyclesStartedTogetherCreateEveryRecordOnce) {
    if (!ThroughServer()) GTEST_SKIP() << "processes share a database only through a Firebird server";
    ShellTestBed bed;
    test_support::TempDir terminal2;  // a second installation on the same database
    bed.Database.WriteDatabaseIni(terminal2.Folder());
    // The cycle that takes the lock waits for its first creation's answer until the other one
    // has ended, so that the two overlap whatever the processes' start-up times.
    bed.Service.HoldAnswers();

    CicloProcess first(bed.Folder());
    CicloProcess second(terminal2.Folder());
    const bool oneEnded = WaitFor([&] { return first.Ended() || second.Ended(); }, std::chrono::seconds(60));
    const bool holderWaits = bed.Service.WaitForHeldAnswers(1, std::chrono::seconds(60));
    bed.Service.ReleaseAnswers();
    EXPECT_TRUE(oneEnded);
    EXPECT_TRUE(holderWaits);
    const int statuses[] = {first.Wait(), second.Wait()};
    ASSERT_THAT(statuses, ::testing::UnorderedElementsAre(CicloClean, CicloOtherInstance))
        << first.Out() << first.Err() << second.Out() << second.Err();

    EXPECT_EQ(Creations(bed.Service), (std::vector<std::string>{"/moedas", "/moedas", "/pargerals"}));
    EXPECT_EQ(bed.Database.Query("SELECT TABELA, CODIGO, COUNT(*) FROM INTEGRACAO GROUP BY TABELA, CODIGO"),
              (std::vector<std::vector<std::string>>{
                  {"MOEDA", "1", "1"}, {"MOEDA", "2", "1"}, {"PAR_GERAL", "1", "1"}}));

    const bool firstSkipped = statuses[0] == CicloOtherInstance;
    const CicloProcess& skipped = firstSkipped ? first : second;
    const std::string skippedFolder = firstSkipped ? bed.Folder() : terminal2.Folder();
    EXPECT_THAT(skipped.Out(), HasSubstr(SkipLine));
    EXPECT_THAT(skipped.Out(), Not(HasSubstr("Inicio da integra")));
    EXPECT_THAT((firstSkipped ? second : first).Out(), Not(HasSubstr("Outra inst")));

    const std::string status = "QUORVEL_DIR='" + skippedFolder + "' '" QUORVEL_CICLO_EXE "' --status >'" +
                               skippedFolder + "status.txt'";
    const int raw = std::system(status.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << "raw status " << raw;
    EXPECT_THAT(test_support::ReadFile(skippedFolder + "status.txt"),
                ::testing::MatchesRegex("WARNING: last cycle ended [-0-9T:]+Z, skipped, another instance was "
                                        "synchronising the database \\(exit status 4\\)\n(.|\n)*"));
}

TEST(OneCycleAtATime, ACycleKilledMidwayHoldsTheNextOneBackNoLonger) {
    if (!ThroughServer()) GTEST_SKIP() << "processes share a database only through a Firebird server";
    ShellTestBed bed;
    bed.Service.HoldAnswers();
    {
        CicloProcess killed(bed.Folder());
        ASSERT_TRUE(bed.Service.WaitForHeldAnswers(1, std::chrono::seconds(60)))
            << killed.Out() << killed.Err();
        killed.Kill();  // while it waits for the service's answer to its first creation
    }
    bed.Service.ReleaseAnswers();
    // The server ends the attachment of a process whose connection closed, and its transactions.
    ASSERT_TRUE(WaitFor(
        [&] {
            return bed.Database.Query(
                       "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                       "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")[0][0] == "0";
        },
        std::chrono::seconds(30)));

    CicloProcess next(bed.Folder());
    EXPECT_EQ(next.Wait(), CicloClean) << next.Out() << next.Err();
    EXPECT_THAT(next.Out(), HasSubstr("Qtde de Inserts.: 3\n"));
    EXPECT_EQ(bed.Database.Query("SELECT COUNT(*) FROM INTEGRACAO")[0][0], "3");
}

// While the command waits for the service in a late table, the earlier tables' reads are over: its
// attachment holds the cycle's lock (the one read-write transaction) and at most the current
// pass's read-only one.
TEST(OneCycleAtATime, MidCycleTheCommandHoldsItsLockAndAtMostThePassRows) {
    if (!ThroughServer())
        GTEST_SKIP() << "the test sees another process's transactions only through a server";
    ShellTestBed bed;
    bed.Service.HoldAnswers("/pargerals");
    CicloProcess ciclo(bed.Folder());
    const bool held = bed.Service.WaitForHeldAnswers(1, std::chrono::seconds(60));
    // Read while the service holds its answer back: whether each transaction is read-only.
    const auto readOnly = bed.Database.Query(
        "SELECT T.MON$READ_ONLY FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
        "T.MON$ATTACHMENT_ID WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0 "
        "ORDER BY 1");
    bed.Service.ReleaseAnswers();
    ASSERT_TRUE(held) << ciclo.Out() << ciclo.Err();
    const std::vector<std::string> lock{"0"};
    const std::vector<std::string> passRows{"1"};
    EXPECT_THAT(readOnly,
                ::testing::AnyOf(::testing::ElementsAre(lock), ::testing::ElementsAre(lock, passRows)))
        << readOnly.size() << " transactions";
    EXPECT_EQ(ciclo.Wait(), CicloClean) << ciclo.Out() << ciclo.Err();
}

// The embedded engine lets one process open a database file; the second is told why it cannot.
TEST(OneCycleAtATime, AFileTheEmbeddedEngineHasOpenInAnotherProcessIsRefusedClearly) {
    if (ThroughServer()) GTEST_SKIP() << "only the embedded engine holds a file for one process";
    ShellTestBed bed;  // this process has the database open
    CicloProcess second(bed.Folder());
    EXPECT_EQ(second.Wait(), CicloNotRun);
    EXPECT_THAT(second.Err(),
                HasSubstr("O arquivo do banco de dados j\xC3\xA1 est\xC3\xA1 aberto por outro programa neste "
                          "computador"));
    EXPECT_THAT(second.Err(), HasSubstr("Database already opened with engine instance"));
    EXPECT_TRUE(Creations(bed.Service).empty());
}

}  // namespace
}  // namespace quorvel::app
