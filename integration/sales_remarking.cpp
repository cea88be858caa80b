#include "integration/sales_remarking.h"

namespace quorvel::integration {

// clang-format off
const Remarcacao RemarcacoesVenda[3] = {
    {"pedvenda", "codpedvenda",
     "SELECT PEDVENDA.CODPEDVENDA FROM "
     "PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
     "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ((select count(*) "
     "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)"},
    {"PEDVENDA_ITEM", "codpedvendaitem",
     "SELECT PEDVENDA_ITEM.codpedvendaitem "
     "FROM PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
     "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ( (select count(*) "
     "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)"},
    {"pedvenda_fechamento", "codpedvenda",
     "SELECT PEDVENDA_ITEM.codpedvenda "
     "FROM PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
     "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ((select count(*) "
     "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)"},
};
// clang-format on

std::string ComandoRemarcacao(const Remarcacao& remarcacao) {
    return std::string("update ") + remarcacao.Tabela + " set QRV_MODIFICACAO = 'now' where " +
           remarcacao.Coluna + " in (" + remarcacao.Selecao + ") ";
}

std::string SelectItensRemarcados(const std::string& filtro) {
    // The item statement's own select, unchanged, so that this reads what it would mark.
    return std::string(
               "select PEDVENDA_ITEM.CODPEDVENDAITEM, PEDVENDA_ITEM.CODPEDVENDA from PEDVENDA_ITEM "
               "where PEDVENDA_ITEM.CODPEDVENDAITEM in (") +
           RemarcacoesVenda[1].Selecao + ")" + filtro;
}

std::string DoItem(std::int32_t item) {
    return " and PEDVENDA_ITEM.CODPEDVENDAITEM = " + std::to_string(item);
}

std::string DoPedido(std::int32_t pedido) {
    return " and PEDVENDA_ITEM.CODPEDVENDA = " + std::to_string(pedido);
}

}  // namespace quorvel::integration
