#include "app/ciclo_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/shell_test_bed.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun RunCiclo(const std::string& folder) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCicloCommand(ProgramFolders::Portable(folder), out, err);
    return {status, out.str(), err.str()};
}

// UTF-8, as the command writes its output.
constexpr const char* CycleStart = "Inicio da integra\xC3\xA7\xC3\xA3o";

TEST(CicloCommand, CleanCycleExitsZero) {
    ShellTestBed bed;
    const CommandRun run = RunCiclo(bed.Folder());
    EXPECT_EQ(run.status, CicloClean) << run.err;
    EXPECT_THAT(run.err, IsEmpty());
    EXPECT_THAT(run.out, HasSubstr(CycleStart));
    EXPECT_THAT(run.out, HasSubstr("Qtde de Inserts.: 3\n"));
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);
    EXPECT_EQ(bed.Service.LoginCount(), 1);
}

TEST(CicloCommand, FailedRecordsExitOneAfterAFullCycle) {
    ShellTestBed bed;
    bed.Service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500});
    const CommandRun run = RunCiclo(bed.Folder());
    EXPECT_EQ(run.status, CicloRecordErrors) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Qtde de Erros...: 1\n"));
    EXPECT_THAT(run.out, HasSubstr("Update para evitar bugs!"));
    EXPECT_EQ(bed.Service.Records("moedas").size(), 1u);
}

TEST(CicloCommand, CycleThatCannotRunExitsTwoAndSaysWhy) {
    struct Case {
        const char* name;
        void (*arrange)(ShellTestBed&);
        const char* err;
    };
    const Case cases[] = {
        {"no URL", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_URL"); },
         "Aviso: Voc\xC3\xAA precisa informar a URL do Balcora!\n"},
        {"no login", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_LOGIN"); },
         "Aviso: Voc\xC3\xAA precisa informar o LOGIN do Balcora!\n"},
        {"no password", [](ShellTestBed& b) { b.ClearSetting("PARG_BALCORA_SENHA"); },
         "Aviso: Voc\xC3\xAA precisa informar a SENHA do Balcora!\n"},
        {"login refused", [](ShellTestBed& b) { b.Service.FailLogins(true); }, "Aviso: HTTP Error: 401\n"},
        {"unknown key in integracao.ini",
         [](ShellTestBed& b) { b.WriteFile("integracao.ini", "DiasLog=3\n"); },
         "integracao.ini, line 1: unknown key \"DiasLog\"\n"},
        {"requests in flight out of range",
         [](ShellTestBed& b) { b.WriteFile("integracao.ini", "RequisicoesSimultaneas=17\n"); },
         "integracao.ini, line 1: \"17\" is not a valid RequisicoesSimultaneas"},
        {"bookkeeping table gone",
         [](ShellTestBed& b) { b.Database.Execute("DROP TABLE INTEGRACAO_TABELA"); }, "INTEGRACAO_TABELA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestBed bed;
        c.arrange(bed);
        const CommandRun run = RunCiclo(bed.Folder());
        EXPECT_EQ(run.status, CicloNotRun);
        EXPECT_THAT(run.err, HasSubstr(c.err));
        EXPECT_EQ(bed.Service.Records("moedas").size(), 0u);
    }
}

TEST(CicloCommand, EveryStartLogsInAgainSinceTheTokenIsNotStored) {
    ShellTestBed bed;
    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    EXPECT_EQ(bed.Service.LoginCount(), 2);
    const auto rows = bed.Database.Query("SELECT PARG_BALCORA_TOKEN FROM PAR_GERAL");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "");
}

TEST(CicloCommand, TheSettingsFileSetsTheRequestsInFlight) {
    ShellTestBed bed;
    bed.Database.Execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 140) DO BEGIN INSERT INTO MOEDA "
        "(CODMOEDA, MOE_DESCRICAO) VALUES (:I, 'MOEDA ' || :I); I = I + 1; END END");
    // The cycle's window ends at its start, to the second: the rows must be older than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    bed.Service.DelayAnswers(std::chrono::milliseconds(5));
    bed.WriteFile("integracao.ini", "RequisicoesSimultaneas=4\n");
    const CommandRun run = RunCiclo(bed.Folder());
    EXPECT_EQ(run.status, CicloClean) << run.err;
    EXPECT_EQ(bed.Service.Records("moedas").size(), 42u);
    int most = 0;
    for (const auto& request : bed.Service.Requests()) most = std::max(most, request.InFlight);
    EXPECT_GT(most, 1);
    EXPECT_LE(most, 4);
}

