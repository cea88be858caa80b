#pragma once

#include <string>

#include "catalogue/entity_definition.h"
#include "integration/entity_descriptor.h"

namespace quorvel::catalogue {

// Entered-on-or-after date of the orders whose documents the insert passes create remotely,
// as the database reads a dotted day.month.year literal.
inline constexpr const char* DataInicialVendas = "'01.01.2024'";

// The update-pass text: mapped rows, remote identifier as key member. Ends in "WHERE 1 = 1 "
// so that the pass can append its condition, which starts with a blank.
std::string TextoUpdate(const EntityDefinition& entidade);

// The insert-pass text: unmapped rows, local key as key member. Ends in a blank, or for the
// sales documents in the start date's closing apostrophe, because the pass appends its
// condition without a leading blank.
std::string TextoInsert(const EntityDefinition& entidade);

// The engine's descriptor: table, key member, resource, key-in-body flag and both texts.
integration::EntityDescriptor ComporDescritor(const EntityDefinition& entidade);

}  // namespace quorvel::catalogue
