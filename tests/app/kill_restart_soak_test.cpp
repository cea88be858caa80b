// Kill and restart: quorvel-ciclo ended at seeded random moments of its cycles, by SIGTERM or by
// SIGKILL, against the stand-in service on a sample restaurant database, then run to a clean
// end. What the service holds is compared with an uninterrupted run on an identical database.
//
// QUORVEL_SOAK_SEED=N draws other kill moments; each run prints the number it used.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/status_file.h"
#include "catalogue/catalogo.h"
#include "catalogue/member_name.h"
#include "data/connection.h"
#include "tests/support/fresh_database.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"

extern char** environ;

namespace quorvel::app {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* Login = "caixa@loja.example";
constexpr const char* Password = "segredo";
// Persons and products grow as the size, orders as three times it, items as ten times it: a full
// first synchronisation of a few hundred creations.
constexpr int SampleSize = 20;
constexpr int Rounds = 14;
constexpr int NewRowsPerRound = 40;

unsigned Seed() {
    const char* given = std::getenv("QUORVEL_SOAK_SEED");
    return given != nullptr && *given != '\0' ? static_cast<unsigned>(std::stoul(given)) : 20261213u;
}

// The stand-in service and a sample database made for it, in a program folder of their own.
class Shop {
public:
    Shop() : service_(Options()) {
        service_.Start();
        folder_ = std::make_unique<test_support::SampleProgramFolder>(ERP_SAMPLE_EXE, SampleSize,
                                                                      service_.BaseUrl(), Login, Password);
    }

    standin::BalcoraStandin& Service() { return service_; }
    std::string File(const std::string& name) const { return folder_->File(name); }

    // Starts one quorvel-ciclo on the folder; its output goes to out.txt.
    pid_t Start() const {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, File("out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::string(*variable).rfind("QUORVEL_DIR=", 0) != 0) environment.emplace_back(*variable);
        }
        environment.push_back("QUORVEL_DIR=" + folder_->Folder());
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        char program[] = QUORVEL_CICLO_EXE;
        char* argv[] = {program, nullptr};
        pid_t child = -1;
        const int failed = posix_spawn(&child, program, &files, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&files);
        return failed == 0 ? child : -1;
    }

