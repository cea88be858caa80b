/*
 * Takes a pass's rows off the cursor ahead of their send: each row's fields are copied, its
 * leading QRV_MODIFICACAO split off when the pass reads it, rows to pass over are skipped, and its
 * JSON body is built. An error while building the body is kept with the row rather than raised.
 */
#include "integration/row_ahead.h"

#include "integration/serialiser.h"

namespace quorvel::integration {

const std::string& LinhaLida::Corpo() const {
    if (erroCorpo) std::rethrow_exception(erroCorpo);
    return corpo;
}

std::optional<LinhaLida> LerLinha(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                  const LeituraLinhas& leitura) {
    LinhaLida linha;
    // Next() runs only after a skipped row, so the cursor's current row is tried first.
    for (;; linhas.Next()) {
        if (linhas.Eof()) return std::nullopt;
        linha.campos = linhas.Fields();
        linha.modificacao.reset();
        if (leitura.comModificacao && !linha.campos.empty()) {
            if (!linha.campos.front().IsNull) linha.modificacao = linha.campos.front().DateTimeValue;
            linha.campos.erase(linha.campos.begin());
        }
        if (!leitura.pular || !leitura.pular(linha)) break;
    }
    try {
        linha.corpo = GerarCorpoJson(linha.campos, entidade.KeyMember, entidade.KeyInBody);
    } catch (...) {
        linha.erroCorpo = std::current_exception();
    }
    return linha;
}

std::optional<LinhaLida> LerProxima(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                    const LeituraLinhas& leitura, std::exception_ptr& erro) {
    try {
        linhas.Next();
        return LerLinha(linhas, entidade, leitura);
    } catch (...) {
        erro = std::current_exception();
        return std::nullopt;
    }
}

}  // namespace quorvel::integration
