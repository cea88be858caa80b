/*
 * Fuzzes the JSON object parser with random text and with mutated seed documents. CheckParse
 * accepts only three outcomes: an object whose text parses back to identical text, a
 * ParseException, or a common::Exception about a bad hexadecimal escape. FuzzBothWays also
 * requires that over 3000 inputs some parse and some are refused. Fixed seeds make every run see
 * the same inputs.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/exception.h"
#include "rest/json/json_exceptions.h"
#include "rest/json/json_object.h"

namespace quorvel::rest {
namespace {

// Characters the parser gives a meaning to, so random input reaches every branch.
constexpr std::string_view Alphabet = "{}[]:,;=>\"'\\/*#ux0123456789.eE+-tfnlrs \t\r\n\xE7\x80";

// The seeds mix strict JSON with relaxed forms the parser accepts: empty array slots, hex and
// leading-zero numbers, single quotes, comments, ';' and '=>' separators, and a trailing comma.
const char* const Corpus[] = {
    R"({"token":"eyJhbGciOiJIUzI1NiJ9.e30.sig","id":42,"ok":true})",
    R"({"a":[1,,2.5,-3e2,0x1F,012,null,{"b":'c'}],"d":{"e":{}}})",
    "{/* c */ name : value # c\n; 'x' => \"\\u00e7\\n\\\"\" // c\r ,}",
    R"({"n":4294967296,"s":"<\/a>","t":[[],[[]],[{}]],"u":"\u20AC"})",
};

// Bytes outside 32..126, and the backslash, become \xHH, so a backslash prints as \x5C and failure
// messages stay printable.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127 && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

std::string RandomText(std::mt19937& random) {
    std::string text = "{";
    const auto length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
        // About one character in eight is any byte from 0 to 255; the rest are drawn from
        // Alphabet.
        if (random() % 8 == 0) {
            text += static_cast<char>(random() % 256);
        } else {
            text += Alphabet[random() % Alphabet.size()];
        }
    }
    // About one text in sixteen loses its leading '{', so inputs that do not open an object are
    // tried too.
    return random() % 16 == 0 ? text.substr(1) : text;
}

std::string Mutated(std::mt19937& random) {
    std::string text = Corpus[random() % std::size(Corpus)];
    const auto edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < edits; ++i) {
        // at may equal text.size(), so an insert can append while erase and replace do nothing
        // there. The default case truncates at that position, down to an empty string when at is
        // 0.
        const std::size_t at = random() % (text.size() + 1);
        const char c =
            random() % 4 == 0 ? static_cast<char>(random() % 256) : Alphabet[random() % Alphabet.size()];
        switch (random() % 4) {
            case 0: text.insert(at, 1, c); break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            case 2:
                if (at < text.size()) text[at] = c;
                break;
            default: text.resize(at); break;
        }
    }
    return text;
}

// Parses input and checks what may happen: an object whose text reads back to the same text,
// a syntax error, or the conversion error of a bad "\u" escape. Nothing else. True when it parsed.
bool CheckParse(const std::string& input) {
    try {
        const auto object = ParseObject(input);
        const std::string text = object->AsText();
        // The check compares the printed text with its own reparse, not with the input, since
        // comments and relaxed syntax do not survive AsText.
        EXPECT_EQ(ParseObject(text)->AsText(), text) << Escaped(input);
        for (const auto& name : object->MemberNames()) {
            // Reading each member's text by name must not throw either; empty names are not looked
            // up.
            if (!name.empty()) object->MemberText(name);
        }
        return true;
    } catch (const ParseException&) {
    } catch (const common::Exception& e) {
        EXPECT_NE(e.Message().find("' is not a valid hexadecimal value"), std::string::npos)
            << Escaped(input) << ": " << Escaped(e.Message());
    }
    return false;
}

// Both outcomes must occur: a parser that refused every input, or took every input, would
// otherwise pass unnoticed.
template <typename Generate>
void FuzzBothWays(Generate generate) {
    int parsed = 0;
    int refused = 0;
    // The conditional picks which counter the increment applies to.
    for (int i = 0; i < 3000; ++i) ++(CheckParse(generate()) ? parsed : refused);
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

TEST(JsonFuzz, RandomTextEitherParsesOrFailsCleanly) {
    std::mt19937 random(20240611);
    FuzzBothWays([&] { return RandomText(random); });
}

TEST(JsonFuzz, TheSeedDocumentsParseWithTheirMembers) {
    const std::vector<std::string> members[] = {
        {"token", "id", "ok"}, {"a", "d"}, {"name", "x"}, {"n", "s", "t", "u"}};
    for (std::size_t i = 0; i < std::size(Corpus); ++i) {
        SCOPED_TRACE(Corpus[i]);
        EXPECT_TRUE(CheckParse(Corpus[i]));
        // The expected lists show MemberNames giving members in document order.
        EXPECT_EQ(ParseObject(Corpus[i])->MemberNames(), members[i]);
    }
}

TEST(JsonFuzz, MutatedDocumentsEitherParseOrFailCleanly) {
    std::mt19937 random(7);
    FuzzBothWays([&] { return Mutated(random); });
}

}  // namespace
}  // namespace quorvel::rest
