#pragma once

#include <string>

namespace quorvel::data {

// Creates an empty database (dialect 3, no default character set) and detaches from it.
// database is a local path (embedded engine) or host[/port]:path (server). Raises
// DatabaseError with Firebird's text, for instance when the file already exists.
void CreateDatabase(const std::string& database, const std::string& user, const std::string& password);

}  // namespace quorvel::data
