#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

// A Windows-1252 text as UTF-8 for the screen or a terminal. Line breaks (CR LF, CR, LF)
// become LF, so a message whose parts are joined by a carriage return shows on separate lines.
std::string DisplayText(std::string_view cp1252);

}  // namespace quorvel::app
