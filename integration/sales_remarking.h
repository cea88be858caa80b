#pragma once

#include <cstdint>
#include <string>

namespace quorvel::integration {

// The cycle's closing sweep re-marks invoiced sales documents that still lack part of their
// mapping: every item without a mapping row of an order invoiced from 19/02/2024, that order
// and all of the order's closings get the server's time as their modification time. It looks
// at every such order, not only those of the window, so that a document whose mapping was
// removed by hand is sent again.

// The items the sweep marks, as PEDVENDA_ITEM.CODPEDVENDAITEM with their PEDVENDA_ITEM.CODPEDVENDA,
// narrowed by `filtro` (empty, or beginning " and "). Every document the sweep marks is such an
// item, its order or a closing of its order.
std::string SelectItensRemarcados(const std::string& filtro);
// Filters for it: one item, or the items of one order.
std::string DoItem(std::int32_t item);
std::string DoPedido(std::int32_t pedido);

// The column of PEDVENDA_FECHAMENTO holding the closing's order.
inline constexpr const char* ColunaPedidoDoFechamento = "CODPEDVENDA";

// The sweep as one statement: a single read of the invoiced orders and their items marks each
// of those items, its order and the order's closings by their keys, so that no marked table is
// read whole.
std::string ComandoRemarcacaoVenda();

}  // namespace quorvel::integration
