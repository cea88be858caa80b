#include "integration/missing_indexes.h"

#include <map>
#include <optional>
#include <set>

namespace quorvel::integration {

namespace {

// An active index: its table, its first two columns and the selectivity the database last
// computed for it (0 when it never did: an index made on an empty table keeps 0 until its
// statistics are computed again).
struct Indice {
    std::string tabela;
    std::string primeira;
    std::string segunda;
    double seletividade = 0;
};

std::map<std::string, Indice> IndicesAtivos(data::SqlQuery& consulta) {
    consulta.Close();
    consulta.SetCommandText(
        "select trim(I.RDB$INDEX_NAME) as INDICE, trim(I.RDB$RELATION_NAME) as TABELA, "
        "trim(S.RDB$FIELD_NAME) as CAMPO, S.RDB$FIELD_POSITION as POSICAO, "
        "coalesce(I.RDB$STATISTICS, 0) as SELETIVIDADE from RDB$INDICES I "
        "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "where coalesce(I.RDB$INDEX_INACTIVE, 0) = 0 and S.RDB$FIELD_POSITION < 2");
    consulta.Open();
    std::map<std::string, Indice> indices;
    for (; !consulta.Eof(); consulta.Next()) {
        Indice& indice = indices[consulta.FieldByName("INDICE").AsString()];
        indice.tabela = consulta.FieldByName("TABELA").AsString();
        indice.seletividade = consulta.FieldByName("SELETIVIDADE").FloatValue;
        (consulta.FieldByName("POSICAO").AsInteger() == 0 ? indice.primeira : indice.segunda) =
            consulta.FieldByName("CAMPO").AsString();
    }
    consulta.Close();
    return indices;
}

bool LideraPorModificacao(const Indice& indice) {
    return indice.primeira == "QRV_MODIFICACAO";
}

bool ServeAoMapeamento(const Indice& indice) {
    return indice.tabela == "INTEGRACAO" &&
           (indice.primeira == "CODIGO" || (indice.primeira == "TABELA" && indice.segunda == "CODIGO"));
}

// Below this many rows a wrong plan costs nothing worth a warning.
constexpr int LinhasRelevantes = 10000;
// Counting stops here: enough to tell statistics made on a small table, and cheap.
constexpr int LimiteContagem = 100000;

int LinhasAte(data::SqlQuery& consulta, const std::string& tabela, int limite) {
    consulta.Close();
    consulta.SetCommandText("select count(*) as LINHAS from (select first " + std::to_string(limite) +
                            " 1 as UM from " + tabela + ")");
    consulta.Open();
    const int linhas = consulta.FieldByName("LINHAS").AsInteger();
    consulta.Close();
    return linhas;
}

}  // namespace

std::vector<std::string> IndicesAusentes(data::SqlQuery& consulta,
                                         const std::vector<EntityDescriptor>& entidades) {
    std::set<std::string> porModificacao;
    bool integracao = false;
    for (const auto& [nome, indice] : IndicesAtivos(consulta)) {
        if (LideraPorModificacao(indice)) porModificacao.insert(indice.tabela);
        if (ServeAoMapeamento(indice)) integracao = true;
    }
    std::vector<std::string> ausentes;
    for (const EntityDescriptor& entidade : entidades) {
        if (!porModificacao.count(entidade.Tabela))
            ausentes.push_back(entidade.Tabela + " (QRV_MODIFICACAO)");
    }
    if (!integracao) ausentes.push_back("INTEGRACAO (TABELA, CODIGO)");
    return ausentes;
}

std::vector<std::string> IndicesSemEstatisticas(data::SqlQuery& consulta) {
    std::vector<std::string> desatualizados;
    std::optional<int> linhas;
    for (const auto& [nome, indice] : IndicesAtivos(consulta)) {
        if (!ServeAoMapeamento(indice)) continue;
        if (!linhas) linhas = LinhasAte(consulta, "INTEGRACAO", LimiteContagem);
        if (*linhas < LinhasRelevantes) break;
        // INTEGRACAO holds about one row per key: statistics that count fewer keys than a
        // tenth of the rows it holds now were computed while it was much smaller.
        if (indice.seletividade == 0 || indice.seletividade * *linhas > 10) desatualizados.push_back(nome);
    }
    return desatualizados;
}

}  // namespace quorvel::integration
