/*
 * Reads JSON-like text character by character with a 1-based index. ReadValue skips comments and
 * blanks, then reads a quoted string, passes the bracket back so TJSONArray::Read or
 * TJSONObject::Read can read a nested array or object (both call ReadValue again for their parts),
 * or collects a bare word. BareValue turns a bare word into the shared true, false or null, an
 * integer, a double or a string. NestingLevel counts the depth in the tokener's depth_ and refuses
 * input nested too deep. SyntaxError builds messages with the position and an excerpt of the
 * source.
 */
#include "rest/json/json_tokener.h"

#include <optional>

#include "common/code_page.h"
#include "common/exception.h"
#include "rest/json/json_array.h"
#include "rest/json/json_numbers.h"
#include "rest/json/json_object.h"
#include "rest/json/json_scalars.h"
#include "rest/json/json_shared_values.h"

namespace quorvel::rest {

namespace {

// Characters that end a bare (unquoted) value.
bool IsStopChar(char c) {
    // '#' and '/' end a bare value so that a comment right after it is not swallowed. A space does
    // not end one, so "hello world" reads as one value.
    switch (c) {
        case ',':
        case ':':
        case ']':
        case '}':
        case '/':
        case '\\':
        case '"':
        case '[':
        case '{':
        case ';':
        case '=':
        case '#': return true;
        default: return false;
    }
}

bool IsBareValueChar(char c) {
    // Control characters and the end marker 0 are below ' ' and end the value; bytes from 0x80 up
    // count as unsigned and are kept.
    return static_cast<unsigned char>(c) >= ' ' && !IsStopChar(c);
}

std::string_view TrimBlanks(std::string_view text) {
    // Only spaces are trimmed, because other blank characters already end a bare value.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lowerWord) {
    // The second argument must already be lower case; only ASCII letters in the text are folded.
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i]) return false;
    }
    return true;
}

// A number starting with "0": hexadecimal after "0x", or the plain zero. Octal is not
// supported, so any other such text is left to the decimal readings ("012" is twelve).
std::optional<std::int32_t> ParseLeadingZeroInteger(std::string_view text) {
    // "0x" needs at least one digit after it. Example: "0xFF" gives 255 and "0xFFFFFFFF" gives -1;
    // "0x1G" fails here and then in both decimal readings, so it becomes a string.
    if (text.size() >= 3 && (text[1] == 'x' || text[1] == 'X')) return ParseHexInt32(text.substr(2));
    // "0.5" is not matched here; the decimal integer reading then stops at the '.', and the float
    // reading gives 0.5.
    if (text == "0") return 0;
    return std::nullopt;
}

