/*
 * Formats date-times, SQL text literals, log lines and step labels, and parses integers strictly.
 * LiteralSqlDataHora builds on DataHoraSistema, and CondicaoJanela builds on both to make the
 * window clause a pass appends to its select.
 */
#include "integration/engine_text.h"

#include <charconv>
#include <cstdio>

#include "common/exception.h"

namespace quorvel::integration {

std::string DataHoraSistema(const common::DateTime& valor) {
    char buffer[40];
    if (valor.IsMidnight()) {
        // A value at exactly 00:00:00 is written date-only, so a midnight window bound becomes
        // '05.03.2025' in SQL.
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", valor.Day, valor.Month, valor.Year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", valor.Day, valor.Month,
                      valor.Year, valor.Hour, valor.Minute, valor.Second);
    }
    return buffer;
}

std::string LiteralSqlDataHora(const common::DateTime& valor) {
    std::string texto = DataHoraSistema(valor);
    for (char& c : texto) {
        // Only the slashes change, so 05/03/2025 14:00:00 becomes '05.03.2025 14:00:00', still day
        // first.
        if (c == '/') c = '.';
    }
    return "'" + texto + "'";
}

std::string QuotarSql(std::string_view texto) {
    std::string out = "'";
    for (const char c : texto) {
        out += c;
        // Each apostrophe is doubled, so a'b becomes 'a''b'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string LinhaLog(std::string_view mensagem) {
    return DataHoraSistema(common::DateTime::LocalNow()) + " - " + std::string(mensagem);
}

std::string RotuloEtapa(int etapa, int total) {
    return std::to_string(etapa) + "/" + std::to_string(total);
}

std::string CondicaoJanela(std::string_view tabela, const common::DateTime& inicio,
                           const common::DateTime& fim) {
    const std::string t(tabela);
    // A row with a null modification time matches every window, so each cycle reads it again.
    return "and ((" + t + ".QRV_MODIFICACAO >= " + LiteralSqlDataHora(inicio) + " and " + t +
           ".QRV_MODIFICACAO <= " + LiteralSqlDataHora(fim) + ")" + " or " + t + ".QRV_MODIFICACAO is null)";
}

int TextoParaInteiro(std::string_view texto) {
    std::string_view s = texto;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // A leading plus is dropped because from_chars rejects it; "+-5" keeps its plus and so fails.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int valor = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), valor);
    // Empty text, a value outside the int range, or trailing characters such as "12 " or "12a" all
    // raise.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        throw common::Exception("'" + std::string(texto) + "' is not a valid integer value");
    }
    return valor;
}

}  // namespace quorvel::integration
