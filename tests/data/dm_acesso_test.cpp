/*
 * Tests TdmAcesso start-up and its parameter access against a fresh ERP database. The fixture
 * writes database.ini into a temporary program folder, records every notice and runs each test in
 * a separate current directory. Constructing a TdmAcesso connects, creates the working folders,
 * loads the PAR_GERAL record with the lowest code and checks its edition. Where start-up cannot go
 * on, it shows a notice and requests termination. Marker files in the program folder switch on the
 * SQL trace, the portable database path and the fb25.txt setting, so each test creates only the
 * files its case needs.
 */
#include "data/dm_acesso.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/exception.h"
#include "common/explicacoes.h"
#include "data/database_error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fresh_database.h"
#include "tests/support/recording_notices.h"
#include "tests/support/scoped_current_directory.h"
#include "tests/support/temp_dir.h"

namespace quorvel::data {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

// The start of the message recorded when connecting fails; the underlying error text follows it
// directly.
const std::string ConnectFailure =
    "message:N\xE3o foi possivel conectar com a base de dados, verifique se o caminho est\xE1 correto no "
    "arquivo: "
    "database.ini\r";
// The error text shown when database.ini gives no database.
const std::string NoDatabaseLine =
    "The connection parameters name no database (no \"Database=\" line with a value)";

// True only when the variable is set and non-empty; otherwise the tests run on the embedded
// engine.
bool ThroughServer() {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    return server != nullptr && *server != '\0';
}

// A program folder beside a fresh ERP database, with the process in a directory of its own
// (the trace file lands in the current directory).
class DmAcessoTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the database already exists when database.ini is
    // written.
    DmAcessoTest() { db.WriteDatabaseIni(program.Folder()); }

    // The values are pasted into the SQL between single quotes, so they must not contain a quote.
    void InsertParGeral(int code, const std::string& url = "https://balcora.test/api",
                        const std::string& exclusivo = "") {
        db.Execute(
            "INSERT INTO PAR_GERAL (CODPARGERAL, PARG_BALCORA_URL, PARG_BALCORA_LOGIN, PARG_BALCORA_TOKEN, "
            "PARG_SISTEMA_EXCLUSIVO) VALUES (" +
            std::to_string(code) + ", '" + url + "', 'loja@balcora.test', 'token-guardado', '" + exclusivo +
            "')");
    }

    // Each call builds a new TdmAcesso, whose constructor does all of the start-up work checked
    // here.
    std::unique_ptr<TdmAcesso> Create() { return std::make_unique<TdmAcesso>(program.Folder(), notices); }

    test_support::TempDir program;
    test_support::FreshDatabase db;
    test_support::RecordingNotices notices;
    test_support::TempDir currentDir;
    // Declared after currentDir so the directory exists before the switch. Members are destroyed
    // in reverse order, so the previous directory is restored before currentDir is removed.
    test_support::ScopedCurrentDirectory inCurrentDir{currentDir.Path()};
};

TEST_F(DmAcessoTest, OpensTheParametersRecordWithTheLowestCode) {
    // Code 7 is inserted first, yet code 3 is the record loaded.
    InsertParGeral(7, "https://sete.test");
    InsertParGeral(3, "https://tres.test");
    const auto dm = Create();
    EXPECT_EQ(notices.Events, Events{});
    EXPECT_TRUE(dm->sqlCon.IsConnected());
    EXPECT_EQ(dm->sqlCon.Params(), db.DatabaseIniLines());
    EXPECT_EQ(dm->ParGeral("CODPARGERAL"), "3");
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_URL"), "https://tres.test");
    // Column names match regardless of case.
    EXPECT_EQ(dm->ParGeral("parg_balcora_login"), "loja@balcora.test");
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_SENHA"), "");  // NULL
    // A column that PAR_GERAL lacks is an error, not an empty value.
    EXPECT_THROW(dm->ParGeral("PARG_NAO_EXISTE"), common::Exception);
}

