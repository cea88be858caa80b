#pragma once

#include <string>

namespace quorvel::erp_sample {

// Switches the database's synchronous page writes on or off (a setting stored in the database
// header). Filling a sample with them off is several times faster; they are switched back on
// before the sample is handed over. Raises data::DatabaseError with Firebird's text.
void SetForcedWrites(const std::string& database, const std::string& user, const std::string& password,
                     bool on);

}  // namespace quorvel::erp_sample
