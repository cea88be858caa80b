/*
 * Tests the quorvel-ciclo command in two ways: in-process through RunCicloCommand on a
 * ShellTestBed, and as the built executable started through std::system with QUORVEL_DIR naming
 * its folder. The ShellTestBed holds a program folder, a database and a test service. Checks cover
 * the exit status, both output streams, the records the service received, the log files and
 * status.json as read back by ReadStatusFile or ReportStatus. A cycle's exit status is compared
 * with the named Ciclo constants, and --status with the plain numbers it returns. Several tests
 * sleep just over a second, because a cycle's window is cut to whole seconds.
 */
#include "app/ciclo_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/box_notices.h"
#include "app/caption_panel.h"
#include "app/cycle_journal.h"
#include "app/last_box_memory.h"
#include "app/status_file.h"
#include "app/stop_flag.h"
#include "app/stream_presenter.h"
#include "catalogue/catalogo.h"
#include "common/settings.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "tests/app/shell_test_bed.h"
#include "tests/support/erp_user.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The outcome of one in-process run: the exit status and everything written to each stream.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// ProgramFolders::Portable puts settings and state in the one folder, which is why the tests look
// for status.json and logs directly under it.
CommandRun RunCiclo(const std::string& folder) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCicloCommand(ProgramFolders::Portable(folder), out, err);
    return {status, out.str(), err.str()};
}

// UTF-8, as the command writes its output.
constexpr const char* CycleStart = "Inicio da integra\xC3\xA7\xC3\xA3o";

// The bed's data gives three inserts, two of them to moedas. A clean run writes nothing to
// standard error and logs in exactly once.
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
    // Only POSTs to moedas get a 500. Of its two rows one fails and one still arrives, so the
    // cycle runs to its end and reports the failure only in its counts and exit status.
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
    // Each case breaks one precondition of a cycle: a required setting cleared by name, a refused
    // login, an integracao.ini the command rejects (an unknown key, or 17 requests in flight,
    // outside its accepted range), or a dropped bookkeeping table, for which only the table name
    // is matched.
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
        // A fresh bed per case keeps one arrangement from leaking into the next.
        ShellTestBed bed;
        c.arrange(bed);
        const CommandRun run = RunCiclo(bed.Folder());
        EXPECT_EQ(run.status, CicloNotRun);
        EXPECT_THAT(run.err, HasSubstr(c.err));
        // Nothing may reach moedas: each of these failures must stop the run before any record is
        // sent.
        EXPECT_EQ(bed.Service.Records("moedas").size(), 0u);
    }
}

TEST(CicloCommand, EveryStartLogsInAgainSinceTheTokenIsNotStored) {
    ShellTestBed bed;
    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    EXPECT_EQ(bed.Service.LoginCount(), 2);
    // PAR_GERAL holds one row. Its token column is still empty after two logins, so nothing
    // carries a session from one run to the next.
    const auto rows = bed.Database.Query("SELECT PARG_BALCORA_TOKEN FROM PAR_GERAL");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "");
}

TEST(CicloCommand, TheSettingsFileSetsTheRequestsInFlight) {
    ShellTestBed bed;
    // The loop inserts MOEDA codes 101 to 140, forty rows. With the bed's two that makes the 42
    // expected at the service.
    bed.Database.Execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 140) DO BEGIN INSERT INTO MOEDA "
        "(CODMOEDA, MOE_DESCRICAO) VALUES (:I, 'MOEDA ' || :I); I = I + 1; END END");
    // The cycle's window ends at its start, to the second: the rows must be older than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Each answer is held 5 ms so requests stay open long enough to overlap. Without this they
    // could finish one by one, and the peak could stay at 1.
    bed.Service.DelayAnswers(std::chrono::milliseconds(5));
    bed.WriteFile("integracao.ini", "RequisicoesSimultaneas=4\n");
    const CommandRun run = RunCiclo(bed.Folder());
    EXPECT_EQ(run.status, CicloClean) << run.err;
    EXPECT_EQ(bed.Service.Records("moedas").size(), 42u);
    // InFlight is recorded by the service for each request. The largest value seen is the peak
    // concurrency: above 1 shows requests ran in parallel, and at most 4 shows the file's limit
    // held.
    int most = 0;
    for (const auto& request : bed.Service.Requests()) most = std::max(most, request.InFlight);
    EXPECT_GT(most, 1);
    EXPECT_LE(most, 4);
}

