#pragma once

#include <string>

namespace quorvel::integration {

// What the engine needs to know of one synchronised ERP table.
struct EntityDescriptor {
    std::string Tabela;      // ERP table name, upper case: INTEGRACAO.TABELA and INTEGRACAO_TABELA.TABELA
    std::string KeyMember;   // result column and JSON member carrying the key, lower case
    std::string Resource;    // path segment on the service ("moedas")
    bool KeyInBody = false;  // keep the key member in the JSON body
    std::string UpdateSql;   // mapped rows, remote identifier as key; ends "WHERE 1 = 1 "
    std::string InsertSql;   // unmapped rows, local key as key; ends in a blank or an apostrophe
};

}  // namespace quorvel::integration