// The value of an unquoted, trimmed, non-empty text.
ValuePtr BareValue(std::string_view text) {
    // Any case matches, so "TRUE" and "Null" give the shared instances; ValueDeleter never frees
    // these.
    if (EqualsIgnoringAsciiCase(text, "true")) return ValuePtr(&SharedTrue());
    if (EqualsIgnoringAsciiCase(text, "false")) return ValuePtr(&SharedFalse());
    if (EqualsIgnoringAsciiCase(text, "null")) return ValuePtr(&SharedNull());

    const char first = text.front();
    // Integers are tried before doubles. Example: "12" gives _Integer 12, "3000000000" and "1e3"
    // give _Double, and "12abc" or "." fall through to a string.
    if ((first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+') {
        if (first == '0') {
            if (const auto value = ParseLeadingZeroInteger(text)) return ValuePtr(new _Integer(*value));
        }
        if (const auto value = ParseDecimalInt32(text)) return ValuePtr(new _Integer(*value));
        if (const auto value = ParseDecimalFloat(text)) return ValuePtr(new _Double(*value));
    }
    return ValuePtr(new _String(std::string(text)));
}

// Four hexadecimal digits of a "\u" escape.
unsigned ParseCodeUnit(const std::string& digits) {
    // At most four digits arrive from NextChars, so the value stays within 0xFFFF.
    unsigned value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            throw common::Exception("'" + digits + "' is not a valid hexadecimal value");
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

char JSONTokener::NextChar() {
    // With source "ab": index 1 gives 'a', 2 gives 'b', and 3 gives 0 and moves to 4. From then on
    // it returns 0 without moving, so one StepBack always goes back to the end marker.
    if (index_ > source_.size() + 1) return 0;
    const char c = index_ <= source_.size() ? source_[index_ - 1] : '\0';
    ++index_;
    return c;
}

void JSONTokener::StepBack() {
    if (index_ > 1) --index_;
}

std::string JSONTokener::NextChars(std::size_t n) {
    // The condition is true when fewer than n characters are left from the index. Example: size 5,
    // index 3, n 4 throws, since only three remain.
    if (source_.size() < index_ + n - 1) throw SyntaxError("Substring bounds error");
    std::string chars = source_.substr(index_ - 1, n);
    index_ += n;
    return chars;
}

char JSONTokener::NextSignificant() {
    for (;;) {
        char c = NextChar();
        // Control characters and space are skipped, but not 0, so the end marker is returned.
        if (c >= 1 && c <= ' ') continue;
        if (c == '#') {
            do c = NextChar();
            while (c != '\0' && c != '\n' && c != '\r');
            continue;
        }
        if (c != '/') return c;

        c = NextChar();
        if (c == '*') {
            for (;;) {
                c = NextChar();
                if (c == '\0') throw SyntaxError("Unclosed comment.");
                if (c == '*') {
                    if (NextChar() == '/') break;
                    StepBack();
                }
            }
        } else if (c == '/') {
            do c = NextChar();
            while (c != '\0' && c != '\n' && c != '\r');
        } else {
            StepBack();
            return '/';
        }
    }
}

std::string JSONTokener::ReadString(char quote) {
    std::string text;
    for (;;) {
        // Characters that need no attention are copied in runs.
        if (index_ - 1 < source_.size()) {
            const std::size_t start = index_ - 1;
            std::size_t end = start;
            while (end < source_.size()) {
                const char plain = source_[end];
                if (plain == quote || plain == '\\' || plain == '\0' || plain == '\n' || plain == '\r') break;
                ++end;
            }
            text.append(source_, start, end - start);
            index_ += end - start;
        }
        char c = NextChar();
        // A raw line break or a 0 byte inside the quotes is refused, like the end of the text.
        if (c == '\0' || c == '\n' || c == '\r') throw SyntaxError("Unterminated string");
        if (c == quote) return text;
        if (c != '\\') {
            text += c;
            continue;
        }
        c = NextChar();
        switch (c) {
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': text += common::CodeUnitToCp1252(ParseCodeUnit(NextChars(4))); break;
            default: text += c; break;
        }
    }
}

ValuePtr JSONTokener::ReadValue() {
    char c = NextSignificant();
    switch (c) {
        case '"':
        // Single quotes delimit strings too, and the closing quote must be the same kind as the
        // opening one.
        case '\'': return ValuePtr(new _String(ReadString(c)));
        // StepBack lets Read see the bracket itself. The unique_ptr is released into a ValuePtr,
        // which frees it through ValueDeleter.
        case '[': StepBack(); return ValuePtr(TJSONArray::Read(*this).release());
        case '{': StepBack(); return ValuePtr(TJSONObject::Read(*this).release());
        default: break;
    }

    std::string collected;
    // c is the first significant character, which is already part of the value unless it is a stop
    // or control character.
    while (IsBareValueChar(c)) {
        collected += c;
        c = NextChar();
    }
    // Unreads the character that stopped the value so that the caller sees the ',' or '}'; at the
    // end of the text it goes back to the end marker.
    StepBack();
    const std::string_view text = TrimBlanks(collected);
    // Example: ",}" or an input of only spaces collects nothing to trim and throws.
    if (text.empty()) throw SyntaxError("Missing value.");
    return BareValue(text);
}

ParseException JSONTokener::SyntaxError(std::string_view what) const {
    // Assembled by concatenation only: nothing taken from the source is ever interpreted.
    std::string message(what);
    // A huge answer (an error page, an endless body) would make the text unreadable wherever it is
    // shown: the source is quoted up to its first thousand characters.
    constexpr std::size_t QuotedCharacters = 1000;
    message += " at character " + std::to_string(index_) + " of ";
    message += std::string_view(source_).substr(0, QuotedCharacters);
    if (source_.size() > QuotedCharacters) message += "...";
    message += " pr\xF3ximo a : ";
    // Shows up to ten characters from the current position; the check keeps substr from throwing
    // when the index is at or past the end.
    if (index_ - 1 < source_.size()) message += source_.substr(index_ - 1, 10);
    message += "\n\r erro no caracter : ";
    message += std::to_string(index_);
    return ParseException(std::move(message));
}

JSONTokener::NestingLevel::NestingLevel(JSONTokener& tokener) : tokener_(tokener) {
    // Throwing before the increment keeps the count balanced, since no destructor runs for a
    // constructor that failed. Depths 0 to 511 pass, which allows 512 levels.
    if (tokener_.depth_ >= MaxNesting) throw tokener_.SyntaxError("Nesting too deep");
    ++tokener_.depth_;
}

std::string JSONTokener::AsText() const {
    // Unlike SyntaxError, this includes the whole source, however long.
    return " at character " + std::to_string(index_) + " of " + source_;
}

}  // namespace quorvel::rest
