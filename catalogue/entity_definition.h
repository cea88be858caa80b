#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/member_name.h"

namespace quorvel::catalogue {

// One select item after the key: the member it becomes and the column it reads.
struct SelectItem {
    std::string Membro;
    std::string Coluna;
    // For a mapped foreign key, the referenced table: the item then yields that record's
    // remote identifier (null while it has no mapping) instead of the local code.
    std::string TabelaReferida;
};

// A plain column whose member follows from the naming rule.
inline SelectItem Coluna(std::string_view coluna) {
    return {NomeMembro(coluna), std::string(coluna), {}};
}

// A plain column with its member written out.
inline SelectItem Coluna(std::string membro, std::string coluna) {
    return {std::move(membro), std::move(coluna), {}};
}

// A foreign key sent as the referenced record's remote identifier.
inline SelectItem Mapeado(std::string_view coluna, std::string tabelaReferida) {
    return {NomeMembro(coluna), std::string(coluna), std::move(tabelaReferida)};
}

// How a sales document narrows what its insert pass reads.
enum class VinculoPedido {
    Nenhum,  // any other entity: the plain template
    Pedido,  // the order itself: entered on or after the start date
    Filho,   // an item or closing: read joined to its order, which must be mapped and entered
             // on or after the start date
};

// What the catalogue knows of one synchronised table; the descriptor and its two SQL texts
// are composed from it.
struct EntityDefinition {
    std::string Tabela;
    std::string ChaveColuna;
    bool ChaveNoCorpo = false;
    VinculoPedido Vinculo = VinculoPedido::Nenhum;
    std::vector<SelectItem> Itens;  // in select order, the key item not included
};

}  // namespace quorvel::catalogue
