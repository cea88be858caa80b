#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/database_error.h"

namespace quorvel::data {

// The Firebird server a Database setting names; none for a plain path (the embedded engine).
struct DatabaseServer {
    std::string Host;
    int Port = 3050;
};

// "host:path" or "host/port:path" name a server; anything else is a plain path.
std::optional<DatabaseServer> ServerOf(const std::string& database);

// The explanation of a failure to attach with these database.ini lines (common/explicacoes);
// empty when the failure has none of its own.
std::string ExplicarConexao(const DatabaseError& error, const std::vector<std::string>& params);

}  // namespace quorvel::data
