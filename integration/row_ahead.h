#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "data/field.h"
#include "data/sql_query.h"
#include "integration/entity_descriptor.h"

namespace quorvel::integration {

// A pass's row taken from the cursor with its request body, so that the cursor may move on
// while the row's request is on the wire.
struct LinhaLida {
    std::vector<data::Field> campos;
    std::string corpo;
    // What building the body raised: raised again when the row is sent, a failure of that row.
    std::exception_ptr erroCorpo;

    const data::Field& Chave(const EntityDescriptor& entidade) const {
        return data::FieldNamed(campos, entidade.KeyMember);
    }
    // The body, or what building it raised.
    const std::string& Corpo() const;
};

// The cursor's current row, or nothing at its end.
std::optional<LinhaLida> LerLinha(const data::SqlQuery& linhas, const EntityDescriptor& entidade);

// The row after the current one. What moving the cursor raises is kept in `erro`, for the
// pass to raise where it would have moved the cursor itself: after the current row is done.
std::optional<LinhaLida> LerProxima(data::SqlQuery& linhas, const EntityDescriptor& entidade,
                                    std::exception_ptr& erro);

}  // namespace quorvel::integration
