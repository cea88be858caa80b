/*
 * Parses a JSON array element by element from the tokener and writes arrays back as text.
 */
#include "rest/json/json_array.h"

#include "rest/json/json_text.h"
#include "rest/json/json_tokener.h"

namespace quorvel::rest {

std::unique_ptr<TJSONArray> TJSONArray::Read(JSONTokener& tokener) {
    const JSONTokener::NestingLevel level(tokener);
    if (tokener.NextSignificant() != '[') throw tokener.SyntaxError("A TJSONArray must start with \"[\"");

    // A comma right after "[" or after another comma is an empty slot: an absent element.
    // A comma right before "]" ends the array without one.
    std::vector<ValuePtr> elements;
    // Each test reads one significant character and StepBack puts it back, so an element's first
    // character is seen twice. "[,1]" gives an absent element and then 1; "[1,]" gives just 1,
    // because the loop test meets "]" right after the comma.
    while (tokener.NextSignificant() != ']') {
        tokener.StepBack();
        if (tokener.NextSignificant() == ',') {
            tokener.StepBack();
            elements.emplace_back(nullptr);
        } else {
            tokener.StepBack();
            elements.push_back(tokener.ReadValue());
        }
        const char c = tokener.NextSignificant();
        if (c == ']') break;
        // A ";" is taken as a separator just like ",".
        if (c != ',' && c != ';') throw tokener.SyntaxError("Expected a \",\" or \"]\"");
    }
    // Plain new, because the constructor is private to the class.
    return std::unique_ptr<TJSONArray>(new TJSONArray(std::move(elements)));
}

std::string TJSONArray::JoinText(const std::string& separator) const {
    std::string text;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (i > 0) text += separator;
        text += ValueText(elements_[i].get());
    }
    return text;
}

std::string TJSONArray::AsText() const {
    return "[" + JoinText(",") + "]";
}

}  // namespace quorvel::rest
