/*
 * Formats stored numbers and times as text: exact decimals use a decimal comma, and times are
 * zero-padded.
 */
#include "data/value_text.h"

#include <cstdio>

namespace quorvel::data {

std::string ScaledIntegerText(std::int64_t value, int scale) {
    // The magnitude is taken unsigned so that the most negative value has one too.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (scale >= 0) {
        // Zero keeps no trailing zeros, so (0, 2) gives "0". Otherwise (12, 2) gives "1200".
        if (magnitude != 0) digits.append(static_cast<std::size_t>(scale), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-scale);
        // Left-pads so that one digit precedes the comma: (5, -2) goes "5" → "005" → "0,05", and
        // (0, -2) gives "0,00".
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, ',');
    }
    return negative ? "-" + digits : digits;
}

std::string TimeText(unsigned hour, unsigned minute, unsigned second) {
    char text[16];
    // Each part takes at least two digits; a value above 99 prints wider.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hour, minute, second);
    return text;
}

}  // namespace quorvel::data
