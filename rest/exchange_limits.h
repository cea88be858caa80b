#pragma once

#include <chrono>
#include <cstddef>

namespace quorvel::rest {

// Bounds of one exchange on top of the timeouts' stall rule, so that a server that trickles or
// answers without end can neither hold the caller nor fill its memory. An exchange that outlasts
// Duration (its redirects included) ends as a timeout; an answer whose body grows beyond
// AnswerBytes ends it with EHTTPAnswerTooLarge. A zero Duration sets no time bound.
struct ExchangeLimits {
    std::chrono::milliseconds Duration = std::chrono::minutes(5);
    std::size_t AnswerBytes = std::size_t{32} << 20;
};

}  // namespace quorvel::rest