// The day's log file (there is one day's in a test).
std::string LogFileText(const std::string& folder) {
    std::string text;
    std::error_code ignored;
    // folder + "logs" assumes folder ends with a separator. The error_code overload turns a
    // missing logs folder into empty text instead of an exception, so such a case fails on its
    // match.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "logs", ignored))
        text += test_support::ReadFile(entry.path().string());
    return text;
}

// A run that never reaches its cycle leaves its reason in the log file and in status.json: the
// first notice, which names the cause, not a later one it brought about.
TEST(CicloCommand, StartUpFailuresReachTheLogFileAndTheStatusWithTheFirstCause) {
    struct Case {
        const char* name;
        void (*arrange)(ShellTestBed&);
        const char* cause;
        bool namesTheFolder;  // the cause starts with the program folder
    };
    // The first three cases break the database connection in different ways and expect the same
    // message. The last is a settings error, whose message starts with the folder path.
    const Case cases[] = {
        {"no database.ini", [](ShellTestBed& b) { std::filesystem::remove(b.File("database.ini")); },
         "N\xC3\xA3o foi possivel conectar com a base de dados", false},
        {"database.ini unreadable",
         [](ShellTestBed& b) {
             std::filesystem::remove(b.File("database.ini"));
             // A directory under the file's name leaves a path that exists but cannot be read as a
             // file.
             std::filesystem::create_directory(b.File("database.ini"));
         },
         "N\xC3\xA3o foi possivel conectar com a base de dados", false},
        {"database file absent",
         [](ShellTestBed& b) {
             b.WriteFile("database.ini", "DriverName=Interbase\r\nDatabase=/nao/existe/ERP.FDB\r\n");
         },
         "N\xC3\xA3o foi possivel conectar com a base de dados", false},
        {"unknown key in integracao.ini",
         [](ShellTestBed& b) { b.WriteFile("integracao.ini", "DiasLog=3\n"); },
         "integracao.ini, line 1: unknown key \"DiasLog\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestBed bed;
        c.arrange(bed);
        const CommandRun run = RunCiclo(bed.Folder());
        EXPECT_EQ(run.status, CicloNotRun);
        EXPECT_THAT(LogFileText(bed.Folder()), HasSubstr(c.cause));
        // status.json must be written even though the cycle never started.
        const CycleRecord record = ReadStatusFile(bed.File("status.json"));
        EXPECT_THAT(record.LastError,
                    ::testing::StartsWith((c.namesTheFolder ? bed.Folder() : std::string()) + c.cause))
            << run.err;
    }
}

// What the state folder keeps of a cycle that ran cannot be written: the exit status says so,
// as does a line on standard error, and status.json when it can still be written.
TEST(CicloCommand, AStateFolderThatCannotBeWrittenIsNoCleanExit) {
    struct Case {
        const char* name;
        void (*arrange)(ShellTestBed&);
        const char* err;
    };
    // A non-empty directory at status.json makes replacing it fail. A plain file named logs blocks
    // creating the log folder.
    const Case cases[] = {
        {"status.json cannot be replaced",
         [](ShellTestBed& b) { std::filesystem::create_directories(b.File("status.json/x")); },
         "status.json: "},
        {"log folder cannot be made", [](ShellTestBed& b) { b.WriteFile("logs", ""); },
         "cannot make the log folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestBed bed;
        c.arrange(bed);
        const CommandRun run = RunCiclo(bed.Folder());
        EXPECT_EQ(run.status, CicloStateNotWritten) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err));
        EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);  // the cycle itself ran
        // Only the log-folder case leaves status.json a regular file. There the record must carry
        // the same problem as a warning. In the other case status.json is a directory, so the
        // check is skipped.
        if (std::filesystem::is_regular_file(bed.File("status.json"))) {
            const StatusReport report = ReportStatus(bed.File("status.json"), CycleJournal::SystemSeconds());
            // The verdict is StatusRecordErrors even though every record went out: a failed state
            // write alone downgrades it.
            EXPECT_EQ(report.Verdict, StatusRecordErrors);
            EXPECT_THAT(report.Text, HasSubstr("Warning: " + std::string(c.err)));
        }
    }
}

