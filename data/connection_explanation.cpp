/*
 * Turns a failed attachment into a user-facing explanation. ExplicarConexao parses the same
 * parameter lines the connection used and picks the explanation by the failure's kind. For an
 * unreachable server it uses ServerOf to take host and port from the Database setting. An empty
 * result means there is nothing to add to the error's own text.
 */
#include "data/connection_explanation.h"

#include <charconv>

#include "common/explicacoes.h"
#include "data/connection_settings.h"

namespace quorvel::data {

// Example: "srv/3051:/data/erp.fdb" gives Host "srv" and Port 3051, and "srv:/data/erp.fdb" keeps
// the default 3050. "C:\erp.fdb" has its colon at index 1 and "/mnt/a:b" starts with a slash, so
// both count as plain paths.
std::optional<DatabaseServer> ServerOf(const std::string& database) {
    const std::size_t colon = database.find(':');
    // One letter before the colon is a Windows drive, not a host.
    if (colon == std::string::npos || colon < 2 || database.front() == '/') return std::nullopt;
    DatabaseServer server;
    const std::string host = database.substr(0, colon);
    const std::size_t slash = host.find('/');
    server.Host = host.substr(0, slash);
    if (slash != std::string::npos) {
        const std::string port = host.substr(slash + 1);
        int number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        // A port that is not all digits, as in "srv/x1:", keeps the default 3050 rather than
        // failing.
        if (error == std::errc() && end == port.data() + port.size()) server.Port = number;
    }
    return server;
}

std::string ExplicarConexao(const DatabaseError& error, const std::vector<std::string>& params) {
    ConnectionSettings settings;
    try {
        settings = ConnectionSettings::Parse(params);
    } catch (const DatabaseError&) {
        return {};  // the lines themselves are the failure, and its text says so
    }
    switch (error.Failure) {
        case DatabaseFailure::LoginRefused: return common::ExplicarSenhaRecusada(settings.UserName);
        case DatabaseFailure::ServerUnreachable: {
            const std::optional<DatabaseServer> server = ServerOf(settings.Database);
            if (!server) return {};
            return common::ExplicarServidorParado(server->Host, server->Port);
        }
        case DatabaseFailure::FileInUse: return common::ExplicarBaseEmUso(settings.Database);
        case DatabaseFailure::Other: break;
    }
    return {};
}

}  // namespace quorvel::data
