#pragma once

#include <vector>

#include "integration/entity_descriptor.h"

namespace quorvel::catalogue {

// The seventeen synchronised tables in the order the cycle runs their steps: every table whose
// remote identifier another one sends comes before it.
std::vector<integration::EntityDescriptor> Catalogo();

// The six restaurant and payment references alone, in the same relative order.
std::vector<integration::EntityDescriptor> CatalogoReferencias();

}  // namespace quorvel::catalogue
