#include "catalogue/entity_sql.h"

#include <algorithm>
#include <cctype>

namespace quorvel::catalogue {

namespace {

std::string KeyMember(const EntityDefinition& entidade) {
    std::string membro = entidade.ChaveColuna;
    std::transform(membro.begin(), membro.end(), membro.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return membro;
}

std::string Resource(const EntityDefinition& entidade) {
    std::string recurso;
    for (const unsigned char c : entidade.Tabela) {
        if (c != '_') recurso += static_cast<char>(std::tolower(c));
    }
    return recurso + "s";
}

std::string Quoted(const std::string& nome) {
    return "\"" + nome + "\"";
}

// The remote identifier of the record of `tabela` whose local key is `tabelaLocal`.`coluna`.
// Inside the sub-select INTEGRACAO is the sub-select's own, also where the text joins INTEGRACAO.
// A key mapped twice takes its highest identifier (as a rule the service's newest record)
// rather than failing the whole select as a singleton that returned several rows.
std::string RemoteIdOf(const std::string& tabela, const std::string& tabelaLocal, const std::string& coluna) {
    return "(SELECT MAX(INTEGRACAO.ID) FROM INTEGRACAO WHERE INTEGRACAO.TABELA = '" + tabela +
           "' AND INTEGRACAO.CODIGO = " + tabelaLocal + "." + coluna + ")";
}

// The items after the key, each with its comma; the same in both texts.
std::string FurtherItems(const EntityDefinition& entidade) {
    std::string itens;
    for (const auto& item : entidade.Itens) {
        const std::string fonte = item.TabelaReferida.empty()
                                      ? entidade.Tabela + "." + item.Coluna
                                      : RemoteIdOf(item.TabelaReferida, entidade.Tabela, item.Coluna);
        itens += " , " + fonte + " as " + Quoted(item.Membro);
    }
    return itens;
}

std::string JoinOrder(const EntityDefinition& entidade) {
    return " INNER JOIN PEDVENDA ON (PEDVENDA.CODPEDVENDA = " + entidade.Tabela + ".CODPEDVENDA)";
}

std::string StartDateCondition() {
    return std::string("PEDVENDA.PEDV_DATA_ENTRADA >= ") + DataInicialVendas;
}

// NOT IN over a list holding a NULL is never true: one mapping row without a code would
// otherwise hide every unmapped row of the table.
std::string NotMapped(const EntityDefinition& entidade) {
    return "WHERE " + entidade.Tabela + "." + entidade.ChaveColuna +
           " not in (SELECT INTEGRACAO.CODIGO FROM INTEGRACAO WHERE INTEGRACAO.TABELA = '" + entidade.Tabela +
           "' AND INTEGRACAO.CODIGO IS NOT NULL)";
}

}  // namespace

std::string TextoUpdate(const EntityDefinition& entidade) {
    std::string sql = "SELECT INTEGRACAO.ID AS " + Quoted(KeyMember(entidade)) + FurtherItems(entidade);
    sql += " FROM " + entidade.Tabela;
    sql += " INNER JOIN INTEGRACAO ON (INTEGRACAO.CODIGO = " + entidade.Tabela + "." + entidade.ChaveColuna +
           " AND INTEGRACAO.TABELA = '" + entidade.Tabela + "')";
    if (entidade.Vinculo == VinculoPedido::Filho) sql += JoinOrder(entidade);
    sql += " WHERE 1 = 1 ";
    return sql;
}

std::string TextoInsert(const EntityDefinition& entidade) {
    std::string sql = "SELECT " + entidade.Tabela + "." + entidade.ChaveColuna + " as " +
                      Quoted(KeyMember(entidade)) + FurtherItems(entidade);
    sql += " FROM " + entidade.Tabela;
    if (entidade.Vinculo == VinculoPedido::Filho) sql += JoinOrder(entidade);
    sql += " " + NotMapped(entidade);
    switch (entidade.Vinculo) {
        case VinculoPedido::Nenhum: sql += " "; break;
        case VinculoPedido::Filho:
            // An item or closing is created only after its order has a remote identifier.
            sql += " AND (" + RemoteIdOf("PEDVENDA", entidade.Tabela, "CODPEDVENDA") + " > 0)";
            [[fallthrough]];
        case VinculoPedido::Pedido:
            // Ends on the date's closing apostrophe: the appended condition follows it directly.
            sql += " AND " + StartDateCondition();
            break;
    }
    return sql;
}

integration::EntityDescriptor ComporDescritor(const EntityDefinition& entidade) {
    integration::EntityDescriptor descritor{
        entidade.Tabela,       entidade.ChaveColuna,  KeyMember(entidade),  Resource(entidade),
        entidade.ChaveNoCorpo, TextoUpdate(entidade), TextoInsert(entidade)};
    for (const auto& item : entidade.Itens) {
        if (item.TabelaReferida.empty()) continue;
        const bool pedidoExigido = entidade.Vinculo == VinculoPedido::Filho && item.Coluna == "CODPEDVENDA" &&
                                   item.TabelaReferida == "PEDVENDA";
        descritor.Referencias.push_back({item.Coluna, item.TabelaReferida, pedidoExigido});
    }
    switch (entidade.Vinculo) {
        case VinculoPedido::Nenhum: break;
        case VinculoPedido::Pedido:
            descritor.Corte = integration::CorteVendas{"", StartDateCondition()};
            break;
        case VinculoPedido::Filho:
            descritor.Corte = integration::CorteVendas{JoinOrder(entidade), StartDateCondition()};
            break;
    }
    return descritor;
}

}  // namespace quorvel::catalogue
