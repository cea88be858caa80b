#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "data/field.h"
#include "data/sql_query.h"
#include "integration/entity_descriptor.h"

namespace quorvel::integration {

// A pass's row taken from the cursor with its request body, so that the cursor may move on
// while the row's request is on the wire.
struct LinhaLida {
    std::vector<data::Field> campos;
    // The row's QRV_MODIFICACAO, when the pass read it (null stays empty).
    std::optional<common::DateTime> modificacao;
    std::string corpo;
    // What building the body raised: raised again when the row is sent, a failure of that row.
    std::exception_ptr erroCorpo;

    const data::Field& Chave(const EntityDescriptor& entidade) const {
        return data::FieldNamed(campos, entidade.KeyMember);
    }
    // The body, or what building it raised.
    const std::string& Corpo() const;
};

// How a pass reads its rows.
struct LeituraLinhas {
    // The select's first column is the row's QRV_MODIFICACAO (see ComModificacao); it goes to
    // LinhaLida::modificacao and never into the body.
    bool comModificacao = false;
    // Rows passed over: the cursor moves past them before their body is built, so they never
    // reach a sending thread. Empty: none.
    std::function<bool(const LinhaLida& linha)> pular;
};

// The cursor's current row, or, passing over rows as `leitura` says, the first one after it that
// is not passed over; nothing at the end.
std::optional<LinhaLida> LerLinha(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                  const LeituraLinhas& leitura);

// The row after the current one (as LerLinha). What moving the cursor raises is kept in `erro`,
// for the pass to raise where it would have moved the cursor itself: after the current row is done.
std::optional<LinhaLida> LerProxima(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                    const LeituraLinhas& leitura, std::exception_ptr& erro);

}  // namespace quorvel::integration
