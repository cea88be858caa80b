#include "catalogue/member_name.h"

#include <cctype>

namespace quorvel::catalogue {

namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::string NomeMembro(std::string_view coluna) {
    const auto firstUnderscore = coluna.find('_');
    const std::string_view words =
        firstUnderscore == std::string_view::npos ? coluna : coluna.substr(firstUnderscore + 1);

    std::string nome;
    nome.reserve(words.size());
    bool wordStart = true;
    for (const char c : words) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        // Every word after the first opens with a capital; the first one stays lower case.
        nome += (wordStart && !nome.empty()) ? Upper(c) : Lower(c);
        wordStart = false;
    }
    return nome;
}

}  // namespace quorvel::catalogue
