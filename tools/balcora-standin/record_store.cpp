/*
 * Keeps per-collection JSON records under integer identifiers counted up from a common base, with
 * counts of creations and replacements. A collection comes into being on its first write through
 * CollectionOf; the const reads give empty results for a collection never written. Create and
 * Replace both pass the record through Keyed, so every stored record carries its identifier under
 * the key member.
 */
#include "tools/balcora-standin/record_store.h"

#include <limits>

#include "tools/balcora-standin/text_case.h"

namespace quorvel::standin {

namespace {

// Drops every member whose name matches the key member in any letter case, then writes the
// identifier under the exact key spelling; erase hands back the next member, so the loop never
// steps an erased iterator. Example: {"CodMoeda": 7, "nome": "x"} for moedas with id 1000 ends up
// holding nome and codmoeda 1000.
nlohmann::json Keyed(nlohmann::json record, std::string_view keyMember, int id) {
    for (auto member = record.begin(); member != record.end();) {
        if (EqualsIgnoringCase(member.key(), keyMember))
            member = record.erase(member);
        else
            ++member;
    }
    record[std::string(keyMember)] = id;
    return record;
}

}  // namespace

RecordStore::RecordStore(int firstId) : idBase(firstId) {}

RecordStore::Collection& RecordStore::CollectionOf(const RemoteResource& resource) {
    auto found = collections.find(resource.Name);
    if (found == collections.end())
        found = collections.emplace(std::string(resource.Name), Collection{idBase, {}, {}}).first;
    return found->second;
}

std::optional<nlohmann::json> RecordStore::Create(const RemoteResource& resource, nlohmann::json record) {
    Collection& collection = CollectionOf(resource);
    // Clients keep identifiers in 32-bit integers; the service never hands out a larger one.
    if (collection.nextId == std::numeric_limits<int>::max()) return std::nullopt;
    // The identifier is taken before the increment: with base 1000 the first record gets 1000 and
    // the second 1001.
    const int id = collection.nextId++;
    auto stored = collection.records.emplace(id, Keyed(std::move(record), resource.KeyMember, id)).first;
    ++collection.counts.Created;
    return stored->second;
}

std::optional<nlohmann::json> RecordStore::Replace(const RemoteResource& resource, int id,
                                                   nlohmann::json record) {
    Collection& collection = CollectionOf(resource);
    auto found = collection.records.find(id);
    // An unknown identifier leaves nextId unchanged, though CollectionOf has already created the
    // empty collection.
    if (found == collection.records.end()) return std::nullopt;
    found->second = Keyed(std::move(record), resource.KeyMember, id);
    ++collection.counts.Updated;
    return found->second;
}

std::map<int, nlohmann::json> RecordStore::Records(const RemoteResource& resource) const {
    auto found = collections.find(resource.Name);
    return found == collections.end() ? std::map<int, nlohmann::json>{} : found->second.records;
}

ResourceCounts RecordStore::Counts(const RemoteResource& resource) const {
    auto found = collections.find(resource.Name);
    return found == collections.end() ? ResourceCounts{} : found->second.counts;
}

}  // namespace quorvel::standin
