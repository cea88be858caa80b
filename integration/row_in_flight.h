#pragma once

#include <cstdint>
#include <string>

#include "integration/background_send.h"
#include "integration/row_ahead.h"
#include "rest/rest_client.h"

namespace quorvel::integration {

// A sending thread and the client it sends through; each client serves one slot.
struct PostoDeEnvio {
    explicit PostoDeEnvio(rest::TRestClient& c) : cliente(c) {}

    rest::TRestClient& cliente;
    EnvioEmSegundoPlano envio;
};

// A row whose request went out, from then until the pass is done with it. The sending thread
// reads `linha` and `token` and writes `id`; the pass touches them again only after awaiting it.
struct LinhaEmVoo {
    LinhaLida linha;
    PostoDeEnvio& posto;
    std::string token;              // the token its last request went out with
    std::int32_t id = 0;            // the identifier the exchange answered (creations)
    bool aguardada = false;         // its first request was awaited
    std::uint64_t epoca = 0;        // the overload episode its last request went out in
    int reenviosPorSobrecarga = 0;  // resends after overloaded answers
};

}  // namespace quorvel::integration