TEST_F(DmAcessoTest, CreatesOnlyTheMissingWorkingFolders) {
    InsertParGeral(1);
    // One folder already exists with a file in it, and that file must survive start-up.
    fs::create_directories(program.File("imagens/pessoas"));
    program.WriteFile("imagens/pessoas/foto.jpg", "jpeg");
    const auto dm = Create();
    for (const char* folder :
         {"downloads", "personalizados", "prints", "arquivos", "imagens", "imagens/vendedores",
          "imagens/funcionarios", "imagens/pessoas", "imagens/grupoproduto", "prod_imagens"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(fs::is_directory(program.File(folder)));
    }
    EXPECT_EQ(test_support::ReadFile(program.File("imagens/pessoas/foto.jpg")), "jpeg");
}

TEST_F(DmAcessoTest, PortableModeReplacesOnlyTheSecondLine) {
    InsertParGeral(1);
    // Created before portable.ini exists, so start-up runs normally; ConectarBanco is then called
    // directly for each case.
    const auto dm = Create();
    program.WriteFile("portable.ini", "");
    const std::string portableLine = "Database=" + program.Folder() + "qrvbd.fdb";

    std::vector<std::string> fourteen = db.DatabaseIniLines();
    std::vector<std::string> expectedFourteen = fourteen;
    // Only index 1, the second line, becomes the portable path; a file with a single line keeps
    // that line unchanged.
    expectedFourteen[1] = portableLine;
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> params;
    } cases[] = {
        {"fourteen lines",
         [&] {
             std::string text;
             for (const auto& line : fourteen) text += line + "\r\n";
             return text;
         }(),
         expectedFourteen},
        {"one line",
         "Database=" + program.Folder() + "outra.fdb",
         {"Database=" + program.Folder() + "outra.fdb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.Events.clear();
        const std::string ini = program.WriteFile("database.ini", c.content);
        // Neither database file exists: the connect fails and goes no further.
        EXPECT_THROW(dm->ConectarBanco(ini), common::SilentAbort);
        // The parameters hold the edited lines even though the connect failed.
        EXPECT_EQ(dm->sqlCon.Params(), c.params);
        ASSERT_EQ(notices.Events.size(), 2u);
        // rfind with position 0 checks only the prefix, because the engine's error text that
        // follows varies.
        EXPECT_EQ(notices.Events[0].rfind(ConnectFailure, 0), 0u);
        EXPECT_EQ(notices.Events[1], "terminate");
    }
}

TEST_F(DmAcessoTest, StartUpFailuresShowTheConnectMessageThenEnd) {
    InsertParGeral(1);
    const std::string missingFile = program.Folder() + "nao-existe.fdb";
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string shownError;
    } cases[] = {
        {"empty database.ini", [&] { program.WriteFile("database.ini", ""); }, NoDatabaseLine},
        {"missing database.ini", [&] { fs::remove(program.File("database.ini")); },
         "Cannot open file \"" + program.Folder() + "database.ini\". No such file or directory"},
        {"nonexistent database file",
         [&] {
             std::vector<std::string> lines = db.DatabaseIniLines();
             // Index 1 is the Database line in the fixture's list.
             lines[1] = "Database=" + missingFile;
             std::string text;
             for (const auto& line : lines) text += line + "\n";
             program.WriteFile("database.ini", text);
         },
         "I/O error during \"open\" operation for file \"" + missingFile +
             "\"\n-Error while trying to open file\n-No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.Events.clear();
        c.arrange();
        // Shown once: loading the record would attach again and fail the same way.
        EXPECT_THROW(Create(), common::SilentAbort);
        EXPECT_EQ(notices.Events, (Events{ConnectFailure + c.shownError, "terminate"}));
    }
}

TEST_F(DmAcessoTest, AWrongPasswordIsShownWithFirebirdsText) {
    if (!ThroughServer()) GTEST_SKIP() << "the embedded engine checks no password";
    InsertParGeral(1);
    std::vector<std::string> lines = db.DatabaseIniLines();
    // Index 4 is the Password line in the fixture's list.
    lines[4] = "Password=errada";
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    program.WriteFile("database.ini", text);
    EXPECT_THROW(Create(), common::SilentAbort);
    // The server's own text comes first, then the explanation marker and the explanation for the
    // refused login.
    EXPECT_EQ(notices.Events,
              (Events{ConnectFailure +
                          "Your user name and password are not defined. Ask your database administrator "
                          "to set up a Firebird login.\r" +
                          common::ExplicacaoMarca + common::ExplicarSenhaRecusada("SYSDBA"),
                      "terminate"}));
}

TEST_F(DmAcessoTest, SqlTraceGoesToTheCurrentDirectory) {
    InsertParGeral(1);
    // An empty debugsql.txt in the program folder is enough to turn the trace on.
    program.WriteFile("debugsql.txt", "");
    currentDir.WriteFile("sqlMonitor.txt", "trace of an earlier run\n");
    const auto dm = Create();
    EXPECT_FALSE(fs::exists(program.File("sqlMonitor.txt")));
    const std::string trace = test_support::ReadFile(currentDir.File("sqlMonitor.txt"));
    // The earlier run's trace is replaced, not appended to.
    EXPECT_EQ(trace.find("earlier run"), std::string::npos);
    EXPECT_NE(trace.find(" SELECT MIN(PAR_GERAL.codpargeral) AS codpargeral FROM PAR_GERAL "),
              std::string::npos);
    // The trace holds both start-up queries: the lowest-code lookup and the load of record 1.
    EXPECT_NE(trace.find("FROM PAR_GERAL WHERE CODPARGERAL = 1"), std::string::npos);

    // Statements run after start-up are traced to the same file.
    dm->ExecutarSQL("DELETE FROM INTEGRACAO");
    EXPECT_NE(test_support::ReadFile(currentDir.File("sqlMonitor.txt")).find("DELETE FROM INTEGRACAO"),
              std::string::npos);
}

TEST_F(DmAcessoTest, NoTraceWithoutTheMarker) {
    InsertParGeral(1);
    const auto dm = Create();
    EXPECT_FALSE(fs::exists(currentDir.File("sqlMonitor.txt")));
}

TEST_F(DmAcessoTest, ServerTimeFollowsTheServersClock) {
    InsertParGeral(1);
    const auto dm = Create();
    // Whole seconds of the server's clock, bounded by what this machine's clock saw between and
    // around the two readings, however long each query takes.
    const auto beforeFirst = std::chrono::steady_clock::now();
    const common::DateTime first = dm->DataHoraServidor();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const common::DateTime second = dm->DataHoraServidor();
    const auto afterSecond = std::chrono::steady_clock::now();
    // Both readings are whole seconds. With a 1.1 s sleep and, say, 0.2 s per query, outer is
    // ceil(1.5) = 2, so elapsed must be 1 or 2.
    const auto elapsed = second.TotalSeconds() - first.TotalSeconds();
    const auto outer = std::chrono::ceil<std::chrono::seconds>(afterSecond - beforeFirst).count();
    EXPECT_GE(elapsed, 1);
    EXPECT_LE(elapsed, outer);
    // Holds only because the server shares this machine's clock.
    EXPECT_LE(std::llabs(first.TotalSeconds() - common::DateTime::LocalNow().TotalSeconds()), 5)
        << "the test server runs on this machine";

    // The time row is gone with the slot's next use.
    dm->sqlVariant.Close();
    dm->sqlVariant.SetCommandText("SELECT 42 AS RESPOSTA FROM RDB$DATABASE");
    dm->sqlVariant.Open();
    EXPECT_EQ(dm->sqlVariant.FieldByName("RESPOSTA").AsInteger(), 42);
    // The earlier time query's field is no longer available.
    EXPECT_THROW(dm->sqlVariant.FieldByName("DATAHORA"), common::Exception);
}

TEST_F(DmAcessoTest, AnEmptyParametersTableWarnsAndEnds) {
    // Start-up returns normally here: the termination request is only recorded by the notices.
    const auto dm = Create();
    EXPECT_EQ(notices.Events, (Events{"warning:N\xE3o existe nenhum parametro geral!", "terminate"}));
    EXPECT_TRUE(dm->cdsParGeral.Active());
    EXPECT_TRUE(dm->cdsParGeral.IsEmpty());
    // An empty record set reads as an empty string.
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_URL"), "");
}

TEST_F(DmAcessoTest, AParametersTableLackingAColumnFailsTheStart) {
    InsertParGeral(1);
    // Dropping a column the start-up query selects makes that query fail.
    db.Execute("ALTER TABLE PAR_GERAL DROP PARG_BALCORA_OUTLET");
    EXPECT_THROW_MESSAGE(Create(), DatabaseError,
                         ::testing::HasSubstr("-Column unknown\n-PARG_BALCORA_OUTLET"));
    // The database error propagates as it is, with no notice shown.
    EXPECT_EQ(notices.Events, Events{});
}

TEST_F(DmAcessoTest, ADatabaseOfAnotherEditionWarnsAndEnds) {
    const struct {
        const char* stored;
        Events events;
    } cases[] = {
        {"", {}},
        {"gerencial", {}},
        {"GERENCIAL ", {}},
        {" ", {}},
        {" Escolar ", {"warning:Esta base de dados \xE9 exclusiva do sistema Escolar!", "terminate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.stored + "'");
        // Emptied each round so that the lowest code belongs to this case's record.
        db.Execute("DELETE FROM PAR_GERAL");
        InsertParGeral(1, "https://balcora.test", c.stored);
        notices.Events.clear();
        const auto dm = Create();
        EXPECT_EQ(notices.Events, c.events);
    }
}

TEST_F(DmAcessoTest, ATokenIsKeptWholeInMemoryUntilTheRecordIsReloaded) {
    InsertParGeral(1);
    const auto dm = Create();
    const std::string token(200, 't');
    // The 200-character token is kept whole and changes only the loaded record; the table keeps
    // the stored token.
    dm->TrocarToken(token);
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_TOKEN"), token);
    EXPECT_EQ(db.Query("SELECT PARG_BALCORA_TOKEN FROM PAR_GERAL"),
              (std::vector<std::vector<std::string>>{{"token-guardado"}}));

    db.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = 'https://nova.test'");
    // Reloading reads the table again, dropping the in-memory token and picking up the changed
    // URL.
    dm->ReabrirParametroGeral();
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_TOKEN"), "token-guardado");
    EXPECT_EQ(dm->ParGeral("PARG_BALCORA_URL"), "https://nova.test");
}

TEST_F(DmAcessoTest, Fb25MarkerCountsOnlyInTheProgramFolder) {
    InsertParGeral(1);
    const struct {
        const char* name;
        bool inProgramFolder;
        bool inCurrentDir;
        bool catalogueQueries;
    } cases[] = {
        {"no marker", false, false, true},
        {"marker in the current directory only", false, true, true},
        {"marker in the program folder", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both markers are removed each round so that none carries over from the previous case.
        fs::remove(program.File("fb25.txt"));
        fs::remove(currentDir.File("fb25.txt"));
        if (c.inProgramFolder) program.WriteFile("fb25.txt", "");
        if (c.inCurrentDir) currentDir.WriteFile("fb25.txt", "");
        const auto dm = Create();
        // Exactly two query objects exist, and each must follow the marker.
        ASSERT_EQ(dm->QueryObjects().size(), 2u);
        for (const SqlQuery* query : dm->QueryObjects()) {
            SCOPED_TRACE(query->Name());
            EXPECT_EQ(query->CatalogueQueries(), c.catalogueQueries);
        }
    }
}

}  // namespace
}  // namespace quorvel::data
