/*
 * Checks the pieces that feed the system journal. JournalLog turns a cycle's log lines into lines
 * prefixed with a syslog-style priority (<6> info, <4> warning, <3> error). ErrorPriorityBuffer
 * prefixes every standard-error line with <3>. IsJournalStream decides whether a descriptor is the
 * journal's by comparing JOURNAL_STREAM with the descriptor's device and inode. IsStandingWarning
 * picks the warnings that stay true across cycles.
 */
#include "app/journal_stream.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/log_line_kind.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

// Lines as the cycle writes them (Windows-1252), and the priority each gets on the journal.
TEST(JournalStream, EachLogLineGetsItsPriorityAndRecordProgressIsLeftOut) {
    // shown is the whole text written to the stream for that one line.
    struct Case {
        const char* line;
        const char* shown;  // nullptr: left out
    };
    // Traced: after the timestamp, Erro: and ErrorMessage: give <3>, while Aviso: and the listed
    // notices give <4>; anything else gives <6>. A second timestamp right after the first marks
    // record progress, and that line is dropped, while the same progress text with one timestamp
    // is kept at <6>.
    const Case cases[] = {
        {"13/12/2026 09:00:00 - Inicio da integra\xE7\xE3o",
         "<6>13/12/2026 09:00:00 - Inicio da integra\xC3\xA7\xC3\xA3o\n"},
        {"13/12/2026 09:00:01 - 13/12/2026 09:00:00 - Sicronizar: 1/17 -- inserir a tabela: MOEDA registro "
         "1/2",
         nullptr},
        {"13/12/2026 09:00:01 - Sicronizar: 1/17 -- inserir a tabela: MOEDA registro 1/2",
         "<6>13/12/2026 09:00:01 - Sicronizar: 1/17 -- inserir a tabela: MOEDA registro 1/2\n"},
        {"13/12/2026 09:00:01 - Erro: HTTP/1.1 500", "<3>13/12/2026 09:00:01 - Erro: HTTP/1.1 500\n"},
        {"13/12/2026 09:00:01 - ErrorMessage: recusado", "<3>13/12/2026 09:00:01 - ErrorMessage: recusado\n"},
        {"13/12/2026 09:00:01 - Aviso: faltam \xEDndices no banco",
         "<4>13/12/2026 09:00:01 - Aviso: faltam \xC3\xADndices no banco\n"},
        {"13/12/2026 09:00:01 - Outra inst\xE2ncia est\xE1 sincronizando este banco de dados; ciclo ignorado",
         "<4>13/12/2026 09:00:01 - Outra inst\xC3\xA2ncia est\xC3\xA1 sincronizando este banco de dados; "
         "ciclo "
         "ignorado\n"},
        {"13/12/2026 09:00:01 - Integra\xE7\xE3o interrompida a pedido em etapa 1/17",
         "<4>13/12/2026 09:00:01 - Integra\xC3\xA7\xC3\xA3o interrompida a pedido em etapa 1/17\n"},
        {"13/12/2026 09:00:01 - Grava\xE7\xF5"
         "es ainda n\xE3o confirmadas por outras conex\xF5"
         "es n\xE3o limitam a janela",
         "<4>13/12/2026 09:00:01 - Grava\xC3\xA7\xC3\xB5"
         "es ainda n\xC3\xA3o confirmadas por outras conex\xC3\xB5"
         "es n\xC3\xA3o limitam a janela\n"},
        {"13/12/2026 09:00:01 - primeira\rsegunda", "<6>13/12/2026 09:00:01 - primeira\n<6>segunda\n"},
    };
    // Each single accented byte in the input comes out as a two-byte UTF-8 sequence in the
    // expected text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out;
        // A fresh stream and JournalLog per case, so each expected text is that line's output
        // alone.
        JournalLog log(out);
        log.AddLine(c.line);
        // A carriage return inside a line splits it, and each part gets its own prefix, as the
        // last case shows with <6> twice.
        EXPECT_EQ(out.str(), c.shown == nullptr ? "" : c.shown);
    }
}