// A missing index is said once per run in the log; the record keeps it, and --status warns.
TEST(CicloCommand, AMissingIndexIsAWarningOnRecord) {
    ShellTestBed bed;
    // Without this index the cycle still exits clean. The missing index shows only in the record
    // and in --status, which names the table and its column.
    bed.Database.Execute("DROP INDEX QRVMOD_MOEDA");
    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    const StatusReport report = ReportStatus(bed.File("status.json"), CycleJournal::SystemSeconds());
    EXPECT_EQ(report.Verdict, StatusRecordErrors);
    EXPECT_THAT(report.Text, HasSubstr("Warning: Aviso: faltam \xC3\xADndices no banco"));
    EXPECT_THAT(report.Text, HasSubstr("MOEDA (QRV_MODIFICACAO)"));
}

// Asks for a stop as the row it names starts, as Sair or SIGTERM would.
class StopAtRow : public integration::LogSink {
public:
    // stop is held by reference, so the flag must outlive this sink.
    StopAtRow(StopFlag& stop, std::string row) : stop_(stop), row_(std::move(row)) {}
    // Every line that contains row_ calls Request, not only the first.
    void AddLine(const std::string& line) override {
        if (line.find(row_) != std::string::npos) stop_.Request();
    }
    // Painting is irrelevant here; only the stream of lines matters.
    void Repaint() override {}

private:
    StopFlag& stop_;
    std::string row_;
};

// A stop is no failure: no error, no next cycle promised, and --status warns.
TEST(CicloCommand, ARequestedStopIsRecordedAsAStop) {
    // The command's parts are built by hand so that a LogSink and a StopFlag can be passed to
    // RunCycle. Each object takes a reference to one declared before it (presenter, boxes,
    // notices, dmAcesso, dmIntegracao), so the declaration order is required.
    ShellTestBed bed;
    std::ostringstream err;
    StreamPresenter presenter(err);
    LastBoxMemory boxes(presenter);
    BoxNotices notices(boxes);
    data::TdmAcesso dmAcesso(bed.Folder(), bed.Folder(), notices);
    integration::TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    CycleJournal journal(bed.Folder(), common::Settings{}, boxes, err);
    StopFlag stop;
    // This is the progress line for MOEDA's first of two records, so the stop lands inside the
    // MOEDA insert step.
    StopAtRow log(stop, "inserir a tabela: MOEDA registro 1/2");
    CaptionPanel panel;

    // With a stop requested, RunCycle returns CicloNotRun, yet the record states a stop rather
    // than an error.
    EXPECT_EQ(journal.RunCycle(dmAcesso, dmIntegracao, panel, log, &stop), CicloNotRun) << err.str();
    const CycleRecord record = ReadStatusFile(bed.File("status.json"));
    // The text names the step out of 17, the table, and how many records were done before the
    // stop: 1 of 2.
    EXPECT_THAT(
        record.Stopped,
        ::testing::MatchesRegex("interrompido a pedido em etapa [0-9]+/17, inserir a tabela MOEDA, depois "
                                "de 1 de 2 registro\\(s\\)"));
    EXPECT_EQ(record.LastError, "");
    // A next-cycle time of 0 means none is promised, and the report then leaves out its "Next
    // cycle due" line.
    EXPECT_EQ(record.NextCycleDue, 0);
    const StatusReport report = ReportStatus(bed.File("status.json"), CycleJournal::SystemSeconds());
    EXPECT_EQ(report.Verdict, StatusRecordErrors);
    EXPECT_THAT(report.Text, ::testing::StartsWith("WARNING: "));
    EXPECT_THAT(report.Text, ::testing::Not(HasSubstr("Next cycle due")));
}

