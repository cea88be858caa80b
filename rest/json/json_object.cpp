/*
 * Reads JSON objects from a JSONTokener into an ordered list of name and value pairs, finds
 * members by case-folded name, and writes objects back as compact JSON. Read takes the opening
 * brace, then loops over name, separator, value and delimiter; each value comes from the tokener's
 * ReadValue, which calls back into Read for nested objects. FindMember, RequireMember and
 * MemberText all go through FirstValueNamed, and Duplicate reads back the text that AsText
 * produces.
 */
#include "rest/json/json_object.h"

#include "rest/json/json_exceptions.h"
#include "rest/json/json_text.h"
#include "rest/json/json_tokener.h"

namespace quorvel::rest {

namespace {

// Lower case of a Windows-1252 letter: ASCII, the accented letters (except the signs at
// 0xD7 and 0xF7) and the four pairs the code page places in 0x80..0x9F.
unsigned char FoldCase(unsigned char c) {
    // Upper and lower case sit 32 apart here: 'A' (0x41) gives 0x61, and 0xC0 gives 0xE0 up to
    // 0xDE giving 0xFE.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    // Lower-case letters and all other bytes come back unchanged through the default case, so
    // folding both sides makes either case match.
    switch (c) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return c;
    }
}

// Folding maps one byte to one byte, so names of different lengths can never match, and the
// lengths are compared first.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// The NestingLevel lives for the whole call, so the depth count drops again on every exit,
// including a thrown SyntaxError.
std::unique_ptr<TJSONObject> TJSONObject::Read(JSONTokener& tokener) {
    const JSONTokener::NestingLevel level(tokener);
    if (tokener.NextSignificant() != '{') throw tokener.SyntaxError("A TJSONObject must begin with \"{\"");

    // Members collect in a local vector, and the object is built only at the end; if anything
    // throws, the vector frees every value read so far.
    std::vector<Member> members;
    for (;;) {
        char c = tokener.NextSignificant();
        // The end marker 0 means the text ran out before the closing brace.
        if (c == '\0') throw tokener.SyntaxError("A TJSONObject must end with \"}\"");
        if (c == '}') break;
        // Puts the name's first character back so that ReadValue sees the quote or the first bare
        // character itself.
        tokener.StepBack();
        // Any value can be a name: its AsText becomes the name, and the temporary value is freed
        // right after.
        std::string name = tokener.ReadValue()->AsText();

        c = tokener.NextSignificant();
        // "=" and "=>" are accepted in place of ":"; when no '>' follows, it is put back so that
        // the value starts at that character.
        if (c == '=') {
            if (tokener.NextChar() != '>') tokener.StepBack();
        } else if (c != ':') {
            throw tokener.SyntaxError("Expected a \":\" after a key");
        }
        members.emplace_back(std::move(name), tokener.ReadValue());

        c = tokener.NextSignificant();
        // A trailing separator before the brace is accepted, so {"a":1,} and {"a":1;} read as one
        // member.
        if (c == ',' || c == ';') {
            if (tokener.NextSignificant() == '}') break;
            tokener.StepBack();
        } else if (c == '}') {
            break;
        } else {
            throw tokener.SyntaxError("Expected a \",\" or \"}\"");
        }
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<TJSONObject>(new TJSONObject(std::move(members)));
}

// A linear scan in reading order, so the earliest of several members with the same folded name
// wins.
const TZAbstractObject* TJSONObject::FirstValueNamed(const std::string& name) const {
    for (const auto& [memberName, value] : members_) {
        if (SameName(memberName, name)) return value.get();
    }
    return nullptr;
}

const TZAbstractObject* TJSONObject::FindMember(const std::string& name) const {
    if (name.empty()) throw NullPointerException();
    return FirstValueNamed(name);
}

const TZAbstractObject& TJSONObject::RequireMember(const std::string& name) const {
    const TZAbstractObject* value = FindMember(name);
    // The name is quoted with QuoteText, so control and non-ASCII characters appear in the message
    // as escapes.
    if (value == nullptr) throw NoSuchElementException("TJSONObject[" + QuoteText(name) + "] not found.");
    return *value;
}

std::string TJSONObject::MemberText(const std::string& name) const {
    return RequireMember(name).AsText();
}

std::vector<std::string> TJSONObject::MemberNames() const {
    std::vector<std::string> names;
    names.reserve(members_.size());
    for (const auto& member : members_) names.push_back(member.first);
    return names;
}

// The copy holds new values read from the text, not copies of the member objects; true, false and
// null come back as the shared instances.
ValuePtr TJSONObject::Duplicate() const {
    return ValuePtr(ParseObject(AsText()).release());
}

std::string TJSONObject::AsText() const {
    std::string text = "{";
    for (const auto& member : members_) {
        // Anything longer than "{" means a member has already been written and needs a comma
        // before the next.
        if (text.size() > 1) text += ',';
        text += QuoteText(member.first);
        text += ':';
        text += ValueText(FirstValueNamed(member.first));
    }
    text += '}';
    return text;
}

std::unique_ptr<TJSONObject> ParseObject(const std::string& text) {
    JSONTokener tokener(text);
    return TJSONObject::Read(tokener);
}

}  // namespace quorvel::rest
