#pragma once

#include <span>
#include <string_view>

namespace quorvel::standin {

// A collection of the remote service and the member that holds a record's identifier.
struct RemoteResource {
    std::string_view Name;
    std::string_view KeyMember;
};

// The seventeen collections, in the order the integration cycle sends them.
std::span<const RemoteResource> RemoteResources();

// nullptr for a name the service does not serve.
const RemoteResource* FindRemoteResource(std::string_view name);

}  // namespace quorvel::standin
