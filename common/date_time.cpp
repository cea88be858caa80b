/*
 * Converts a DateTime to and from a count of seconds since the zero date-time (30/12/1899), and
 * reads the local clock into one. DaysFromCivil maps a date to a day count from 1970-01-01,
 * ZeroDays moves that origin to the zero date-time, and FromTotalSeconds runs the same arithmetic
 * backwards.
 */
#include "common/date_time.h"

#include <chrono>
#include <ctime>

namespace quorvel::common {

namespace {

// Days since 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as the last months of the previous year, so that any leap day
    // falls at the end of the year; 2000-01-15 is worked as year 1999.
    y -= m <= 2;
    // An era is a 400-year cycle; subtracting 399 makes the division round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Day of a March-based year: March 1 gives (153*0+2)/5+0 = 0, and January 1 gives
    // (153*10+2)/5+0 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 puts 1970-01-01 at 0.
    return era * 146097 + doe - 719468;
}

// Subtracted in TotalSeconds so that the default DateTime gives 0.
const std::int64_t ZeroDays = DaysFromCivil(1899, 12, 30);

}  // namespace

DateTime DateTime::LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Microseconds within the current second; dividing by 100 gives ten-thousandths, so 123456
    // becomes 1234.
    const auto sinceSecond =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    return DateTime{tm.tm_year + 1900,
                    tm.tm_mon + 1,
                    tm.tm_mday,
                    tm.tm_hour,
                    tm.tm_min,
                    tm.tm_sec,
                    static_cast<int>(sinceSecond / 100)};
}

std::int64_t DateTime::TotalSeconds() const {
    // For 31/12/1899 12:00:00 this gives 1 * 86400 + 43200 = 129600.
    return (DaysFromCivil(Year, Month, Day) - ZeroDays) * 86400 + Hour * 3600 + Minute * 60 + Second;
}

DateTime DateTime::FromTotalSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Floors negative counts: -1 first gives days 0 and rest -1, which becomes day -1 and rest
    // 86399, that is 29/12/1899 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Inverse of DaysFromCivil.
    std::int64_t z = days + ZeroDays + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const auto y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return DateTime{y,
                    static_cast<int>(m),
                    static_cast<int>(d),
                    static_cast<int>(rest / 3600),
                    static_cast<int>(rest % 3600 / 60),
                    static_cast<int>(rest % 60),
                    0};
}

}  // namespace quorvel::common
