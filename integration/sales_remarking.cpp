#include "integration/sales_remarking.h"

namespace quorvel::integration {

namespace {

// The conditions the sweep selects by, shared by what it marks and what the previews read.
const char* const PedidoFaturado =
    "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024')";
const char* const ItemSemMapeamento =
    "((select count(*) from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = "
    "PEDVENDA_ITEM.codpedvendaitem) = 0)";

}  // namespace

std::string SelectItensRemarcados(const std::string& filtro) {
    return std::string(
               "SELECT PEDVENDA_ITEM.CODPEDVENDAITEM, PEDVENDA_ITEM.CODPEDVENDA FROM PEDVENDA_ITEM INNER "
               "JOIN "
               "PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE ") +
           PedidoFaturado + " AND " + ItemSemMapeamento + filtro;
}

std::string DoItem(std::int32_t item) {
    return " and PEDVENDA_ITEM.CODPEDVENDAITEM = " + std::to_string(item);
}

std::string DoPedido(std::int32_t pedido) {
    return " and PEDVENDA_ITEM.CODPEDVENDA = " + std::to_string(pedido);
}

std::string ComandoRemarcacaoVenda() {
    // The orders are read once, each order's items through their order's key, and every row is
    // marked through its own key: an order and its closings once, whatever the number of its
    // items without a mapping. A row is updated only after it was read and the rows marked keep
    // the columns selected by, so no cursor meets a row it already passed. The tables' triggers
    // stamp the rows as any other update does.
    return std::string(
               "EXECUTE BLOCK AS "
               "DECLARE VARIABLE PEDIDO INTEGER; "
               "DECLARE VARIABLE ITEM INTEGER; "
               "DECLARE VARIABLE MARCAR SMALLINT; "
               "BEGIN "
               "FOR SELECT PEDVENDA.CODPEDVENDA FROM PEDVENDA WHERE ") +
           PedidoFaturado +
           " INTO :PEDIDO DO BEGIN "
           "MARCAR = 0; "
           "FOR SELECT PEDVENDA_ITEM.CODPEDVENDAITEM FROM PEDVENDA_ITEM WHERE PEDVENDA_ITEM.CODPEDVENDA = "
           ":PEDIDO "
           "AND " +
           ItemSemMapeamento +
           " INTO :ITEM DO BEGIN "
           "UPDATE PEDVENDA_ITEM SET QRV_MODIFICACAO = 'now' WHERE CODPEDVENDAITEM = :ITEM; "
           "MARCAR = 1; "
           "END "
           "IF (MARCAR = 1) THEN BEGIN "
           "UPDATE PEDVENDA SET QRV_MODIFICACAO = 'now' WHERE CODPEDVENDA = :PEDIDO; "
           "UPDATE PEDVENDA_FECHAMENTO SET QRV_MODIFICACAO = 'now' WHERE " +
           ColunaPedidoDoFechamento +
           " = :PEDIDO; "
           "END "
           "END "
           "END";
}

}  // namespace quorvel::integration