TEST(JournalStream, EveryLineOfStandardErrorIsAnError) {
    std::ostringstream target;
    // The buffer wraps the target's streambuf and adds <3> at the start of each line it passes on.
    ErrorPriorityBuffer buffer(*target.rdbuf());
    std::ostream err(&buffer);
    // Traced: one line arriving in several writes still gets a single prefix, the flush adds none,
    // and an empty line still gets <3>.
    err << "Aviso: "
        << "primeira\nsegunda" << '\n'
        << std::flush;
    err << "\nterceira\n";
    EXPECT_EQ(target.str(), "<3>Aviso: primeira\n<3>segunda\n<3>\n<3>terceira\n");
}

// Only the stream the variable names by device and inode is the journal's.
TEST(JournalStream, TheVariableMustNameTheStreamItself) {
    test_support::TempDir dir;
    dir.WriteFile("journal", "");
    dir.WriteFile("other", "");
    const int fd = ::open(dir.File("journal").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    // The descriptor's own device and inode, in decimal and joined by a colon, form the only value
    // that must match.
    const std::string journal = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    ::stat(dir.File("other").c_str(), &st);
    // A well-formed pair that names a different file, which must not count.
    const std::string other = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    // Copied into a string because a later setenv may invalidate the pointer getenv returned, and
    // restored at the end so later tests see the environment unchanged.
    const char* saved = std::getenv("JOURNAL_STREAM");
    const std::string savedValue = saved == nullptr ? "" : saved;

    struct Case {
        const char* value;  // nullptr: unset
        bool journal;
    };
    // An unset variable, another file's pair and an unparsable inode must all return false.
    const Case cases[] = {{nullptr, false}, {journal.c_str(), true}, {other.c_str(), false}, {"8:x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr)
            ::unsetenv("JOURNAL_STREAM");
        else
            ::setenv("JOURNAL_STREAM", c.value, 1);
        EXPECT_EQ(IsJournalStream(fd), c.journal);
    }
    ::close(fd);
    // Puts JOURNAL_STREAM back as it was before the test.
    if (saved == nullptr)
        ::unsetenv("JOURNAL_STREAM");
    else
        ::setenv("JOURNAL_STREAM", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// What the cycles' records keep for the whole run: what stays true until a technician acts, not
// what one cycle met (a skip, a stop, a long transaction have fields or lines of their own).
TEST(JournalStream, StandingWarningsAreThoseATechnicianMustMend) {
    struct Case {
        const char* line;
        bool standing;
    };
    // Standing: missing or stale indexes and the uncommitted-writes notice. Not standing: the
    // skipped cycle, the requested stop, a long open transaction, and an error whose text merely
    // contains Aviso:.
    const Case cases[] = {
        {"13/12/2026 09:00:01 - Aviso: faltam \xEDndices no banco; sem eles ...", true},
        {"13/12/2026 09:00:01 - Aviso: \xEDndices de INTEGRACAO com estat\xEDsticas desatualizadas", true},
        {"13/12/2026 09:00:01 - Grava\xE7\xF5"
         "es ainda n\xE3o confirmadas por outras conex\xF5"
         "es n\xE3o limitam a janela: o usu\xE1rio QUORVEL n\xE3o v\xEA as outras conex\xF5"
         "es no monitoramento",
         true},
        {"13/12/2026 09:00:01 - Outra inst\xE2ncia est\xE1 sincronizando este banco de dados; ciclo ignorado",
         false},
        {"13/12/2026 09:00:01 - Integra\xE7\xE3o interrompida a pedido em etapa 1/17", false},
        {"13/12/2026 09:00:01 - Transa\xE7\xE3o aberta desde 13/12/2026 07:00:00 h\xE1 mais de 60 minutos",
         false},
        {"13/12/2026 09:00:01 - Erro: Aviso: recusado", false},
    };
    // IsStandingWarning takes the raw line with its timestamp still in front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsStandingWarning(c.line), c.standing);
    }
}

}  // namespace
}  // namespace quorvel::app
