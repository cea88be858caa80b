#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/balcora-standin/remote_resources.h"

namespace quorvel::standin {

struct ResourceCounts {
    int Created = 0;
    int Updated = 0;
};

// The records the service holds, per collection. A stored record carries its identifier under
// the collection's key member as a JSON number; whatever the client sent under that member (in
// any letter case) is replaced, so the request log is where the client's own key can be seen.
// Not synchronised: the owner serialises calls.
class RecordStore {
public:
    explicit RecordStore(int firstId);

    // Stores the object under the collection's next identifier and returns the stored record;
    // nothing when the identifiers are exhausted.
    std::optional<nlohmann::json> Create(const RemoteResource& resource, nlohmann::json record);

    // Replaces the record with this identifier and returns the stored record; nothing when the
    // collection has no such record.
    std::optional<nlohmann::json> Replace(const RemoteResource& resource, int id, nlohmann::json record);

    std::map<int, nlohmann::json> Records(const RemoteResource& resource) const;
    ResourceCounts Counts(const RemoteResource& resource) const;

private:
    struct Collection {
        int nextId = 0;
        std::map<int, nlohmann::json> records;
        ResourceCounts counts;
    };

    Collection& CollectionOf(const RemoteResource& resource);

    int idBase;
    std::map<std::string, Collection, std::less<>> collections;
};

}  // namespace quorvel::standin
