#include "tools/balcora-standin/summary.h"

namespace quorvel::standin {

std::string Summary(const BalcoraStandin& standin) {
    std::string text;
    for (const RemoteResource& resource : RemoteResources()) {
        const std::string name(resource.Name);
        const ResourceCounts counts = standin.Counts(name);
        text += name + ": " + std::to_string(counts.Created) + " created, " + std::to_string(counts.Updated) +
                " updated\n";
    }
    return text;
}

}  // namespace quorvel::standin