// Separate runs share, through the state folder, what went out inside a window that an open
// transaction makes the next run read again.
TEST(CicloCommand, RunsRememberWhatWentOutInsideAWindowReadAgain) {
    ShellTestBed bed;
    // The first run empties the backlog, so any later send to moedas comes from the row inserted
    // below.
    ASSERT_EQ(RunCiclo(bed.Folder()).status, CicloClean);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    test_support::ErpUser terminal(bed.Database);
    // The transaction opened here stays open until Rollback at the end. This open transaction is
    // what makes each following run read again the window in which MOEDA 901 was stamped.
    terminal.Begin();
    // The sleeps put the first run, the transaction's start, the insert and the next run in
    // distinct seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The bed's connection keeps what its statements write: the row is stamped as the ERP would.
    bed.Database.Execute(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (901, 'DINHEIRO', "
        "CURRENT_TIMESTAMP)");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Counts requests of any method whose path begins with /moedas. rfind at position 0 is a
    // prefix test.
    const auto moedas = [&bed] {
        const auto requests = bed.Service.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& r) { return r.Path.rfind("/moedas", 0) == 0; });
    };

    const auto antes = moedas();
    const CommandRun primeira = RunCiclo(bed.Folder());
    EXPECT_EQ(primeira.status, CicloClean) << primeira.err;
    const auto enviadas = moedas();
    // The first run creates 901 with one request and records what it delivered in
    // linhas-entregues.txt.
    EXPECT_EQ(enviadas, antes + 1) << "created at once";
    EXPECT_TRUE(std::filesystem::exists(bed.Folder() + "linhas-entregues.txt"));

    const CommandRun segunda = RunCiclo(bed.Folder());
    EXPECT_EQ(segunda.status, CicloClean) << segunda.err;
    // The second run finds 901 again in its window, as its output shows, but sends nothing. The
    // file from the first run is what stops the resend.
    EXPECT_EQ(moedas(), enviadas) << "read again, not sent again";
    EXPECT_THAT(segunda.out, HasSubstr("MOEDA: 1 registro(s)"));
    terminal.Rollback();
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
    // Each case runs in an empty TempDir holding at most database.ini. Both streams are redirected
    // to files in that folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        if (c.content != nullptr) folder.WriteFile("database.ini", c.content);
        // QUORVEL_CICLO_EXE is a string literal joined at compile time with the literals around
        // it. Each path is single-quoted for the shell.
        const std::string command = "QUORVEL_DIR='" + folder.Folder() + "' '" QUORVEL_CICLO_EXE "' >'" +
                                    folder.File("out.txt") + "' 2>'" + folder.File("err.txt") + "'";
        const int raw = std::system(command.c_str());
        // A process that did not exit normally was killed by a signal, i.e. it crashed. ASSERT
        // ends the case there.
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
    // Returns -1 when the process did not exit normally, so a crash cannot look like a valid
    // status.
    const auto run = [&](const char* arguments) {
        const std::string command = "QUORVEL_DIR='" + bed.Folder() + "' '" QUORVEL_CICLO_EXE "' " +
                                    arguments + " >'" + bed.File("out.txt") + "' 2>'" + bed.File("err.txt") +
                                    "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // Before any cycle there is no record, and --status answers 3.
    EXPECT_EQ(run("--status"), 3);
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")),
                ::testing::StartsWith("UNKNOWN: no cycle on record"));

    EXPECT_EQ(RunCiclo(bed.Folder()).status, CicloClean);  // in this process, which holds the database
    EXPECT_EQ(run("--status"), 0);
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")), ::testing::StartsWith("OK: last cycle ended "));
    // An OK report lists each table's sent and failed counts.
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")), HasSubstr("  MOEDA: 2 sent, 0 failed\n"));

    std::filesystem::remove(bed.File("database.ini"));
    // With database.ini removed the executable cannot connect. It still writes its record, so
    // --status now answers 2.
    EXPECT_EQ(run(""), CicloNotRun);
    EXPECT_EQ(run("--status"), 2);
    // The cause, not what the missing connection brought about afterwards.
    EXPECT_THAT(test_support::ReadFile(bed.File("out.txt")),
                HasSubstr("Last error: N\xC3\xA3o foi possivel conectar com a base de dados, verifique se o "
                          "caminho est\xC3\xA1 correto no arquivo: database.ini\nCannot open file "));
}

