/*
 * Keeps injected faults in the order added; Answer returns the first matching one whose Skip has
 * run out, removing it once fired Times times.
 */
#include "tools/balcora-standin/fault_plan.h"

#include <stdexcept>

namespace quorvel::standin {

void FaultPlan::Add(InjectedFault fault) {
    if (fault.Times < 1 || fault.Skip < 0)
        throw std::invalid_argument("a fault needs Times >= 1 and Skip >= 0");
    if (fault.Status < 100 || fault.Status > 599) throw std::invalid_argument("a fault needs an HTTP status");
    pending.push_back(std::move(fault));
}

std::optional<InjectedFault> FaultPlan::Answer(const std::string& method, const std::string& resource) {
    for (auto fault = pending.begin(); fault != pending.end(); ++fault) {
        if (fault->Method != method || fault->Resource != resource) continue;
        // A matching fault that is still skipping lets a later matching fault answer this same
        // request.
        if (fault->Skip > 0) {
            --fault->Skip;
            continue;
        }
        InjectedFault fired = *fault;
        if (--fault->Times == 0) pending.erase(fault);
        return fired;
    }
    return std::nullopt;
}

}  // namespace quorvel::standin
