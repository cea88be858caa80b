/*
 * Issues random bearer tokens and checks each use against the token's expiry and a limit shared by
 * all tokens.
 */
#include "tools/balcora-standin/token_registry.h"

#include <string_view>

namespace quorvel::standin {

TokenRegistry::TokenRegistry(std::chrono::seconds tokenLifetime)
    : lifetime(tokenLifetime), random(std::random_device{}()) {}

std::string TokenRegistry::Issue(Clock::time_point now) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::uniform_int_distribution<std::size_t> pick(0, Alphabet.size() - 1);
    std::string token;
    do {
        token.clear();
        // Each of the 224 characters is one of 64 drawn uniformly; the loop draws a whole new
        // token only when the registry already holds this one.
        for (std::size_t i = 0; i < TokenLength; ++i) token += Alphabet[pick(random)];
    } while (grants.contains(token));
    grants.emplace(token, Grant{now + lifetime, 0});
    return token;
}

bool TokenRegistry::Use(const std::string& token, Clock::time_point now) {
    auto found = grants.find(token);
    if (found == grants.end() || now >= found->second.Expiry) return false;
    ++found->second.Uses;
    // A token past the limit still counts each further use, and the limit is read at every call,
    // so changing it also affects tokens issued earlier.
    return useLimit == 0 || found->second.Uses <= useLimit;
}

void TokenRegistry::LimitUses(int uses) {
    useLimit = uses;
}

}  // namespace quorvel::standin
