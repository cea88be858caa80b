/*
 * Tests the file of delivered rows. A LinhasEntregues holds (table, code, modification time)
 * entries: GravarLinhasEntregues writes them and LerLinhasEntregues reads them back, and
 * EsquecerAntes drops one table's entries older than a bound. The second test feeds malformed
 * texts to the reader and expects an exception naming the file and the fault.
 */
#include "integration/delivered_rows.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace quorvel::integration {
namespace {

// The date is fixed and only the time varies; the fourth part is the fraction of a second, so
// Em(9, 0, 0, 1) and Em(9, 0, 0, 2) differ by one unit of it.
common::DateTime Em(int hora, int minuto, int segundo, int fracao) {
    return {2026, 12, 13, hora, minuto, segundo, fracao};
}

TEST(DeliveredRows, TheFileGivesBackEveryRowToTheTenThousandthAndForgetsOnlyWhatTheWindowLeft) {
    test_support::TempDir dir;
    const std::string arquivo = dir.File("linhas-entregues.txt");
    // A missing file reads as an empty set, not as an error.
    EXPECT_TRUE(LerLinhasEntregues(arquivo).Vazia()) << "no file: nothing remembered";

    LinhasEntregues linhas;
    linhas.Incluir("PRODUTO", 7, Em(9, 0, 0, 1));
    linhas.Incluir("PRODUTO", 7, Em(9, 30, 0, 0));
    // Negative codes must survive the round trip too.
    linhas.Incluir("PRODUTO", -3, Em(8, 0, 0, 0));
    linhas.Incluir("MOEDA", 7, Em(8, 0, 0, 0));
    GravarLinhasEntregues(arquivo, linhas);

    LinhasEntregues lidas = LerLinhasEntregues(arquivo);
    EXPECT_TRUE(lidas.Contem("PRODUTO", 7, Em(9, 0, 0, 1)));
    // The fractions 1 and 2 must stay apart after writing and reading, so the file keeps the time
    // at that resolution.
    EXPECT_FALSE(lidas.Contem("PRODUTO", 7, Em(9, 0, 0, 2))) << "another modification";
    EXPECT_FALSE(lidas.Contem("PRODUTO", 8, Em(9, 0, 0, 1))) << "another record";
    EXPECT_TRUE(lidas.Contem("PRODUTO", -3, Em(8, 0, 0, 0)));
    EXPECT_TRUE(lidas.Contem("MOEDA", 7, Em(8, 0, 0, 0)));

    // EsquecerAntes returns whether it dropped anything, so a second call with the same bound
    // returns false. An entry exactly at the bound is kept, and only PRODUTO's entries are
    // affected.
    EXPECT_TRUE(lidas.EsquecerAntes("PRODUTO", Em(9, 0, 0, 1)));
    EXPECT_FALSE(lidas.EsquecerAntes("PRODUTO", Em(9, 0, 0, 1)));
    EXPECT_TRUE(lidas.Contem("PRODUTO", 7, Em(9, 0, 0, 1))) << "at the bound: read again";
    EXPECT_FALSE(lidas.Contem("PRODUTO", -3, Em(8, 0, 0, 0)));
    EXPECT_TRUE(lidas.Contem("MOEDA", 7, Em(8, 0, 0, 0))) << "another table's bound";
    // The 23:00 bound is later than MOEDA's only entry, so that table is left with no entries,
    // while PRODUTO keeps the ones stamped 09:00:00.0001 and 09:30.
    EXPECT_TRUE(lidas.EsquecerAntes("MOEDA", Em(23, 0, 0, 0)));
    EXPECT_FALSE(lidas.TemLinhas("MOEDA"));
    EXPECT_TRUE(lidas.TemLinhas("PRODUTO"));
}

TEST(DeliveredRows, AFileThatIsNotAListOfDeliveredRowsIsAnErrorNamingIt) {
    test_support::TempDir dir;
    // The cases cover, in order: an empty text, the wrong header line, a last line without its
    // newline, a time without its fraction, a non-numeric code, month 13 and an empty table name.
    const struct {
        const char* texto;
        const char* erro;
    } casos[] = {
        {"", "the file is empty"},
        {"quorvel linhas entregues 2\n", "line 1 is not \"quorvel linhas entregues 1\""},
        {"quorvel linhas entregues 1\nMOEDA\t7\t2026-12-13 09:00:00.0000", "the last line is cut short"},
        {"quorvel linhas entregues 1\nMOEDA\t7\t2026-12-13 09:00:00\n", "line 2 is not a delivered row"},
        {"quorvel linhas entregues 1\nMOEDA\tsete\t2026-12-13 09:00:00.0000\n",
         "line 2 is not a delivered row"},
        {"quorvel linhas entregues 1\nMOEDA\t7\t2026-13-13 09:00:00.0000\n", "line 2 is not a delivered row"},
        {"quorvel linhas entregues 1\n\t7\t2026-12-13 09:00:00.0000\n", "line 2 is not a delivered row"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // Every case overwrites the same file, so each read sees only its own text.
        const std::string arquivo = dir.WriteFile("linhas-entregues.txt", caso.texto);
        EXPECT_THROW_MESSAGE(LerLinhasEntregues(arquivo), common::Exception, arquivo + ": " + caso.erro);
    }
}

}  // namespace
}  // namespace quorvel::integration