// The executable itself, on a program folder whose database.ini is missing or unusable: the
// connection message on standard error, then status 2 - never a crash.
TEST(CicloExecutable, UnusableDatabaseIniExitsTwo) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not a parameter list", "\x01\x02 lixo\nsem sentido"},
        {"database file absent",
         "DriverName=Interbase\r\nDatabase=/nao/existe/ERP.FDB\r\nUser_Name=SYSDBA\r\n"
         "Password=masterkey\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        if (c.content != nullptr) folder.WriteFile("database.ini", c.content);
        const std::string command = "QUORVEL_DIR='" + folder.Folder() + "' '" QUORVEL_CICLO_EXE "' >'" +
                                    folder.File("out.txt") + "' 2>'" + folder.File("err.txt") + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << "raw status " << raw;
        EXPECT_EQ(WEXITSTATUS(raw), CicloNotRun);
        const std::string err = test_support::ReadFile(folder.File("err.txt"));
        EXPECT_THAT(
            err, ::testing::StartsWith("N\xC3\xA3o foi possivel conectar com a base de dados, verifique se o "
                                       "caminho est\xC3\xA1 correto no arquivo: database.ini\n"));
        EXPECT_THAT(test_support::ReadFile(folder.File("out.txt")), IsEmpty());
    }
}

// Every run leaves its record, read back by --status: a clean cycle, then a run whose database
// cannot be reached.
TEST(CicloExecutable, EachRunIsRecordedAndStatusJudgesTheLastOne) {
    ShellTestBed bed;
    const auto run = [&](const char* arguments) {
        const std::string command = "QUORVEL_DIR='" + bed.Folder() + "' '" QUORVEL_CICLO_EXE "' " +
                                    arguments + " >'" + bed.File("out.txt") + "' 2>'" + bed.File("err.txt") +
                                    "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("--status"), 3);
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")),
                ::testing::StartsWith("UNKNOWN: no cycle on record"));

    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);  // in this process, which holds the database
    EXPECT_EQ(run("--status"), 0);
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")), ::testing::StartsWith("OK: last cycle ended "));
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")), HasSubstr("  MOEDA: 2 sent, 0 failed\n"));

    std::filesystem::remove(bed.File("database.ini"));
    EXPECT_EQ(run(""), CicloNotRun);
    EXPECT_EQ(run("--status"), 2);
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")),
                HasSubstr("Last error: The connection parameters name no database"));
}

// The command line is read before anything else: neither option needs a program folder.
TEST(CicloExecutable, HelpAndVersionPrintAndExitZeroAndAWrongOptionExitsTwo) {
    struct Case {
        const char* arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"--version", CicloClean, "quorvel-ciclo " QUORVEL_VERSION "\n", ""},
        {"--help", CicloClean, "Usage: quorvel-ciclo [OPTION]...\n", ""},
        {"--bogus", CicloNotRun, "",
         "quorvel-ciclo: unknown option '--bogus'\nTry 'quorvel-ciclo --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        test_support::TempDir folder;
        const std::string command = "QUORVEL_DIR='" + folder.Folder() + "' '" QUORVEL_CICLO_EXE "' " +
                                    c.arguments + " >'" + folder.File("out.txt") + "' 2>'" +
                                    folder.File("err.txt") + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << "raw status " << raw;
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string out = test_support::ReadFile(folder.File("out.txt"));
        if (*c.out == '\0') {
            EXPECT_THAT(out, IsEmpty());
        } else {
            EXPECT_THAT(out, ::testing::StartsWith(c.out));
        }
        EXPECT_EQ(test_support::ReadFile(folder.File("err.txt")), c.err);
        EXPECT_FALSE(std::filesystem::exists(folder.File("downloads")));
    }
}

}  // namespace
}  // namespace quorvel::app
