/*
 * Sorts log lines: the 22-character stamp is matched by shape and stripped, then prefixes are
 * tried in order, first match winning: a second stamp followed by "Sicronizar: " is progress,
 * error prefixes come next, then standing warnings and the other warning prefixes, and everything
 * else is information.
 */
#include "app/log_line_kind.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace quorvel::app {

namespace {

// "dd/mm/yyyy hh:nn:ss - ", the stamp LinhaLog puts before every message.
constexpr std::size_t StampSize = 22;

bool StartsWithStamp(std::string_view text) {
    if (text.size() < StampSize) return false;
    // A '0' here accepts any digit, other characters must match exactly; "12/34/5678 99:99:99 - "
    // passes, since values are never checked.
    static constexpr std::string_view Shape = "00/00/0000 00:00:00 - ";
    for (std::size_t i = 0; i < StampSize; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (Shape[i] == '0' ? !digit : text[i] != Shape[i]) return false;
    }
    return true;
}

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return text.starts_with(p); });
}

constexpr std::string_view OtherConnectionsHidden =
    "Grava\xE7\xF5"
    "es ainda n\xE3o confirmadas por outras conex\xF5";

}  // namespace

std::string_view LogMessage(std::string_view line) {
    // A line shorter than 22 characters or not stamp-shaped is returned whole.
    return StartsWithStamp(line) ? line.substr(StampSize) : line;
}

LogLineKind KindOfLogLine(std::string_view line) {
    const std::string_view message = LogMessage(line);
    // The insert pass stamps each record's line with the cycle's time as well.
    if (StartsWithStamp(message) && message.substr(StampSize).starts_with("Sicronizar: "))
        return LogLineKind::Progress;
    if (StartsWithAny(message, {"Erro: ", "ErrorMessage: "})) return LogLineKind::Error;
    // Given the whole line, since IsStandingWarning strips the stamp itself.
    if (IsStandingWarning(line) ||
        StartsWithAny(message, {"Outra inst\xE2ncia est\xE1 sincronizando",
                                "Integra\xE7\xE3o interrompida a pedido", "Transa\xE7\xE3o aberta desde "}))
        return LogLineKind::Warning;
    return LogLineKind::Information;
}

bool IsStandingWarning(std::string_view line) {
    // The second prefix is OtherConnectionsHidden, matched after the stamp is removed.
    return StartsWithAny(LogMessage(line), {"Aviso: ", OtherConnectionsHidden});
}

}  // namespace quorvel::app
