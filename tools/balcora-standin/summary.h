#pragma once

#include <string>

#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::standin {

// One line per resource, in the order the integration cycle sends them:
// "<resource>: <n> created, <m> updated".
std::string Summary(const BalcoraStandin& standin);

}  // namespace quorvel::standin
