#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/field.h"

namespace quorvel::integration {

// The value text of one column by its value class (numbers bare, dates and texts quoted).
// Raises common::Exception for a floating-point value beyond four-decimal fixed point.
std::string FormatarValorJson(const data::Field& campo);

// The row as a JSON object in Windows-1252, members in column order, the column named
// `omitir` left out (an empty name leaves nothing out).
std::string GerarJson(const std::vector<data::Field>& linha, std::string_view omitir);

// The request body: GerarJson converted to UTF-8 followed by CR LF. The key member stays in
// the body only when the key-in-body flag is set.
std::string GerarCorpoJson(const std::vector<data::Field>& linha, std::string_view membroChave,
                           bool chaveNoCorpo);

}  // namespace quorvel::integration
