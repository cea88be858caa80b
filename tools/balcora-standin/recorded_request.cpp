/*
 * Header lookup scans in arrival order; a missing header and an empty one both yield an empty
 * string.
 */
#include "tools/balcora-standin/recorded_request.h"

#include "tools/balcora-standin/text_case.h"

namespace quorvel::standin {

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers)
        if (EqualsIgnoringCase(key, name)) return value;
    return {};
}

}  // namespace quorvel::standin
