/*
 * Checks that DateTime::TotalSeconds and DateTime::FromTotalSeconds invert each other over dates
 * spread across centuries and leap days, and pins the scale of the count with two fixed values.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

namespace quorvel::common {
namespace {

TEST(DateTime, SecondsRoundTripAcrossYearsAndLeapDays) {
    const DateTime cases[] = {DateTime::Zero(),
                              {2024, 2, 29, 23, 59, 59, 0},
                              {2026, 12, 8, 9, 47, 5, 0},
                              {2000, 1, 1, 0, 0, 0, 0},
                              {1900, 3, 1, 12, 0, 0, 0}};
    for (const DateTime& dt : cases) {
        // Traces the year so that a failing case can be told apart.
        SCOPED_TRACE(dt.Year);
        EXPECT_EQ(DateTime::FromTotalSeconds(dt.TotalSeconds()), dt);
    }
    EXPECT_EQ(DateTime::Zero().TotalSeconds(), 0);
    // 86401 is 86400 + 1: one whole day plus one second past the point where the count is zero.
    EXPECT_EQ((DateTime{1899, 12, 31, 0, 0, 1, 0}).TotalSeconds(), 86401);
}

}  // namespace
}  // namespace quorvel::common
