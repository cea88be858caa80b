#include "integration/serialiser.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/code_page.h"
#include "common/exception.h"

namespace quorvel::integration {

namespace {

// Largest magnitude four-decimal fixed point holds (a signed 64-bit count of ten-thousandths).
constexpr double LimiteFixo = 922337203685477.5807;

std::string FormatarFlutuante(double valor) {
    if (!std::isfinite(valor) || std::fabs(valor) >= LimiteFixo) {
        char texto[64];
        std::snprintf(texto, sizeof texto, "%g", valor);
        throw common::Exception(std::string("Valor fora do intervalo de ponto fixo: ") + texto);
    }
    const auto decimos = static_cast<std::int64_t>(std::llround(valor * 10000.0));
    const std::uint64_t magnitude = decimos < 0 ? -static_cast<std::uint64_t>(decimos) : decimos;
    std::string texto = (decimos < 0 ? "-" : "") + std::to_string(magnitude / 10000);
    std::uint64_t fracao = magnitude % 10000;
    if (fracao != 0) {
        int casas = 4;
        while (fracao % 10 == 0) {
            fracao /= 10;
            --casas;
        }
        std::string digitos = std::to_string(fracao);
        texto += "." + std::string(static_cast<std::size_t>(casas) - digitos.size(), '0') + digitos;
    }
    return texto;
}

std::string FormatarData(const common::DateTime& d, bool comHora) {
    char texto[40];
    if (comHora) {
        std::snprintf(texto, sizeof texto, "\"%04d/%02d/%02d %02d:%02d:%02d\"", d.Year, d.Month, d.Day,
                      d.Hour, d.Minute, d.Second);
    } else {
        std::snprintf(texto, sizeof texto, "\"%04d/%02d/%02d\"", d.Year, d.Month, d.Day);
    }
    return texto;
}

bool PedeEscape(char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

// A stored text as a JSON string. A double quote goes out as an apostrophe (what the service
// has always received); everything else is escaped so the body is valid JSON and decodes to
// the stored text. The doubling of backslashes that printer paths and descriptions need is
// exactly JSON's own backslash escape.
std::string TextoJson(std::string_view texto) {
    std::string out;
    out.reserve(texto.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < texto.size()) {
        // Runs that need no escape are copied whole.
        std::size_t fim = i;
        while (fim < texto.size() && !PedeEscape(texto[fim])) ++fim;
        out.append(texto, i, fim - i);
        if (fim == texto.size()) break;
        i = fim + 1;
        const char c = texto[fim];
        switch (c) {
            case '"': out += '\''; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default: {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
                out += escape;
            }
        }
    }
    out += '"';
    return out;
}

// pontoReferencia and obs reach the service without line breaks, apostrophes or double quotes.
bool MembroSemQuebras(std::string_view nome) {
    return nome == "pontoReferencia" || nome == "obs";
}

std::string SemQuebrasNemAspas(std::string_view texto, bool jaFormatado) {
    std::string resto;
    for (const char c : texto) {
        if (c != '\r' && c != '\n' && c != '\'' && c != '"') resto += c;
    }
    return jaFormatado ? "\"" + resto + "\"" : TextoJson(resto);
}

std::string ValorMembro(const data::Field& campo) {
    if (!MembroSemQuebras(campo.Name)) return FormatarValorJson(campo);
    if (campo.Class == data::ValueClass::Other)
        return SemQuebrasNemAspas(campo.IsNull ? "" : campo.Text, false);
    return SemQuebrasNemAspas(FormatarValorJson(campo), true);
}

}  // namespace

std::string FormatarValorJson(const data::Field& campo) {
    switch (campo.Class) {
        case data::ValueClass::Integer32: return campo.IsNull ? "0" : std::to_string(campo.IntegerValue);
        case data::ValueClass::Float: return campo.IsNull ? "0" : FormatarFlutuante(campo.FloatValue);
        case data::ValueClass::Date:
            return FormatarData(campo.IsNull ? common::DateTime::Zero() : campo.DateTimeValue, false);
        case data::ValueClass::DateTime:
            return FormatarData(campo.IsNull ? common::DateTime::Zero() : campo.DateTimeValue, true);
        case data::ValueClass::Other: break;
    }
    return TextoJson(campo.IsNull ? std::string_view() : std::string_view(campo.Text));
}

std::string GerarJson(const std::vector<data::Field>& linha, std::string_view omitir) {
    std::string membros;
    std::size_t estimativa = 0;
    for (const data::Field& campo : linha) estimativa += campo.Name.size() + campo.Text.size() + 24;
    membros.reserve(estimativa);
    std::string_view separador;
    for (const data::Field& campo : linha) {
        if (!omitir.empty() && campo.Name == omitir) continue;
        membros += separador;
        membros += '"';
        membros += campo.Name;
        membros += "\": ";
        membros += ValorMembro(campo);
        separador = ", ";
    }
    return "{" + membros + "}";
}

std::string GerarCorpoJson(const std::vector<data::Field>& linha, std::string_view membroChave,
                           bool chaveNoCorpo) {
    // Every line break of a value is escaped, so the text is one line: the body is that line
    // in UTF-8 with its CR LF ending.
    return common::Cp1252ToUtf8(GerarJson(linha, chaveNoCorpo ? std::string_view() : membroChave)) + "\r\n";
}

}  // namespace quorvel::integration
