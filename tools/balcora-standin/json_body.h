#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::standin {

// The body as one JSON object: strict JSON in UTF-8, with nothing but white space around the
// object (clients end their bodies with CR LF). Nothing for any other body.
std::optional<nlohmann::json> ParseObjectBody(std::string_view body);

// The service's error answer: {"erro": message}, message in UTF-8.
std::string ErrorBody(std::string_view message);

}  // namespace quorvel::standin
