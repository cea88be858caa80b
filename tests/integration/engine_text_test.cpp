/*
 * Checks the engine's text helpers: date-time texts for the log and for SQL literals, the
 * modification-time window condition, SQL quoting, the log-line shape, step labels and the parsing
 * of identifier texts into integers.
 */
#include "integration/engine_text.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::integration {
namespace {

using common::DateTime;

TEST(EngineText, DateTimeTextsInLogAndSql) {
    // The fraction 3000 must not appear in either text: both formats stop at whole seconds.
    const DateTime manha{2026, 12, 8, 9, 47, 5, 3000};
    const DateTime meiaNoite{2026, 12, 8, 0, 0, 0, 0};
    EXPECT_EQ(DataHoraSistema(manha), "08/12/2026 09:47:05");
    EXPECT_EQ(LiteralSqlDataHora(manha), "'08.12.2026 09:47:05'");
    // At midnight exactly, both formats leave out the time part.
    EXPECT_EQ(DataHoraSistema(meiaNoite), "08/12/2026");
    EXPECT_EQ(LiteralSqlDataHora(meiaNoite), "'08.12.2026'");
    // The zero date-time renders as 30.12.1899.
    EXPECT_EQ(LiteralSqlDataHora(DateTime::Zero()), "'30.12.1899'");
}

TEST(EngineText, WindowConditionForMoeda) {
    // The result begins with "and", so the test prepends a space to match the expected text. Both
    // bounds are inclusive, and rows whose modification time is null are always included.
    EXPECT_EQ(" " + CondicaoJanela("MOEDA", {2026, 12, 8, 9, 37, 2, 0}, {2026, 12, 8, 9, 47, 5, 0}),
              " and ((MOEDA.QRV_MODIFICACAO >= '08.12.2026 09:37:02' and MOEDA.QRV_MODIFICACAO <= "
              "'08.12.2026 09:47:05') or MOEDA.QRV_MODIFICACAO is null)");
}

TEST(EngineText, SqlQuotingDoublesApostrophes) {
    EXPECT_EQ(QuotarSql("MOEDA"), "'MOEDA'");
    // Each apostrophe is doubled: D'AVILA becomes D''AVILA, and the two trailing apostrophes
    // become four, then the closing quote follows.
    EXPECT_EQ(QuotarSql("D'AVILA ''"), "'D''AVILA '''''");
    EXPECT_EQ(QuotarSql(""), "''");
}

TEST(EngineText, LogLineCarriesTheLocalTime) {
    EXPECT_TRUE(
        std::regex_match(LinhaLog("Inicio"), std::regex(R"(\d\d/\d\d/\d{4}( \d\d:\d\d:\d\d)? - Inicio)")));
    EXPECT_EQ(RotuloEtapa(4, 17), "4/17");
}

TEST(EngineText, IdentifierTextsToIntegers) {
    struct Caso {
        const char* texto;
        bool valido;
        int valor;
    };
    // A leading space is accepted and a trailing one is not. 2147483647 is the largest 32-bit int,
    // and one more is rejected. Quoted decimals, "null", a sign pair and an empty text are all
    // rejected.
    const Caso casos[] = {{"57", true, 57},         {" 57", true, 57},
                          {"-3", true, -3},         {"2147483647", true, 2147483647},
                          {"2147483648", false, 0}, {"\"4294967296.00\"", false, 0},
                          {"", false, 0},           {"57 ", false, 0},
                          {"5x", false, 0},         {"null", false, 0},
                          {"+-5", false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        if (c.valido) {
            EXPECT_EQ(TextoParaInteiro(c.texto), c.valor);
        } else {
            // The error message quotes the input exactly as given.
            EXPECT_THROW_MESSAGE(TextoParaInteiro(c.texto), common::Exception,
                                 std::string("'") + c.texto + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace quorvel::integration
