/*
 * Builds the select items for a list of plain columns, each member named by NomeMembro's rule.
 */
#include "catalogue/entity_definition.h"

namespace quorvel::catalogue {

std::vector<SelectItem> Colunas(std::initializer_list<std::string_view> colunas) {
    std::vector<SelectItem> itens;
    itens.reserve(colunas.size());
    for (const auto coluna : colunas) itens.push_back(Coluna(coluna));
    return itens;
}

}  // namespace quorvel::catalogue
