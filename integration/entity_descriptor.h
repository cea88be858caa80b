#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::integration {

// A column of the table that the record sends as the remote identifier of a record of another
// table (a mapped foreign key).
struct ReferenciaMapeada {
    std::string Coluna;          // column of this table holding the other record's local key
    std::string TabelaReferida;  // the other table, as in INTEGRACAO.TABELA
    // The insert text selects the row only once this reference is mapped (an order's items and
    // closings wait for their order).
    bool ExigidaNaCriacao = false;
};

// The start date of the sales documents: the insert text selects a row only when the order it
// belongs to was entered on or after it. Both pieces are those the insert text is made of.
struct CorteVendas {
    std::string Juncao;    // brings PEDVENDA into a select of the table; empty for PEDVENDA itself
    std::string Condicao;  // the condition on PEDVENDA, e.g. "PEDVENDA.PEDV_DATA_ENTRADA >= '01.01.2024'"
};

// What the engine needs to know of one synchronised ERP table.
struct EntityDescriptor {
    std::string Tabela;      // ERP table name, upper case: INTEGRACAO.TABELA and INTEGRACAO_TABELA.TABELA
    std::string KeyColumn;   // the table's integer key column, as in INTEGRACAO.CODIGO
    std::string KeyMember;   // result column and JSON member carrying the key, lower case
    std::string Resource;    // path segment on the service ("moedas")
    bool KeyInBody = false;  // keep the key member in the JSON body
    std::string UpdateSql;   // mapped rows, remote identifier as key; ends "WHERE 1 = 1 "
    std::string InsertSql;   // unmapped rows, local key as key; ends in a blank or an apostrophe
    std::vector<ReferenciaMapeada> Referencias{};
    std::optional<CorteVendas> Corte{};  // sales documents only
};

}  // namespace quorvel::integration
