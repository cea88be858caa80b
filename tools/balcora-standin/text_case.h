#pragma once

#include <string_view>

namespace quorvel::standin {

// ASCII letter case only: member names and header names are ASCII.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);

}  // namespace quorvel::standin
