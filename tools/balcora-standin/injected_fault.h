#pragma once

#include <chrono>
#include <string>

namespace quorvel::standin {

// Makes the service answer Status with Body instead of doing its work, for requests with this
// method whose first path segment is Resource ("moedas", "sessions", ...).
struct InjectedFault {
    // How the body goes out: whole, or without end one byte at a time (every TricklePause), or
    // without end as fast as the client takes it. Endless answers stop when the client leaves.
    enum class BodyDelivery { Whole, Trickle, Endless };

    std::string Method;
    std::string Resource;
    int Status = 500;
    // Matching requests served normally before the first failure (Skip = 2 fails the third).
    int Skip = 0;
    // Matching requests that then fail; the fault is dropped afterwards.
    int Times = 1;
    std::string Body = "{\"erro\":\"falha simulada\"}";
    // Non-empty: the answer carries this Location header, "{path}" standing for the request's path
    // ("/v2{path}" points at the same resource under /v2, see ServeAlsoUnder).
    std::string Location{};
    // Non-empty: the answer carries this Retry-After header (seconds or an HTTP date).
    std::string RetryAfter{};
    BodyDelivery Delivery = BodyDelivery::Whole;
};

// The pause between two bytes of a trickling answer: fast enough that no stall rule ends it.
inline constexpr std::chrono::milliseconds TricklePause{200};

}  // namespace quorvel::standin
