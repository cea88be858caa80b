#pragma once

#include <string>

#include "common/date_time.h"
#include "integration/entity_descriptor.h"

namespace quorvel::integration {

// The selects the two passes of an entity step open for the window [inicio, fim]: the
// descriptor's texts with the window condition appended. Whatever asks what a cycle would send
// uses these, so that it reads what the cycle reads.
std::string SelectAtualizacoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                               const common::DateTime& fim);
std::string SelectInclusoes(const EntityDescriptor& entidade, const common::DateTime& inicio,
                            const common::DateTime& fim);

// One of the selects above with the row's QRV_MODIFICACAO put before its first column, for a
// pass that tells apart rows it delivered before (see LeituraLinhas::comModificacao).
std::string ComModificacao(const EntityDescriptor& entidade, const std::string& select);

}  // namespace quorvel::integration
