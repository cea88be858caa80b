/*
 * Table-driven tests for the JSON number helpers: two-decimal formatting of doubles, and strict
 * parsing of hexadecimal and decimal 32-bit integers and of decimal floats. In the parse tables,
 * std::nullopt marks text that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "rest/json/json_numbers.h"

namespace quorvel::rest {
namespace {

TEST(JsonNumbers, FormatTwoDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // Worked: 2.675 gives 2.68 even though the nearest double lies just below it, and 0.125 rounds
    // away from zero to 0.13. -0.001 prints as 0.00 with no minus sign, NaN prints as NAN and
    // negative infinity as -INF.
    const Case cases[] = {
        {0.0, "0.00"},
        {1.5, "1.50"},
        {-1.5, "-1.50"},
        {2.675, "2.68"},  // rounds the decimal the value was written as, not its binary neighbour
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {0.994, "0.99"},
        {0.995, "1.00"},
        {99.995, "100.00"},
        {-0.001, "0.00"},
        {1234567.891, "1234567.89"},
        {4294967296.0, "4294967296.00"},
        {1e20, "100000000000000000000.00"},
        {1e-7, "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatTwoDecimals(c.value), c.text);
    }
    // The largest double has 309 integer digits, plus the point and two decimals.
    EXPECT_EQ(FormatTwoDecimals(std::numeric_limits<double>::max()).size(), 309u + 3u);
}

TEST(JsonNumbers, ParseHexInt32) {
    // Hex text is read as 32 raw bits, so 80000000 is the minimum int32 and FFFFFFFF is -1.
    // Leading zeros beyond eight digits are allowed, but a ninth significant digit, a sign or
    // empty text fails.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"1F", 31},
        {"1f", 31},
        {"0", 0},
        {"7FFFFFFF", 2147483647},
        {"80000000", -2147483647 - 1},
        {"FFFFFFFF", -1},
        {"00000000FF", 255},
        {"100000000", std::nullopt},
        {"", std::nullopt},
        {"1G", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseHexInt32(text), value);
    }
}

TEST(JsonNumbers, ParseDecimalInt32) {
    // At most one sign, then digits only. 2147483648 overflows and fails, while -2147483648 fits.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDecimalInt32(text), value);
    }
}

TEST(JsonNumbers, ParseDecimalFloat) {
    // Either side of the point may be empty, but not both, and an exponent needs digits. 1e999 is
    // out of double range and fails, as do inf, nan and hex floats.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5", 1.5},
        {"+1.5", 1.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1.5E-2", 0.015},
        {"4294967296", 4294967296.0},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"+-1", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"-nan", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDecimalFloat(text), value);
    }
}

}  // namespace
}  // namespace quorvel::rest
