/*
 * Decides whether a redirect answer is followed, returning the target only when the status,
 * method, scheme and origin all allow it.
 */
#include "rest/redirect_rule.h"

#include "rest/url_parts.h"

namespace quorvel::rest {

std::optional<std::string> RedirectTarget(std::string_view method, bool withBody, int status,
                                          std::string_view fromUrl, std::string_view target) {
    switch (status) {
        case 307:
        case 308: break;
        case 301:
        case 302:
        case 303:
            if (method != "GET") return std::nullopt;
            break;
        default: return std::nullopt;
    }
    const UrlScheme to = SchemeOf(target);
    if (to == UrlScheme::Other) return std::nullopt;
    if (SchemeOf(fromUrl) == UrlScheme::Https && to == UrlScheme::Http) return std::nullopt;
    // With a body, both origins must match and be non-empty, so a fromUrl with no readable origin
    // refuses even an identical target.
    if (withBody) {
        const std::string from = OriginOf(std::string(fromUrl));
        if (from.empty() || from != OriginOf(std::string(target))) return std::nullopt;
    }
    return std::string(target);
}

}  // namespace quorvel::rest
