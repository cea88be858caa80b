#include "rest/json/json_text.h"

#include <cstdio>

#include "common/code_page.h"
#include "rest/json/json_array.h"
#include "rest/json/json_object.h"
#include "rest/json/json_scalars.h"

namespace quorvel::rest {

namespace {

bool IsWrittenAsIs(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '@':
        case '_': return true;
        default: return false;
    }
}

// The UTF-16 code unit of a Windows-1252 character. It equals the byte except in 0x80..0x9F
// ("\x80" is U+20AC), so the escape reads back as the same character.
unsigned CodeUnitOf(char c) {
    // Bytes below 0x80 are ASCII, whose code unit is the byte itself.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) return byte;
    // The byte is decoded from its UTF-8 form. Example: 0xE9 gives C3 A9, so (0x03 << 6) | 0x29 =
    // 0xE9; 0x80 gives E2 82 AC, so (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
    const std::string utf8 = common::Cp1252ToUtf8(std::string_view(&c, 1));
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const auto trail = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]) & 0x3Fu; };
    if (utf8.size() == 2) return ((lead & 0x1Fu) << 6) | trail(1);
    return ((lead & 0x0Fu) << 12) | (trail(1) << 6) | trail(2);
}

}  // namespace

std::string QuoteText(std::string_view text) {
    std::string quoted = "\"";
    // Holds the last input character so that "</" is written as "<\/".
    char previous = '\0';
    for (const char c : text) {
        switch (c) {
            case '\b': quoted += "\\b"; break;
            case '\t': quoted += "\\t"; break;
            case '\n': quoted += "\\n"; break;
            case '\f': quoted += "\\f"; break;
            case '\r': quoted += "\\r"; break;
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '/':
                if (previous == '<') quoted += '\\';
                quoted += '/';
                break;
            default:
                if (IsWrittenAsIs(c)) {
                    quoted += c;
                } else {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", CodeUnitOf(c));
                    quoted += escape;
                }
                break;
        }
        previous = c;
    }
    quoted += '"';
    return quoted;
}

std::string ValueText(const TZAbstractObject* value) {
    // An absent value and any _NULL instance both give "null".
    if (value == nullptr || dynamic_cast<const _NULL*>(value) != nullptr) return "null";
    if (dynamic_cast<const _Number*>(value) != nullptr || dynamic_cast<const _Boolean*>(value) != nullptr ||
        dynamic_cast<const TJSONObject*>(value) != nullptr ||
        dynamic_cast<const TJSONArray*>(value) != nullptr) {
        return value->AsText();
    }
    // Strings, and any value of another class, have their text quoted.
    return QuoteText(value->AsText());
}

}  // namespace quorvel::rest
