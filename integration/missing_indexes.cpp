#include "integration/missing_indexes.h"

#include <map>
#include <set>

namespace quorvel::integration {

namespace {

// The first two columns of an index.
struct Inicio {
    std::string tabela;
    std::string primeira;
    std::string segunda;
};

}  // namespace

std::vector<std::string> IndicesAusentes(data::SqlQuery& consulta,
                                         const std::vector<EntityDescriptor>& entidades) {
    consulta.Close();
    consulta.SetCommandText(
        "select trim(I.RDB$INDEX_NAME) as INDICE, trim(I.RDB$RELATION_NAME) as TABELA, "
        "trim(S.RDB$FIELD_NAME) as CAMPO, S.RDB$FIELD_POSITION as POSICAO from RDB$INDICES I "
        "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "where coalesce(I.RDB$INDEX_INACTIVE, 0) = 0 and S.RDB$FIELD_POSITION < 2");
    consulta.Open();
    std::map<std::string, Inicio> indices;
    for (; !consulta.Eof(); consulta.Next()) {
        Inicio& inicio = indices[consulta.FieldByName("INDICE").AsString()];
        inicio.tabela = consulta.FieldByName("TABELA").AsString();
        (consulta.FieldByName("POSICAO").AsInteger() == 0 ? inicio.primeira : inicio.segunda) =
            consulta.FieldByName("CAMPO").AsString();
    }
    consulta.Close();

    std::set<std::string> porModificacao;
    bool integracao = false;
    for (const auto& [nome, inicio] : indices) {
        if (inicio.primeira == "QRV_MODIFICACAO") porModificacao.insert(inicio.tabela);
        if (inicio.tabela == "INTEGRACAO" &&
            (inicio.primeira == "CODIGO" || (inicio.primeira == "TABELA" && inicio.segunda == "CODIGO")))
            integracao = true;
    }
    std::vector<std::string> ausentes;
    for (const EntityDescriptor& entidade : entidades) {
        if (!porModificacao.count(entidade.Tabela))
            ausentes.push_back(entidade.Tabela + " (QRV_MODIFICACAO)");
    }
    if (!integracao) ausentes.push_back("INTEGRACAO (TABELA, CODIGO)");
    return ausentes;
}

}  // namespace quorvel::integration
