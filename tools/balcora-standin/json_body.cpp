/*
 * Parses request bodies into JSON objects without throwing and builds error answers; unparseable
 * or non-object bodies yield nothing.
 */
#include "tools/balcora-standin/json_body.h"

namespace quorvel::standin {

std::optional<nlohmann::json> ParseObjectBody(std::string_view body) {
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string ErrorBody(std::string_view message) {
    return nlohmann::json{{"erro", message}}.dump();
}

}  // namespace quorvel::standin
