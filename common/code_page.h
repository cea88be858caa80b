#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::common {

// Windows-1252 (the ERP's code page) to UTF-8. Every byte converts, so the result is
// always valid UTF-8 (see code_page.cpp for the five bytes the code page leaves undefined).
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. Characters the code page lacks become '?'.
// Returns nothing when the input is not valid UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// One UTF-16 code unit (as a JSON "\u" escape carries it) to a Windows-1252 byte; '?' when lacking.
char CodeUnitToCp1252(unsigned codeUnit);

}  // namespace quorvel::common
