#pragma once

#include <string>
#include <vector>

#include "data/sql_query.h"
#include "integration/entity_descriptor.h"

namespace quorvel::integration {

// The indexes a cycle with nothing to send needs so as not to read whole tables, missing from
// the database: "<TABLE> (QRV_MODIFICACAO)" for each synchronised table without an active index
// led by its modification time, and "INTEGRACAO (TABELA, CODIGO)" when no active index leads
// with those columns (or with CODIGO). Reads the system tables through `consulta`.
std::vector<std::string> IndicesAusentes(data::SqlQuery& consulta,
                                         const std::vector<EntityDescriptor>& entidades);

// INTEGRACAO's indexes for the mapping look-ups whose statistics were computed while it was
// much smaller (or never: an index made on the empty table keeps none until they are computed
// again). The database then plans the update selects as if INTEGRACAO held a handful of rows
// and reads all of a table's mappings every cycle. Nothing is named below ten thousand rows.
std::vector<std::string> IndicesSemEstatisticas(data::SqlQuery& consulta);

}  // namespace quorvel::integration
