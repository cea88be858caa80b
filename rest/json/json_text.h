#pragma once

#include <string>
#include <string_view>

#include "rest/json/json_value.h"

namespace quorvel::rest {

// A JSON string literal for Windows-1252 text. Only letters, digits and ! $ ' ( ) * - . @ _ /
// are written as they are ("/" escaped after "<"); the usual control characters get their
// short escapes, and every other character a "\u" escape of its UTF-16 code unit.
std::string QuoteText(std::string_view text);

// The JSON text of a value inside an object or array: "null" for an absent value or null,
// a number's, boolean's, object's or array's own text, and any other value's text quoted.
std::string ValueText(const TZAbstractObject* value);

}  // namespace quorvel::rest
