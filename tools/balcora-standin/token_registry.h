#pragma once

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>

namespace quorvel::standin {

// Bearer tokens handed out by the login. A token is refused once its lifetime has passed or,
// when a use limit is set, once it has authorised that many data requests. Not synchronised:
// the owner serialises calls.
class TokenRegistry {
public:
    using Clock = std::chrono::steady_clock;

    explicit TokenRegistry(std::chrono::seconds lifetime);

    // A new random token, well over the 150 characters a client may be tempted to cut it to.
    std::string Issue(Clock::time_point now);

    // True when the token may authorise this request; the request counts as one use.
    bool Use(const std::string& token, Clock::time_point now);

    // Every token, old and new, is refused after `uses` data requests; 0 lifts the limit.
    void LimitUses(int uses);

    static constexpr std::size_t TokenLength = 224;

private:
    struct Grant {
        Clock::time_point Expiry;
        int Uses = 0;
    };

    std::chrono::seconds lifetime;
    int useLimit = 0;
    std::mt19937_64 random;
    std::unordered_map<std::string, Grant> grants;
};

}  // namespace quorvel::standin
