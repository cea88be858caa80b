#pragma once

#include <chrono>
#include <string_view>

namespace quorvel::rest {

// How long a client waits, by an answer's Retry-After header, before it asks again: a number of
// seconds, or an HTTP date (less `now`; a date gone by is no wait). An absent or unreadable value
// means `absent`; whatever the service asks, never more than `longest`, so that one answer cannot
// hold a cycle for hours.
std::chrono::seconds RetryAfterDelay(std::string_view value, std::chrono::system_clock::time_point now,
                                     std::chrono::seconds absent, std::chrono::seconds longest);

}  // namespace quorvel::rest
