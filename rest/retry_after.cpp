/*
 * Turns a Retry-After value into a wait, reading it as whole seconds when it is all digits and as
 * a date through curl_getdate otherwise.
 */
#include "rest/retry_after.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace quorvel::rest {

std::chrono::seconds RetryAfterDelay(std::string_view value, std::chrono::system_clock::time_point now,
                                     std::chrono::seconds absent, std::chrono::seconds longest) {
    const auto first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::min(absent, longest);
    // Blanks and tabs are trimmed at both ends; an all-blank value has already been treated as
    // absent.
    value = value.substr(first, value.find_last_not_of(" \t") - first + 1);

    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Compared digit by digit: a huge number must not overflow into a short wait.
        const std::string_view digits = value.substr(std::min(value.find_first_not_of('0'), value.size()));
        // With longest 3600, "99999999999999999999" has more digits than "3600" and gives 3600;
        // "0042" becomes "42" and gives 42 seconds; "000" leaves no digits and gives 0.
        const std::string limit = std::to_string(longest.count());
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return longest;
        return std::chrono::seconds(digits.empty() ? 0 : std::stoll(std::string(digits)));
    }
    const time_t when = curl_getdate(std::string(value).c_str(), nullptr);
    if (when == -1) return std::min(absent, longest);
    // Rounded up, so a date 0.2 s ahead still waits 1 second; a date already past clamps to 0.
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::from_time_t(when) - now);
    return std::clamp(left, std::chrono::seconds(0), longest);
}

}  // namespace quorvel::rest
