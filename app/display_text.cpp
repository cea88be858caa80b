/*
 * Makes every line break a single LF, then converts Windows-1252 to UTF-8.
 */
#include "app/display_text.h"

#include "common/code_page.h"

namespace quorvel::app {

std::string DisplayText(std::string_view cp1252) {
    std::string lines;
    lines.reserve(cp1252.size());
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] != '\r') {
            lines += cp1252[i];
        } else if (i + 1 == cp1252.size() || cp1252[i + 1] != '\n') {
            lines += '\n';
        }
    }
    return common::Cp1252ToUtf8(lines);
}

}  // namespace quorvel::app
