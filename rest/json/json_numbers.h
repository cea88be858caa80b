#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::rest {

// Conversions between number texts and values. Each parser takes the whole text (no blanks)
// and returns nothing when the text is not entirely a number of its kind.

// Hexadecimal digits, either case, no prefix. Up to 32 bits, taken as two's complement
// ("FFFFFFFF" is -1); a value needing more bits is refused rather than wrapped.
std::optional<std::int32_t> ParseHexInt32(std::string_view digits);

// An optional sign and decimal digits, within the 32-bit signed range.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

// An optional sign, decimal digits with an optional "." fraction (at least one digit in
// all), and an optional exponent. Values beyond the double range are refused.
std::optional<double> ParseDecimalFloat(std::string_view text);

// Fixed notation with exactly two decimals and "." as the separator, no group separators.
// Rounds half away from zero on the shortest decimal form of the value, so 2.675 gives "2.68".
// Not-a-number and the infinities give "NAN", "INF" and "-INF".
std::string FormatTwoDecimals(double value);

}  // namespace quorvel::rest
