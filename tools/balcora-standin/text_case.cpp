/*
 * Compares byte by byte after tolower on unsigned char values; strings of different lengths are
 * never equal.
 */
#include "tools/balcora-standin/text_case.h"

#include <algorithm>
#include <cctype>

namespace quorvel::standin {

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    return std::ranges::equal(
        left, right, [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace quorvel::standin
