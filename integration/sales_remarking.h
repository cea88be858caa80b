#pragma once

#include <cstdint>
#include <string>

namespace quorvel::integration {

// One of the cycle's closing statements that re-mark invoiced sales documents with unmapped
// items: it sets QRV_MODIFICACAO to now on the rows of `Tabela` whose `Coluna` is among the
// keys `Selecao` yields.
struct Remarcacao {
    const char* Tabela;
    const char* Coluna;
    const char* Selecao;
};

// In the order the cycle runs them: orders, their unmapped items, the orders' closings.
extern const Remarcacao RemarcacoesVenda[3];

// The statement the cycle runs, as sent to the database.
std::string ComandoRemarcacao(const Remarcacao& remarcacao);

// The items the item statement would mark (as PEDVENDA_ITEM.CODPEDVENDAITEM, with their
// PEDVENDA_ITEM.CODPEDVENDA), narrowed by `filtro` (empty, or beginning " and "). Every
// document the three statements mark is such an item, its order or a closing of its order.
std::string SelectItensRemarcados(const std::string& filtro);
// Filters for it: one item, or the items of one order.
std::string DoItem(std::int32_t item);
std::string DoPedido(std::int32_t pedido);

}  // namespace quorvel::integration
