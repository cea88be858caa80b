#include "integration/row_ahead.h"

#include "integration/serialiser.h"

namespace quorvel::integration {

const std::string& LinhaLida::Corpo() const {
    if (erroCorpo) std::rethrow_exception(erroCorpo);
    return corpo;
}

std::optional<LinhaLida> LerLinha(const data::SqlQuery& linhas, const EntityDescriptor& entidade) {
    if (linhas.Eof()) return std::nullopt;
    LinhaLida linha;
    linha.campos = linhas.Fields();
    try {
        linha.corpo = GerarCorpoJson(linha.campos, entidade.KeyMember, entidade.KeyInBody);
    } catch (...) {
        linha.erroCorpo = std::current_exception();
    }
    return linha;
}

std::optional<LinhaLida> LerProxima(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                    std::exception_ptr& erro) {
    try {
        linhas.Next();
        return LerLinha(linhas, entidade);
    } catch (...) {
        erro = std::current_exception();
        return std::nullopt;
    }
}

}  // namespace quorvel::integration
