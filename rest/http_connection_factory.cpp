/*
 * Maps connection kinds to their names and to new connection objects. Each CreateConnection call
 * returns a fresh instance of its own, and a kind without a class ends in an exception that names
 * it.
 */
#include "rest/http_connection.h"
#include "rest/http_connection_indy.h"
#include "rest/http_connection_win_http.h"
#include "rest/http_connection_win_inet.h"

namespace quorvel::rest {

std::string ConnectionTypeName(THttpConnectionType type) {
    switch (type) {
        case THttpConnectionType::hctUnknown: return "hctUnknown";
        case THttpConnectionType::hctIndy: return "hctIndy";
        case THttpConnectionType::hctWinHttp: return "hctWinHttp";
        case THttpConnectionType::hctWinInet: return "hctWinInet";
        case THttpConnectionType::hctCustom: return "hctCustom";
    }
    // Reached only for a value outside the enumerators, which is then named by its number.
    return std::to_string(static_cast<int>(type));
}

std::shared_ptr<IHttpConnection> THttpConnectionFactory::CreateConnection(THttpConnectionType type) {
    switch (type) {
        case THttpConnectionType::hctIndy: return std::make_shared<THttpConnectionIndy>();
        case THttpConnectionType::hctWinHttp: return std::make_shared<THttpConnectionWinHttp>();
        case THttpConnectionType::hctWinInet: return std::make_shared<THttpConnectionWinInet>();
        // These two kinds, and any value outside the enumerators, fall out of the switch to the
        // exception below.
        case THttpConnectionType::hctUnknown:
        case THttpConnectionType::hctCustom: break;
    }
    throw common::Exception("Connection Type \"" + ConnectionTypeName(type) + "\" is not supported.");
}

}  // namespace quorvel::rest
