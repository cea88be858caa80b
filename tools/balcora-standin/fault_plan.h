#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/balcora-standin/injected_fault.h"

namespace quorvel::standin {

// The injected faults still pending, in the order they were added. Not synchronised: the owner
// serialises calls.
class FaultPlan {
public:
    // Throws std::invalid_argument for a fault that could never fire or has no status to answer.
    void Add(InjectedFault fault);

    // The fault that answers this request, if any. Every pending fault the request reaches counts
    // it, up to and including the one that fires; exhausted faults are dropped.
    std::optional<InjectedFault> Answer(const std::string& method, const std::string& resource);

    void Clear() { pending.clear(); }

private:
    std::vector<InjectedFault> pending;
};

}  // namespace quorvel::standin
