#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::rest {

// Redirects one exchange follows at most; the answer after the last one is final.
inline constexpr int MaxRedirects = 10;

// Where an exchange goes on after a redirect answer, or nothing when that answer is final.
// 307 and 308 are followed with the same method and body. 301, 302 and 303 are followed by a GET
// only: another method would arrive at the new place as a GET without its body, so for it the
// redirect is the final answer (and an error to the caller). Only http and https targets are
// followed, and never from https to http. A request that carries a body (credentials, a record's
// personal data) is re-sent only to the origin it was meant for: a redirect of it to another
// scheme, host or port is the final answer. target is the absolute URL the answer's Location names.
std::optional<std::string> RedirectTarget(std::string_view method, bool withBody, int status,
                                          std::string_view fromUrl, std::string_view target);

}  // namespace quorvel::rest
