#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quorvel::integration {

// Firebird refuses IN lists of more than 1500 values and long statement texts: keys go out in
// batches of this many.
inline constexpr std::size_t ChavesPorComando = 1000;

// Keys as comma-separated lists for IN (...), every list but the last holding ChavesPorComando.
std::vector<std::string> ListasEmLotes(const std::set<std::int32_t>& chaves);

}  // namespace quorvel::integration
