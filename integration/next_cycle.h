#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "data/dm_acesso.h"
#include "data/field.h"
#include "data/sql_query.h"
#include "integration/dm_integracao.h"
#include "integration/entity_descriptor.h"

namespace quorvel::integration {

// The next cycle as it would start now, asked of the database without changing anything: the
// cycle time, the windows' end and each table's window, read as a cycle reads them, and the
// selects of its passes. Every statement here is a select, and every select runs on a read-only
// transaction of its own: nothing is written, nothing is sent, nobody logs in.
// The reference whose mapping the insert text waits for (an item's or closing's order), or nullptr.
const ReferenciaMapeada* ReferenciaExigida(const EntityDescriptor& entidade);

class ProximoCiclo {
public:
    ProximoCiclo(data::TdmAcesso& dmAcesso, TdmIntegracao& dmIntegracao);

    const common::DateTime& DataCiclo() const { return dataCiclo_; }
    // The windows' upper bound the passes read up to: the cycle time.
    const common::DateTime& FimJanela() const { return dataCiclo_; }
    // What holds back the bound the cycle records, as the cycle would log it (complete log lines).
    const std::vector<std::string>& Avisos() const { return avisos_; }

    const std::vector<EntityDescriptor>& Entidades() const { return dmIntegracao_.Entidades(); }
    // The descriptor of a table the cycle synchronises (name compared ignoring case), or nullptr.
    const EntityDescriptor* Entidade(std::string_view tabela) const;
    // The table's step in the cycle, counted from 0.
    std::size_t Etapa(const EntityDescriptor& entidade) const;

    // The window's lower bound the table's step would read, and the recorded time it comes from.
    common::DateTime InicioJanela(const EntityDescriptor& entidade);
    std::optional<common::DateTime> DataGravada(const EntityDescriptor& entidade);

    // Every row of a select, in the order read.
    std::vector<std::vector<data::Field>> Linhas(const std::string& select);
    // The first column of every row, as text (empty for NULL), in the order read.
    std::vector<std::string> PrimeiraColuna(const std::string& select);
    // Whether a select yields any row.
    bool TemLinha(const std::string& select);

    // The remote identifiers a record is mapped to in INTEGRACAO (empty text for a NULL one).
    std::vector<std::string> Mapeamentos(const std::string& tabela, std::int32_t codigo);
    // Whether the record has a remote identifier above 0, as the insert texts test an order.
    bool Mapeado(const std::string& tabela, std::int32_t codigo);
    // Local keys of the mapping rows of a table with these remote identifiers, per identifier.
    std::map<std::string, std::vector<std::string>> CodigosDosIds(const std::string& tabela,
                                                                  const std::vector<std::string>& ids);

    // The unmapped rows of the table in its window that meet the sales start date where it has one,
    // as (key, value of `coluna`): what the insert text selects, but for its mapped references.
    std::vector<std::pair<std::int32_t, std::string>> NaoMapeadosNaJanela(const EntityDescriptor& entidade,
                                                                          const std::string& coluna,
                                                                          const std::string& filtro);

private:
    data::TdmAcesso& dmAcesso_;
    TdmIntegracao& dmIntegracao_;
    data::SqlQuery consulta_;
    common::DateTime dataCiclo_;
    std::vector<std::string> avisos_;
    std::map<std::string, common::DateTime> inicios_;
};

}  // namespace quorvel::integration
