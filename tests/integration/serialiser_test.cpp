/*
 * Tests the serialiser that turns a row of typed fields into a one-line JSON object body. The
 * builders below set a field's name, value class, null flag and the one value member that matches
 * the class. The tests then check the text printed for each class, the handling of particular
 * member names, leaving out the key member, the closing CRLF of the body, and that any stored byte
 * survives a strict JSON parser. Single values go through FormatarValorJson, and whole objects
 * through GerarJson or GerarCorpoJson.
 */
#include "integration/serialiser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "common/code_page.h"
#include "common/exception.h"

namespace quorvel::integration {
namespace {

using data::Field;
using data::ValueClass;

// Every helper starts here, so each test field has its class and null flag set on purpose and
// fills only the value member read for that class.
Field Campo(std::string nome, ValueClass classe, bool nulo) {
    Field f;
    f.Name = std::move(nome);
    f.Class = classe;
    f.IsNull = nulo;
    return f;
}
Field Inteiro(std::string nome, int v) {
    Field f = Campo(std::move(nome), ValueClass::Integer32, false);
    f.IntegerValue = v;
    return f;
}
Field Flutuante(std::string nome, double v) {
    Field f = Campo(std::move(nome), ValueClass::Float, false);
    f.FloatValue = v;
    return f;
}
Field Texto(std::string nome, std::string v) {
    Field f = Campo(std::move(nome), ValueClass::Other, false);
    f.Text = std::move(v);
    return f;
}
Field Momento(std::string nome, common::DateTime v, ValueClass classe = ValueClass::DateTime) {
    Field f = Campo(std::move(nome), classe, false);
    f.DateTimeValue = v;
    return f;
}
Field Nulo(std::string nome, ValueClass classe) {
    return Campo(std::move(nome), classe, true);
}

TEST(Serialiser, FourMemberExample) {
    const std::vector<Field> linha{Inteiro("codbanco", 3), Texto("descricao", "CONTA 1"),
                                   Flutuante("perDesc", 2.5),
                                   Momento("dataEntrada", {2026, 12, 8, 9, 47, 5, 1234})};
    // The second argument names a member to leave out; "" keeps all four. The 1234 in the
    // timestamp is not printed, because the text stops at seconds.
    EXPECT_EQ(
        GerarJson(linha, ""),
        R"({"codbanco": 3, "descricao": "CONTA 1", "perDesc": 2.5, "dataEntrada": "2026/12/08 09:47:05"})");
    EXPECT_EQ(GerarJson(linha, "codbanco"),
              R"({"descricao": "CONTA 1", "perDesc": 2.5, "dataEntrada": "2026/12/08 09:47:05"})");
    // With true the named key member stays in, exactly as if no name were passed; with false it is
    // dropped. Either way the body is the object followed by CRLF.
    EXPECT_EQ(GerarCorpoJson(linha, "codbanco", true), GerarJson(linha, "") + "\r\n");
    EXPECT_EQ(GerarCorpoJson(linha, "codbanco", false), GerarJson(linha, "codbanco") + "\r\n");
    EXPECT_EQ(GerarJson({}, ""), "{}");
}

TEST(Serialiser, ValueTextsByClass) {
    struct Caso {
        Field campo;
        const char* esperado;
    };
    // Worked values: 1234.56789 keeps four decimals, giving 1234.5679; -0.00001 rounds to "0" with
    // no sign; 1e14 prints in fixed point with no exponent. A null prints its class's zero: 0, an
    // empty string, or the date 1899/12/30.
    const Caso casos[] = {
        {Flutuante("v", 0.1), "0.1"},
        {Flutuante("v", 2.00), "2"},
        {Flutuante("v", 1234.56789), "1234.5679"},
        {Flutuante("v", -0.125), "-0.125"},
        {Flutuante("v", -0.00001), "0"},
        {Flutuante("v", 1e14), "100000000000000"},
        {Inteiro("v", -42), "-42"},
        {Momento("v", {2024, 2, 29, 0, 0, 0, 0}, ValueClass::Date), "\"2024/02/29\""},
        {Momento("v", {2024, 2, 29, 23, 5, 9, 0}), "\"2024/02/29 23:05:09\""},
        {Texto("v", "12,50"), "\"12,50\""},          // exact decimal keeps its comma
        {Texto("v", "AB   "), "\"AB   \""},          // CHAR keeps its blanks
        {Texto("v", "diz \"oi\""), "\"diz 'oi'\""},  // double quote becomes an apostrophe
        {Texto("v", "a\\b\tc\r\n\x01"), R"("a\\b\tc\r\n\u0001")"},
        {Texto("v", "\xE7\xE3o"), "\"\xE7\xE3o\""},
        {Nulo("v", ValueClass::Integer32), "0"},
        {Nulo("v", ValueClass::Float), "0"},
        {Nulo("v", ValueClass::Date), "\"1899/12/30\""},
        {Nulo("v", ValueClass::DateTime), "\"1899/12/30 00:00:00\""},
        {Nulo("v", ValueClass::Other), "\"\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(FormatarValorJson(c.campo), c.esperado);
    }
}

// Magnitudes of 1e16, infinities and NaN throw common::Exception instead of giving text, while
// 1e14 above still formats.
TEST(Serialiser, ValuesBeyondFixedPointFailWithAMessage) {
    for (double v : {1e16, -1e16, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_THROW(FormatarValorJson(Flutuante("v", v)), common::Exception) << v;
    }
}

TEST(Serialiser, SpecialMembers) {
    const std::string impressora = "\\\\SERVIDOR\\COZINHA";
    struct Caso {
        Field campo;
        const char* esperado;
    };
    const Caso casos[] = {
        // printers and descriptions: backslashes doubled exactly once (the JSON escape)
        {Texto("impCozinha", impressora), R"("\\\\SERVIDOR\\COZINHA")"},
        {Texto("impChurrasqueira", impressora), R"("\\\\SERVIDOR\\COZINHA")"},
        {Texto("descricao", "linha 1\r\nlinha 2"), R"("linha 1\r\nlinha 2")"},
        // obs and pontoReferencia lose line breaks, apostrophes and double quotes
        {Texto("obs", "Sem cebola\r\nbem passado"), "\"Sem cebolabem passado\""},
        {Texto("obs", "d'\"agua\\"), R"("dagua\\")"},
        {Texto("pontoReferencia", "perto do \"bar\"\n"), "\"perto do bar\""},
        {Inteiro("obs", 5), "\"5\""},
        {Nulo("obs", ValueClass::Other), "\"\""},
        // names are compared exactly
        {Texto("OBS", "a\r\nb"), R"("a\r\nb")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo.Name + " " + c.esperado);
        // Each case is wrapped as a one-member object, so only the value text differs between
        // cases.
        EXPECT_EQ(GerarJson({c.campo}, ""), "{\"" + c.campo.Name + "\": " + c.esperado + "}");
    }
}

TEST(Serialiser, BodyIsUtf8OnOneLine) {
    const std::string corpo = GerarCorpoJson({Texto("descricao",
                                                    "A\xE7\xFA"
                                                    "car\r\nrefinado")},
                                             "x", false);
    // The single-byte input is converted to two-byte UTF-8 sequences. The CR LF inside the value
    // is escaped, so the body stays on one line before its own CRLF.
    EXPECT_EQ(corpo,
              "{\"descricao\": \"A\xC3\xA7\xC3\xBA"
              "car\\r\\nrefinado\"}\r\n");
    const auto json = nlohmann::json::parse(corpo);
    EXPECT_EQ(json["descricao"].get<std::string>(),
              "A\xC3\xA7\xC3\xBA"
              "car\r\nrefinado");
}

// What the service must decode from a stored text, by member name.
std::string Esperado(const std::string& nome, const std::string& armazenado) {
    // For obs, CR, LF, apostrophe and double quote are dropped. For other names, a double quote
    // becomes an apostrophe. The result is then converted from code page 1252 to UTF-8, which is
    // what a strict parser must read back.
    std::string out;
    for (const char c : armazenado) {
        if (nome == "obs" && (c == '\r' || c == '\n' || c == '\'' || c == '"')) continue;
        out += c == '"' ? '\'' : c;
    }
    return common::Cp1252ToUtf8(out);
}

TEST(Serialiser, EveryStoredByteGivesStrictJsonDecodingToTheStoredText) {
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> tamanho(0, 40);
    std::string todos;
    for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);

    // Pass 0 uses all 256 byte values in order. Later passes use random strings of 0 to 40 bytes
    // from a fixed seed, so a failure repeats on every run.
    for (int i = 0; i < 500; ++i) {
        std::string valor = todos;
        if (i > 0) {
            valor.assign(static_cast<std::size_t>(tamanho(rng)), '\0');
            for (char& c : valor) c = static_cast<char>(byte(rng));
        }
        for (const char* nome : {"descricao", "obs", "nome", "impBar"}) {
            // cod is the key member and is dropped, which is why exactly one member must remain in
            // the parsed object.
            const std::string corpo = GerarCorpoJson({Inteiro("cod", 1), Texto(nome, valor)}, "cod", false);
            ASSERT_EQ(corpo.substr(corpo.size() - 2), "\r\n");
            nlohmann::json json;
            ASSERT_NO_THROW(json = nlohmann::json::parse(corpo)) << corpo;
            ASSERT_EQ(json.size(), 1u);
            EXPECT_EQ(json[nome].get<std::string>(), Esperado(nome, valor)) << nome;
        }
    }
}

}  // namespace
}  // namespace quorvel::integration
