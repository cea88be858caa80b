#pragma once

#include <string>

namespace quorvel::bench {

// Sweeps the database: the record versions of committed deletes and updates are removed now,
// instead of by whichever later attachment first reads them. Raises data::DatabaseError with
// Firebird's text.
void SweepDatabase(const std::string& database, const std::string& user, const std::string& password);

}  // namespace quorvel::bench
