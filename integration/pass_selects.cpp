/*
 * Builds each pass's select by appending the window condition to the descriptor's update or insert
 * text, and can rewrite a select so that it also returns the row's QRV_MODIFICACAO first.
 */
#include "integration/pass_selects.h"

#include "common/exception.h"
#include "integration/engine_text.h"

namespace quorvel::integration {

std::string SelectAtualizacoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                               const common::DateTime& fim) {
    // The update text gets a separating blank before the condition; the insert text does not.
    return entidade.UpdateSql + " " + CondicaoJanela(entidade.Tabela, inicio, fim);
}

std::string SelectInclusoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                            const common::DateTime& fim) {
    // The insert texts end in a blank or an apostrophe: the condition follows without one.
    return entidade.InsertSql + CondicaoJanela(entidade.Tabela, inicio, fim);
}

std::string ComModificacao(const EntityDescriptor& entidade, const std::string& select) {
    static constexpr std::string_view Inicio = "SELECT ";
    // The match is case-sensitive with exactly one blank, so "select " or "SELECT" followed by a
    // line break throws; for table A, "SELECT A.X FROM A" becomes "SELECT A.QRV_MODIFICACAO, A.X
    // FROM A".
    if (select.compare(0, Inicio.size(), Inicio) != 0)
        throw common::Exception("The select of " + entidade.Tabela + " does not begin with \"SELECT \"");
    return std::string(Inicio) + entidade.Tabela + ".QRV_MODIFICACAO, " + select.substr(Inicio.size());
}

}  // namespace quorvel::integration
