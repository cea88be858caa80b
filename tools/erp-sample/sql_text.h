#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::erp_sample {

// A text literal: enclosed in apostrophes, inner apostrophes doubled. The bytes are kept as
// they are (Windows-1252, like everything the ERP stores).
std::string Quoted(std::string_view text);

// A CASE over `selector` (an expression yielding 0 .. values.size() - 1) choosing one of the
// given SQL expressions.
std::string CaseOf(std::string_view selector, const std::vector<std::string>& values);

// A CASE choosing one of the given texts as literals.
std::string CaseOfTexts(std::string_view selector, const std::vector<std::string>& texts);

// CR LF as the database builds it, to join the lines of a multi-line text.
inline constexpr const char* NovaLinha = "ASCII_CHAR(13) || ASCII_CHAR(10)";

}  // namespace quorvel::erp_sample
