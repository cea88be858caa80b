/*
 * Tests the read-only questions asked of the cycle. Ask fills CicloOptions with an action, a table
 * and a key, runs RunCicloQuestion on a portable program folder of a ShellTestBed, and keeps the
 * status and both streams. The dry run must list what the next cycle would send without logging
 * in, sending, writing integration rows, status.json or logs, and a real cycle afterwards still
 * does it all. Explain is checked over a table of cases, and every answer line is held to 100
 * columns.
 */
#include "app/ciclo_questions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/ciclo_command.h"
#include "tests/app/shell_test_bed.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Answer {
    int status;
    std::string out;
    std::string err;
};

// Table and key default to empty, as the dry run passes them.
Answer Ask(const ShellTestBed& bed, CicloOptions::Action todo, const std::string& table = "",
           const std::string& key = "") {
    CicloOptions options;
    options.Todo = todo;
    options.Table = table;
    options.Key = key;
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCicloQuestion(ProgramFolders::Portable(bed.Folder()), options, out, err);
    return {status, out.str(), err.str()};
}

// Columns of a UTF-8 line: every byte but continuation bytes.
std::size_t Columns(const std::string& line) {
    std::size_t columns = 0;
    // Continuation bytes have the form 10xxxxxx (masked with 0xC0 they give 0x80); counting every
    // other byte counts code points, so a two-byte sequence adds 1.
    for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
    return columns;
}

// A row's expected text is found in what was written; an empty one means nothing was written.
::testing::Matcher<const std::string&> Holds(const char* text) {
    // HasSubstr("") matches any text, so an empty expectation must become IsEmpty to prove nothing
    // was written.
    if (*text == '\0') return IsEmpty();
    return HasSubstr(text);
}

void ExpectFitsATerminal(const std::string& text) {
    std::istringstream lines(text);
    // The line that is too wide is printed with the failure.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(Columns(line), 100u) << line;
}

TEST(CicloQuestions, DryRunListsWhatTheCycleThenSendsAndTouchesNothing) {
    ShellTestBed bed;
    const Answer dry = Ask(bed, CicloOptions::Action::DryRun);
    EXPECT_EQ(dry.status, CicloClean) << dry.err;
    EXPECT_THAT(dry.err, IsEmpty());
    EXPECT_THAT(dry.out,
                HasSubstr("Simula\xC3\xA7\xC3\xA3o do pr\xC3\xB3ximo ciclo: nada foi enviado nem gravado."));
    EXPECT_THAT(dry.out, HasSubstr("\nMOEDA\n  criar 2: 1, 2\n"));
    EXPECT_THAT(dry.out, HasSubstr("\nPAR_GERAL\n  criar 1: 1\n"));
    EXPECT_THAT(dry.out, HasSubstr("\nTotal: 0 a atualizar, 3 a criar\n"));
    ExpectFitsATerminal(dry.out);
    // The dry run neither logs in, sends a request nor records a table window.
    EXPECT_EQ(bed.Service.LoginCount(), 0);
    EXPECT_TRUE(bed.Service.Requests().empty());
    EXPECT_THAT(bed.Database.Query("SELECT COUNT(*) FROM INTEGRACAO_TABELA"),
                ::testing::ElementsAre(::testing::ElementsAre("0")));
    EXPECT_FALSE(std::filesystem::exists(bed.File("status.json")));
    EXPECT_FALSE(std::filesystem::exists(bed.File("logs")));

    // A real cycle on the same bed still sends the 3 inserts the dry run listed, so the dry run
    // left all of that work in place.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCicloCommand(ProgramFolders::Portable(bed.Folder()), out, err), CicloClean) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("Qtde de Inserts.: 3\n"));
    EXPECT_EQ(bed.Service.Records("moedas").size(), 2u);
}

TEST(CicloQuestions, ExplainAnswersForOneRecordOrSaysWhyItCannot) {
    ShellTestBed bed;
    struct Case {
        const char* table;
        const char* key;
        int status;
        const char* out;
        const char* err;
    };
    // Table names are accepted in any case. An unsynchronised table, a key with no row and a
    // non-integer key each give CicloNotRun with text on err only.
    const Case cases[] = {
        {"MOEDA", "2", CicloClean, "MOEDA 2 (etapa 2/17 do ciclo)\n", ""},
        {"moeda", "1", CicloClean,
         "Pr\xC3\xB3ximo ciclo............: cria o registro no servi\xC3\xA7o (POST)\n", ""},
        {"MOEDAS", "1", CicloNotRun, "", "A tabela MOEDAS n\xC3\xA3o \xC3\xA9 sincronizada pelo ciclo."},
        {"MOEDA", "9", CicloNotRun, "", "A tabela MOEDA n\xC3\xA3o tem registro com CODMOEDA = 9."},
        {"MOEDA", "1x", CicloNotRun, "", "A chave '1x' n\xC3\xA3o \xC3\xA9 um n\xC3\xBAmero inteiro"},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with its table and key.
        SCOPED_TRACE(std::string(c.table) + " " + c.key);
        const Answer answer = Ask(bed, CicloOptions::Action::Explain, c.table, c.key);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_THAT(answer.out, Holds(c.out));
        EXPECT_THAT(answer.err, Holds(c.err));
        ExpectFitsATerminal(answer.out + answer.err);
    }
    // No case, answered or refused, logs in to the service.
    EXPECT_EQ(bed.Service.LoginCount(), 0);
}

}  // namespace
}  // namespace quorvel::app
