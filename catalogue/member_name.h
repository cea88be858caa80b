#pragma once

#include <string>
#include <string_view>

namespace quorvel::catalogue {

// The JSON member name the service expects for an ERP column: the name after its first
// underscore, its underscore-separated words joined in lower camel case (digits kept);
// a name without an underscore is the whole name in lower case.
// "MOE_PER_DESC" -> "perDesc", "CODPRODUTOUNIDADE_COMP" -> "comp", "CODBANCO" -> "codbanco".
std::string NomeMembro(std::string_view coluna);

}  // namespace quorvel::catalogue
