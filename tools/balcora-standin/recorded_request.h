#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::standin {

// One request as the service received it, and the status it answered.
struct RecordedRequest {
    std::string Method;
    std::string Path;
    // Header names keep the letter case they arrived in.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    int Status = 0;
    // Requests the service was serving when this one reached it, this one included.
    int InFlight = 0;
    std::chrono::steady_clock::time_point Arrived{};

    // Value of the first header with this name (letter case ignored); empty when absent.
    std::string Header(const std::string& name) const;
};

}  // namespace quorvel::standin
