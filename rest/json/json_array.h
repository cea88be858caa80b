#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "rest/json/json_value.h"

namespace quorvel::rest {

class JSONTokener;

// A JSON array. An element may be absent (an empty slot between two commas).
class TJSONArray : public TZAbstractObject {
public:
    // Reads one array at the tokener's position. On failure nothing read so far survives.
    static std::unique_ptr<TJSONArray> Read(JSONTokener& tokener);

    std::size_t Count() const { return elements_.size(); }
    // The element at a 0-based index; null when the slot is absent. Fails with
    // std::out_of_range beyond Count.
    const TZAbstractObject* Element(std::size_t index) const { return elements_.at(index).get(); }
    // The elements' value texts (absent ones as "null") joined with separator.
    std::string JoinText(const std::string& separator) const;
    // "[" JoinText(",") "]".
    std::string AsText() const override;

private:
    explicit TJSONArray(std::vector<ValuePtr> elements) : elements_(std::move(elements)) {}

    std::vector<ValuePtr> elements_;
};

}  // namespace quorvel::rest