    // One cycle run to its end; its exit status (-1 when it did not exit normally).
    int RunCycle() const {
        const pid_t child = Start();
        int raw = 0;
        if (child <= 0 || waitpid(child, &raw, 0) != child) return -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Runs statements on the database, each committed on its own. Only while no cycle runs: an
    // embedded database is opened by one process at a time.
    void Execute(const std::vector<std::string>& statements) const {
        data::Connection connection;
        connection.SetParams(Params());
        for (const std::string& sql : statements) connection.Execute(sql);
        connection.Close();
    }

    std::vector<std::vector<std::string>> Query(const std::string& sql) const {
        data::Connection connection;
        connection.SetParams(Params());
        auto rows = test_support::QueryRows(connection, sql);
        connection.Close();
        return rows;
    }

    // The local keys mapped per table.
    std::map<std::string, std::set<std::string>> MappedKeys() const {
        std::map<std::string, std::set<std::string>> keys;
        for (const auto& row : Query("SELECT TABELA, CODIGO FROM INTEGRACAO")) keys[row[0]].insert(row[1]);
        return keys;
    }

private:
    static standin::StandinOptions Options() {
        standin::StandinOptions options;
        options.Accounts.push_back({Login, Password});
        return options;
    }
    std::vector<std::string> Params() const {
        return test_support::DatabaseIniLines(folder_->DatabaseFile());
    }

    standin::BalcoraStandin service_;
    std::unique_ptr<test_support::SampleProgramFolder> folder_;
};

// What an uninterrupted run leaves: the keys mapped per table once the cycles send nothing
// new, and how long the full first synchronisation took (the moments of the kills are drawn
// within it, so that they fall inside cycles on a slow machine as on a fast one).
struct Reference {
    std::map<std::string, std::set<std::string>> mapped;
    Clock::duration firstCycle{};
};

const Reference& Uninterrupted() {
    static const Reference reference = [] {
        Reference r;
        Shop shop;
        const auto start = Clock::now();
        EXPECT_EQ(shop.RunCycle(), 0) << test_support::ReadFile(shop.File("out.txt"));
        r.firstCycle = Clock::now() - start;
        EXPECT_EQ(shop.RunCycle(), 0);
        EXPECT_EQ(shop.RunCycle(), 0);
        r.mapped = shop.MappedKeys();
        return r;
    }();
    return reference;
}

// Waits until the child's output holds `text` or the child has ended (at most 20 s).
void AwaitOutput(const Shop& shop, pid_t child, const std::string& text) {
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < limit &&
           test_support::ReadFile(shop.File("out.txt")).find(text) == std::string::npos) {
        siginfo_t state{};
        if (waitid(P_PID, static_cast<id_t>(child), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            state.si_pid == child)
            return;  // ended already; still to be waited for
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Ends the child with `signal` after `after`; returns its raw wait status.
int KillAfter(pid_t child, int signal, Clock::duration after, bool& endedWithin20s) {
    std::this_thread::sleep_for(after);
    kill(child, signal);
    int raw = 0;
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &raw, WNOHANG) != child) {
        if (Clock::now() > limit) {
            endedWithin20s = false;
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
            return raw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    endedWithin20s = true;
    return raw;
}

struct SoakOutcome {
    int stoppedInACycle = 0;  // rounds whose log says where the cycle stopped (SIGTERM)
    int killed = 0;           // rounds the signal ended before the cycle's own end
    std::size_t serviceRecords = 0;
    std::size_t mappingRows = 0;
    std::size_t named = 0;  // possible duplicates the cycles named (status.json keeps them all)
};

// The rounds, then clean cycles, then every check that holds whatever the signal. Between
// rounds a few products change, so that updates are at stake as well as creations.
SoakOutcome Soak(int signal) {
    const Reference& reference = Uninterrupted();
    const unsigned seed = Seed() + static_cast<unsigned>(signal);
    std::cout << "soak seed " << seed << " (QUORVEL_SOAK_SEED=" << Seed() << "), first synchronisation "
              << std::chrono::duration_cast<std::chrono::milliseconds>(reference.firstCycle).count()
              << " ms\n";
    std::mt19937 random(seed);
    // Three rounds in four count their moment from the cycle's start, so that it falls in the
    // passes however long the start-up takes on a busy machine; the others from the process's
    // start, so that start-up and login are at stake too.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(reference.firstCycle) / 3;
    std::uniform_int_distribution<long long> moment(0, span.count());
    std::uniform_int_distribution<int> quarter(0, 3);

    Shop shop;
    SoakOutcome outcome;
    auto expected = reference.mapped;
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // New work for every round once the first synchronisation is through: creations
        // (where a kill may duplicate) and updates.
        const int first = 1000 + round * 100;
        for (int code = first; code < first + NewRowsPerRound; ++code)
            expected["MOEDA"].insert(std::to_string(code));
        shop.Execute(
            {"EXECUTE BLOCK AS DECLARE C INTEGER = " + std::to_string(first) + "; BEGIN WHILE (C < " +
                 std::to_string(first + NewRowsPerRound) +
                 ") DO BEGIN INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO) VALUES (:C, 'Soak', "
                 "'D'); C = C + 1; END END",
             "UPDATE PRODUTO SET PRO_DESCRICAO = 'Soak " + std::to_string(round) +
                 "' WHERE MOD(CODPRODUTO, 7) = " + std::to_string(round % 7)});
        const pid_t child = shop.Start();
        EXPECT_GT(child, 0);
        if (child <= 0) break;
        const bool fromTheCycle = quarter(random) != 0;
        const std::chrono::microseconds after(moment(random));
        if (fromTheCycle) AwaitOutput(shop, child, "Inicio da integra");
        bool ended = false;
        const int raw = KillAfter(child, signal, after, ended);
        const std::string out = test_support::ReadFile(shop.File("out.txt"));
        if (signal == SIGTERM) {
            // Ended on its own terms and soon: no crash, no ignored signal. Before its database
            // is attached the process keeps the default action and ends by the signal itself.
            EXPECT_TRUE(ended) << out;
            const bool beforeAttaching = WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM &&
                                         out.find("Inicio da integra") == std::string::npos;
            EXPECT_TRUE(WIFEXITED(raw) || beforeAttaching) << "raw status " << raw << "\n" << out;
            if (WIFEXITED(raw) && WEXITSTATUS(raw) == 2) ++outcome.killed;
            if (out.find("interrompida a pedido") != std::string::npos) ++outcome.stoppedInACycle;
        } else if (WIFSIGNALED(raw)) {
            ++outcome.killed;
        }
    }

    // A window ends at the whole second its cycle starts in: rows changed in that second wait for
    // a cycle of a later second. The clean cycles take well under a second here, so they start
    // after the second of the last round's changes, or they could all leave those to the next.
    const auto lastChanges = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    while (std::chrono::system_clock::now() < lastChanges + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int status = -1;
    for (int clean = 0; clean < 3; ++clean) status = shop.RunCycle();
    EXPECT_EQ(status, 0) << test_support::ReadFile(shop.File("out.txt"));

    // Nothing lost: every key the uninterrupted run mapped is mapped, with the rows added
    // meanwhile, and no other.
    EXPECT_EQ(shop.MappedKeys(), expected);
    // One mapping row per key.
    EXPECT_THAT(
        shop.Query("SELECT TABELA, CODIGO FROM INTEGRACAO GROUP BY TABELA, CODIGO HAVING COUNT(*) > 1"),
        IsEmpty());
    // Every record the service holds twice is among those the cycles named, table by table.
    std::map<std::string, std::size_t> named;
    for (const auto& duplicate : ReadStatusFile(shop.File("status.json")).PossibleDuplicates)
        ++named[duplicate.Table];
    // Every mapping names a record the service holds.
    std::map<std::string, std::set<std::string>> mappedIds;
    for (const auto& row : shop.Query("SELECT TABELA, ID FROM INTEGRACAO")) mappedIds[row[0]].insert(row[1]);
    for (const auto& entity : catalogue::Catalogo()) {
        const auto records = shop.Service().Records(entity.Resource);
        for (const auto& id : mappedIds[entity.Tabela]) {
            EXPECT_EQ(records.count(std::stoi(id)), 1u) << entity.Tabela << " id " << id;
        }
        EXPECT_LE(records.size(), mappedIds[entity.Tabela].size() + named[entity.Tabela]) << entity.Tabela;
        outcome.serviceRecords += records.size();
        outcome.mappingRows += mappedIds[entity.Tabela].size();
        outcome.named += named[entity.Tabela];
    }
    // The last change of every product reached the service.
    const auto products = shop.Service().Records("produtos");
    const std::string member = catalogue::NomeMembro("PRO_DESCRICAO");
    for (const auto& row : shop.Query("SELECT I.ID, P.PRO_DESCRICAO FROM PRODUTO P JOIN INTEGRACAO I ON "
                                      "I.TABELA = 'PRODUTO' AND I.CODIGO = P.CODPRODUTO")) {
        const auto record = products.find(std::stoi(row[0]));
        if (record == products.end()) continue;  // reported above
        EXPECT_EQ(record->second.value(member, std::string()), row[1]) << "product id " << row[0];
    }
    return outcome;
}

// SIGTERM stops a cycle between two rows: the row being sent is mapped before the process
// ends, so nothing is created twice and the unfinished tables come back whole.
TEST(KillRestartSoak, SigtermAtRandomMomentsLosesAndDuplicatesNothing) {
    const SoakOutcome outcome = Soak(SIGTERM);
    std::cout << "SIGTERM soak: " << outcome.killed << " of " << Rounds << " rounds stopped, "
              << outcome.stoppedInACycle << " of them inside the passes\n";
    // The moments did fall inside cycles, most of them inside the passes.
    EXPECT_GE(outcome.stoppedInACycle, Rounds / 3);
    EXPECT_EQ(outcome.serviceRecords, outcome.mappingRows);
    EXPECT_EQ(outcome.named, 0u) << "a stop names no possible duplicate";
}

// SIGKILL gives no chance to stop: nothing is lost all the same, and a record is created twice
// only when the kill falls between the service's answer to its creation and the commit of its
// mapping row; each such kill leaves one record the service holds unmapped, which the next cycle
// names among at most two (the creation out and the row read ahead of it).
TEST(KillRestartSoak, SigkillAtRandomMomentsLosesNothing) {
    const SoakOutcome outcome = Soak(SIGKILL);
    std::cout << "SIGKILL soak: " << outcome.killed << " of " << Rounds << " rounds killed, "
              << outcome.serviceRecords - outcome.mappingRows << " record(s) created twice, " << outcome.named
              << " named\n";
    EXPECT_GE(outcome.killed, Rounds / 3);
    EXPECT_GE(outcome.serviceRecords, outcome.mappingRows);
    EXPECT_LE(outcome.serviceRecords - outcome.mappingRows, static_cast<std::size_t>(outcome.killed));
    EXPECT_LE(outcome.named, 2u * static_cast<std::size_t>(outcome.killed));
}

}  // namespace
}  // namespace quorvel::app
