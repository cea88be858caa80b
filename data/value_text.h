#pragma once

#include <cstdint>
#include <string>

namespace quorvel::data {

// The text form of an exact decimal stored as an integer with a decimal scale (the value is
// value * 10^scale): a decimal comma followed by exactly -scale digits, "12,50" for (1250, -2).
// A scale of zero or more gives a whole number.
std::string ScaledIntegerText(std::int64_t value, int scale);

// "hh:nn:ss".
std::string TimeText(unsigned hour, unsigned minute, unsigned second);

}  // namespace quorvel::data
