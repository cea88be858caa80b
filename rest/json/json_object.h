#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rest/json/json_value.h"

namespace quorvel::rest {

class JSONTokener;

// A JSON object: its members in the order read. Duplicate names are all kept; lookups
// compare names ignoring Windows-1252 letter case and find the first match.
class TJSONObject : public TZAbstractObject {
public:
    // Reads one object at the tokener's position. On failure nothing read so far survives.
    static std::unique_ptr<TJSONObject> Read(JSONTokener& tokener);

    // The value of the first member named like name; nullptr when there is none (a member
    // holding JSON null gives the shared null value). Fails with NullPointerException for an
    // empty name.
    const TZAbstractObject* FindMember(const std::string& name) const;
    // As FindMember, failing with NoSuchElementException when there is no such member.
    const TZAbstractObject& RequireMember(const std::string& name) const;
    // The AsText of the member's value: a string's own characters, a number's text,
    // "true"/"false"/"null", or the compact JSON of a nested object or array.
    std::string MemberText(const std::string& name) const;
    std::vector<std::string> MemberNames() const;

    // A new object read back from this object's text.
    ValuePtr Duplicate() const override;
    // Compact JSON text. Of members sharing a name, each is written with the first one's value.
    std::string AsText() const override;

private:
    using Member = std::pair<std::string, ValuePtr>;

    explicit TJSONObject(std::vector<Member> members) : members_(std::move(members)) {}
    // The lookup itself; an empty name is a valid name here.
    const TZAbstractObject* FirstValueNamed(const std::string& name) const;

    std::vector<Member> members_;
};

// Reads the object at the start of text; anything after its closing brace is ignored.
// Fails with ParseException on malformed text.
std::unique_ptr<TJSONObject> ParseObject(const std::string& text);

}  // namespace quorvel::rest
