/*
 * Checks the conversions between Windows-1252 bytes and UTF-8. Cp1252ToUtf8 widens bytes above the
 * ASCII range into multi-byte sequences. Utf8ToCp1252 returns an optional that is empty for
 * malformed UTF-8; otherwise it maps each character back, using '?' for characters the code page
 * lacks. Round trips over all 256 byte values and over seeded random strings must reproduce the
 * input exactly.
 */
#include "common/code_page.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel::common {
namespace {

TEST(CodePage, AccentedLettersBecomeTwoByteSequences) {
    EXPECT_EQ(Cp1252ToUtf8("a\xE7\xE3o \xE9"), "a\xC3\xA7\xC3\xA3o \xC3\xA9");
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
}

TEST(CodePage, EveryByteRoundTripsThroughValidUtf8) {
    std::string all;
    // Covers every byte value from 0 to 255, so each one must map to UTF-8 that maps back to that
    // same byte.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    const auto back = Utf8ToCp1252(utf8);
    ASSERT_TRUE(back.has_value()) << "the conversion produced invalid UTF-8";
    EXPECT_EQ(*back, all);
}

TEST(CodePage, InvalidUtf8GivesNothing) {
    // Each sample is malformed UTF-8, and the result must be empty rather than a partial
    // conversion.
    for (const char* bad : {"\xC3", "\xC3\x28", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xFF", "ok\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Utf8ToCp1252(bad).has_value());
    }
}

TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    // A three-byte and a four-byte sequence each give a single '?', and the ASCII between them
    // passes through unchanged.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD x \xF0\x9F\x98\x80"), "? x ?");
    // Empty input is valid and gives an empty string, not an empty optional.
    EXPECT_EQ(Utf8ToCp1252(""), "");
}

TEST(CodePage, RandomCp1252TextSurvivesTheRoundTrip) {
    // The fixed seed makes the 200 strings the same on every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 200; ++i) {
        // The lengths run from 0 to 199, so the empty string is included.
        std::string s(static_cast<std::size_t>(i), '\0');
        for (char& c : s) c = static_cast<char>(byte(rng));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(s)), s);
    }
}

}  // namespace
}  // namespace quorvel::common
