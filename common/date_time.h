#pragma once

#include <compare>
#include <cstdint>

namespace quorvel::common {

// A calendar date and wall-clock time without a time zone, as Firebird stores a TIMESTAMP.
// The default value is the zero date-time, 30/12/1899 00:00:00.
struct DateTime {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Fraction = 0;  // ten-thousandths of a second

    static DateTime Zero() { return {}; }
    static DateTime LocalNow();

    bool IsMidnight() const { return Hour == 0 && Minute == 0 && Second == 0; }
    // Seconds since the zero date-time, fractions dropped (for comparisons and arithmetic in tests).
    std::int64_t TotalSeconds() const;
    static DateTime FromTotalSeconds(std::int64_t seconds);

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace quorvel::common
