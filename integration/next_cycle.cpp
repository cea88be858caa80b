/*
 * ProximoCiclo answers what a cycle starting now would read, using its own query on the access
 * connection. The constructor fixes the cycle time from the server and has TdmIntegracao compute
 * the windows' end, keeping that call's log lines as warnings. Each table's window start is read
 * once and then cached by table name. Linhas, PrimeiraColuna and TemLinha each close, set, open,
 * read and close the one query, so every result is fully read before the next select runs. The
 * mapping and unmapped-row helpers build their selects on top of them.
 */
#include "integration/next_cycle.h"

#include <algorithm>
#include <cctype>

#include "integration/engine_text.h"
#include "integration/key_batches.h"

namespace quorvel::integration {

namespace {

// Keeps the lines the windows' end logs, for the report.
class LinhasGuardadas : public LogSink {
public:
    // Holds a reference, so the vector must outlive the sink; in the constructor it is the member
    // avisos_, which does.
    explicit LinhasGuardadas(std::vector<std::string>& linhas) : linhas_(linhas) {}
    void AddLine(const std::string& line) override { linhas_.push_back(line); }
    // Lines are only collected, never shown, so there is nothing to repaint.
    void Repaint() override {}

private:
    std::vector<std::string>& linhas_;
};

// Compares byte by byte ignoring case; the unsigned char parameters keep toupper defined for bytes
// above 127, and texts of different lengths never match, e.g. "pedido" matches "PEDIDO" but not
// "PEDIDOS".
bool MesmoNome(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

// Only the first reference flagged ExigidaNaCriacao counts, in declaration order; the pointer is
// into entidade.Referencias and lives as long as the descriptor.
const ReferenciaMapeada* ReferenciaExigida(const EntityDescriptor& entidade) {
    for (const ReferenciaMapeada& referencia : entidade.Referencias) {
        if (referencia.ExigidaNaCriacao) return &referencia;
    }
    return nullptr;
}

ProximoCiclo::ProximoCiclo(data::TdmAcesso& dmAcesso, TdmIntegracao& dmIntegracao)
    : dmAcesso_(dmAcesso), dmIntegracao_(dmIntegracao), consulta_(dmAcesso.sqlCon, "sqlProximoCiclo") {
    // The server's clock, not the local one, so the window compares against times the database
    // itself stamped.
    dataCiclo_ = dmAcesso_.DataHoraServidor();
    LinhasGuardadas avisos(avisos_);
    // The passes read up to the cycle time; the bound held back by an open transaction is only
    // what the cycle records, and its line says so.
    dmIntegracao_.FimDaJanela(dataCiclo_, avisos);
    // The shared sqlVariant query is closed after every call into TdmIntegracao here, so nothing
    // stays open on it between questions.
    dmAcesso_.sqlVariant.Close();
}

// Linear search in cycle order; the first descriptor whose name matches wins.
const EntityDescriptor* ProximoCiclo::Entidade(std::string_view tabela) const {
    for (const EntityDescriptor& entidade : Entidades()) {
        if (MesmoNome(entidade.Tabela, tabela)) return &entidade;
    }
    return nullptr;
}

std::size_t ProximoCiclo::Etapa(const EntityDescriptor& entidade) const {
    // Pointer arithmetic: valid only for a reference into Entidades() itself, e.g. its third
    // descriptor gives 2; a copy of a descriptor gives a meaningless number.
    return static_cast<std::size_t>(&entidade - Entidades().data());
}

// The first call for a table reads its recorded date and later calls reuse it, so every question
// asked of one ProximoCiclo sees the same window start. The cache is keyed by the exact table
// name.
common::DateTime ProximoCiclo::InicioJanela(const EntityDescriptor& entidade) {
    const auto lido = inicios_.find(entidade.Tabela);
    if (lido != inicios_.end()) return lido->second;
    const common::DateTime inicio = dmIntegracao_.LerDataIntegracao(entidade.Tabela);
    dmAcesso_.sqlVariant.Close();
    inicios_.emplace(entidade.Tabela, inicio);
    return inicio;
}

// Not cached: the recorded date is read anew on every call.
std::optional<common::DateTime> ProximoCiclo::DataGravada(const EntityDescriptor& entidade) {
    std::optional<common::DateTime> gravada = dmIntegracao_.DataIntegracaoGravada(entidade.Tabela);
    dmAcesso_.sqlVariant.Close();
    return gravada;
}

// Closing first releases any earlier result on the shared query before the new text is set.
std::vector<std::vector<data::Field>> ProximoCiclo::Linhas(const std::string& select) {
    consulta_.Close();
    consulta_.SetCommandText(select);
    consulta_.Open();
    std::vector<std::vector<data::Field>> linhas;
    for (; !consulta_.Eof(); consulta_.Next()) linhas.push_back(consulta_.Fields());
    consulta_.Close();
    return linhas;
}

std::vector<std::string> ProximoCiclo::PrimeiraColuna(const std::string& select) {
    consulta_.Close();
    consulta_.SetCommandText(select);
    consulta_.Open();
    std::vector<std::string> valores;
    // Takes the front field, so the select must yield at least one column.
    for (; !consulta_.Eof(); consulta_.Next()) valores.push_back(consulta_.Fields().front().AsString());
    consulta_.Close();
    return valores;
}

bool ProximoCiclo::TemLinha(const std::string& select) {
    consulta_.Close();
    consulta_.SetCommandText(select);
    consulta_.Open();
    // Eof right after Open means the select yielded no row.
    const bool tem = !consulta_.Eof();
    consulta_.Close();
    return tem;
}

std::vector<std::string> ProximoCiclo::Mapeamentos(const std::string& tabela, std::int32_t codigo) {
    std::vector<std::string> ids;
    // Ordered by ID so the list comes out the same on every run; the table name goes in as a
    // quoted literal.
    for (const auto& linha :
         Linhas("select INTEGRACAO.ID from INTEGRACAO where INTEGRACAO.TABELA = " + QuotarSql(tabela) +
                " and INTEGRACAO.CODIGO = " + std::to_string(codigo) + " order by INTEGRACAO.ID"))
        ids.push_back(linha.front().AsString());
    return ids;
}

bool ProximoCiclo::Mapeado(const std::string& tabela, std::int32_t codigo) {
    // RDB$DATABASE has one row, so the select yields a row only when the largest ID exceeds 0;
    // with no mapping row the max is NULL, the comparison is not true, and the answer is false.
    return TemLinha(
        "select 1 from RDB$DATABASE where (select max(INTEGRACAO.ID) from INTEGRACAO where "
        "INTEGRACAO.TABELA = " +
        QuotarSql(tabela) + " and INTEGRACAO.CODIGO = " + std::to_string(codigo) + ") > 0");
}

std::map<std::string, std::vector<std::string>> ProximoCiclo::CodigosDosIds(
    const std::string& tabela, const std::vector<std::string>& ids) {
    // The set drops duplicates and sorts; identifiers that are not integers are left out, and
    // their texts never appear as keys of the result.
    std::set<std::int32_t> numeros;
    for (const std::string& id : ids) {
        try {
            numeros.insert(TextoParaInteiro(id));
        } catch (const common::Exception&) {
            // An identifier that is no integer has no row to look for.
        }
    }
    std::map<std::string, std::vector<std::string>> codigos;
    // Batches keep each IN list within the database's limits; results from all batches accumulate
    // per ID, keyed by the ID text as the database returns it.
    for (const std::string& lista : ListasEmLotes(numeros)) {
        for (const auto& linha :
             Linhas("select INTEGRACAO.ID, INTEGRACAO.CODIGO from INTEGRACAO where "
                    "INTEGRACAO.TABELA = " +
                    QuotarSql(tabela) + " and INTEGRACAO.ID in (" + lista + ") order by INTEGRACAO.CODIGO"))
            codigos[linha[0].AsString()].push_back(linha[1].AsString());
    }
    return codigos;
}

std::vector<std::pair<std::int32_t, std::string>> ProximoCiclo::NaoMapeadosNaJanela(
    const EntityDescriptor& entidade, const std::string& coluna, const std::string& filtro) {
    const std::string& t = entidade.Tabela;
    std::string select = "select " + t + "." + entidade.KeyColumn + ", " + t + "." + coluna + " from " + t;
    if (entidade.Corte) select += entidade.Corte->Juncao;
    // The is not null guard is needed because NOT IN against a subquery holding a NULL is never
    // true, which would return no row at all.
    select += " where " + t + "." + entidade.KeyColumn +
              " not in (select INTEGRACAO.CODIGO from INTEGRACAO where INTEGRACAO.TABELA = " + QuotarSql(t) +
              " and INTEGRACAO.CODIGO is not null)";
    if (entidade.Corte) select += " and " + entidade.Corte->Condicao;
    // filtro is appended as given, so it must begin with its own " and ", as Investigacao::Filtro
    // does; the window uses the cached start and the cycle time.
    select += filtro + " " + CondicaoJanela(t, InicioJanela(entidade), FimJanela());
    std::vector<std::pair<std::int32_t, std::string>> linhas;
    for (const auto& linha : Linhas(select)) linhas.emplace_back(linha[0].AsInteger(), linha[1].AsString());
    return linhas;
}

}  // namespace quorvel::integration