// quorvel-ciclo on a sample database it alone opens, against the stand-in; `shell` comes before
// the command (variables, umask). The exit status, or -1.
int RunCicloExecutable(const test_support::SampleProgramFolder& folder, const std::string& shell,
                       const std::string& arguments = "") {
    // The shell text goes between cd and the variable, so it can be a command ending in &&
    // (umask), a program that runs the rest (runuser … env), or a variable assignment. The >> and
    // 2>&1 make both streams of every run collect in out.txt.
    const std::string command = "cd '" + folder.Folder() + "' && " + shell + " QUORVEL_DIR='" +
                                folder.Folder() + "' '" QUORVEL_CICLO_EXE "' " + arguments + " >>'" +
                                folder.File("out.txt") + "' 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Under the service manager each line carries its priority and the lines of each record stay in
// the log file only; the journal still gets standard error, each line an error.
TEST(CicloExecutable, OnTheJournalEveryLineHasItsPriorityAndRecordProgressStaysInTheLogFile) {
    standin::StandinOptions options;
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    standin::BalcoraStandin service(options);
    service.Start();
    // Answering the moedas POST with 500 makes the first run end with record errors.
    service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500});
    const test_support::SampleProgramFolder folder(ERP_SAMPLE_EXE, 1, service.BaseUrl(), "caixa@loja.example",
                                                   "segredo");
    // out.txt must exist before it can be stat'ed for its device and inode.
    std::ofstream(folder.File("out.txt")).flush();
    struct stat st {};
    ASSERT_EQ(::stat(folder.File("out.txt").c_str(), &st), 0);
    // JOURNAL_STREAM names the device and inode of the file both output streams go to. The program
    // therefore takes its output as the journal's and prefixes each line with a priority.
    const std::string journal =
        "JOURNAL_STREAM=" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    EXPECT_EQ(RunCicloExecutable(folder, journal), CicloRecordErrors);
    std::filesystem::rename(folder.File("database.ini"), folder.File("database.ini.x"));
    // The second run, with database.ini renamed away, adds the error lines of a run that cannot
    // connect.
    EXPECT_EQ(RunCicloExecutable(folder, journal), CicloNotRun);

    const std::string out = test_support::ReadFile(folder.File("out.txt"));
    // <6> marks informational lines and <3> errors. The connection message carries the error
    // priority as well.
    EXPECT_THAT(out, ::testing::ContainsRegex("(^|\n)<6>[0-9/: ]+ - Inicio da integra"));
    EXPECT_THAT(out, ::testing::ContainsRegex("\n<3>[0-9/: ]+ - Erro: "));
    EXPECT_THAT(out, HasSubstr("\n<3>N\xC3\xA3o foi possivel conectar com a base de dados"));
    std::istringstream lines(out);
    // Every line in out.txt must carry one of the priorities 3, 4 or 6.
    for (std::string line; std::getline(lines, line);)
        EXPECT_THAT(line, ::testing::MatchesRegex("<[346]>.*")) << out;
    // A record's line bears the cycle's time after its own; a failed record's context line does not.
    const std::string progress =
        "[0-9/]+ [0-9:]+ - [0-9/]+ [0-9:]+ - Sicronizar: [0-9/]+ -- inserir a tabela: ";
    EXPECT_THAT(out, Not(::testing::ContainsRegex(progress)));
    EXPECT_THAT(LogFileText(folder.Folder()), ::testing::ContainsRegex(progress + "MOEDA registro 2/"));
    EXPECT_THAT(LogFileText(folder.Folder()), Not(HasSubstr("<6>")));
}

// Whatever the umask, what the program makes is its group's to write, and status.json every
// user's to read: monitoring needs no access to database.ini's password.
TEST(CicloExecutable, ItsFilesAreGroupWritableAndTheStatusIsReadableByOthers) {
    standin::StandinOptions options;
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    standin::BalcoraStandin service(options);
    service.Start();
    const test_support::SampleProgramFolder folder(ERP_SAMPLE_EXE, 1, service.BaseUrl(), "caixa@loja.example",
                                                   "segredo");
    // Under umask 0077 the program's files would normally be private to their owner. The
    // permissions checked below can only come from the program setting them itself.
    EXPECT_EQ(RunCicloExecutable(folder, "umask 0077 &&"), CicloClean)
        << test_support::ReadFile(folder.File("out.txt"));
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(folder.File("status.json")).permissions(), fs::perms(0664));
    // Only the group bits are masked for the folders. Files in logs must be read-write for owner
    // and group and closed to others.
    EXPECT_EQ(fs::status(folder.File("logs")).permissions() & fs::perms(0770), fs::perms(0770));
    EXPECT_EQ(fs::status(folder.File("downloads")).permissions() & fs::perms(0770), fs::perms(0770));
    for (const auto& entry : fs::directory_iterator(folder.File("logs")))
        EXPECT_EQ(entry.status().permissions() & fs::perms(0666), fs::perms(0660)) << entry.path();

    if (::geteuid() != 0) return;  // the rest needs another user to read as
    // 0711 lets another user pass through the folder and open status.json by name without listing
    // it. database.ini at 0600 stays readable by its owner only.
    fs::permissions(folder.Folder(), fs::perms(0711));
    fs::permissions(folder.File("database.ini"), fs::perms(0600));
    EXPECT_EQ(RunCicloExecutable(folder, "", "--status"), 0);  // as root
    // Truncating out.txt keeps only the next run's output for the check below.
    std::ofstream(folder.File("out.txt"), std::ios::trunc).flush();
    fs::permissions(folder.File("out.txt"), fs::perms(0666));
    // The redirection is opened by the root shell before runuser starts. The run as nobody
    // therefore tests only that --status can read status.json without database.ini.
    EXPECT_EQ(RunCicloExecutable(folder, "runuser -u nobody -- env", "--status"), 0)
        << test_support::ReadFile(folder.File("out.txt"));
    EXPECT_THAT(test_support::ReadFile(folder.File("out.txt")),
                ::testing::StartsWith("OK: last cycle ended"));
}

