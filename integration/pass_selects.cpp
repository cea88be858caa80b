#include "integration/pass_selects.h"

#include "integration/engine_text.h"

namespace quorvel::integration {

std::string SelectAtualizacoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                               const common::DateTime& fim) {
    return entidade.UpdateSql + " " + CondicaoJanela(entidade.Tabela, inicio, fim);
}

std::string SelectInclusoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                            const common::DateTime& fim) {
    // The insert texts end in a blank or an apostrophe: the condition follows without one.
    return entidade.InsertSql + CondicaoJanela(entidade.Tabela, inicio, fim);
}

}  // namespace quorvel::integration
