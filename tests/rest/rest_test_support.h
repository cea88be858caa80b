#pragma once

#include <memory>
#include <string>

#include "rest/rest_client.h"

namespace quorvel::rest {

// A client set up the way the program loads its own: WinHTTP-kind connection, compression off,
// then the end of loading. Short timeouts keep a failing test from hanging.
inline std::unique_ptr<rest::TRestClient> LoadedClient(
    const std::string& name = "RestClient",
    rest::THttpConnectionType type = rest::THttpConnectionType::hctWinHttp) {
    auto client = std::make_unique<rest::TRestClient>(name);
    client->SetConnectionType(type);
    client->SetEnabledCompression(false);
    client->Loaded();
    client->TimeOut() = rest::TTimeOut{5000, 5000, 5000};
    return client;
}

}  // namespace quorvel::rest