// A journal of creations in flight left behind by an abrupt end: the next cycle names the
// creation in the log and in status.json, and --status warns from then on, cycle after cycle,
// until --reconhecer acknowledges it.
TEST(CicloExecutable, ACreationAnAbruptEndInterruptedIsNamedAndWarnedOfUntilAcknowledged) {
    ShellTestBed bed;
    const auto run = [&](const char* arguments) {
        const std::string command = "QUORVEL_DIR='" + bed.Folder() + "' '" QUORVEL_CICLO_EXE "' " +
                                    arguments + " >'" + bed.File("out.txt") + "' 2>'" + bed.File("err.txt") +
                                    "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    // MOEDA 99 was about to go out (2026-12-13T09:00:00Z) when the process was killed.
    bed.WriteFile("creations-in-flight.txt", "MOEDA\t99\t1797152400\n");
    // The cycle stays clean; it names the possible duplicate in its output and deletes the journal
    // file.
    const CommandRun named = RunCiclo(bed.Folder());
    EXPECT_EQ(named.status, CicloClean) << named.err;
    EXPECT_THAT(named.out,
                HasSubstr("Poss\xC3\xADvel duplicidade no Balcora: MOEDA 99 (envio interrompido em "));
    EXPECT_FALSE(std::filesystem::exists(bed.File("creations-in-flight.txt")));

    const std::string listed = "  MOEDA 99 (interrupted 2026-12-13T09:00:00Z)\n";
    // Two rounds show that --status keeps exiting 1 with the listing after each new cycle, while
    // the cycle names the duplicate only once.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(run("--status"), 1);
        EXPECT_THAT(
            test_support::ReadFile(bed.File("out.txt")),
            ::testing::AllOf(::testing::StartsWith("WARNING: last cycle ended "),
                             HasSubstr("clean (exit status 0); 1 possible duplicate(s) at the service\n"),
                             HasSubstr(listed)));
        const CommandRun next = RunCiclo(bed.Folder());
        EXPECT_EQ(next.status, CicloClean) << next.err;
        EXPECT_THAT(next.out, ::testing::Not(HasSubstr("duplicidade"))) << "named once";
    }

    // --reconhecer lists what it acknowledges and clears it. --status then returns 0, and a second
    // --reconhecer finds nothing.
    EXPECT_EQ(run("--reconhecer"), 0);
    EXPECT_EQ(test_support::ReadFile(bed.File("out.txt")),
              "Acknowledged 1 possible duplicate(s):\n" + listed);
    EXPECT_EQ(run("--status"), 0);
    EXPECT_EQ(run("--reconhecer"), 0);
    EXPECT_EQ(test_support::ReadFile(bed.File("out.txt")), "No possible duplicate to acknowledge.\n");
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
        // The TempDir is empty, with no database.ini, so a correct answer shows the options are
        // handled before the folder is read.
        test_support::TempDir folder;
        const std::string command = "QUORVEL_DIR='" + folder.Folder() + "' '" QUORVEL_CICLO_EXE "' " +
                                    c.arguments + " >'" + folder.File("out.txt") + "' 2>'" +
                                    folder.File("err.txt") + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << "raw status " << raw;
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string out = test_support::ReadFile(folder.File("out.txt"));
        // An empty expected text requires empty output; otherwise only the start is compared,
        // since help and version print more lines.
        if (*c.out == '\0') {
            EXPECT_THAT(out, IsEmpty());
        } else {
            EXPECT_THAT(out, ::testing::StartsWith(c.out));
        }
        EXPECT_EQ(test_support::ReadFile(folder.File("err.txt")), c.err);
        // No downloads folder proves that none of a cycle's start-up work ran.
        EXPECT_FALSE(std::filesystem::exists(folder.File("downloads")));
    }
}

}  // namespace
}  // namespace quorvel::app
