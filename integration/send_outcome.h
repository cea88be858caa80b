#pragma once

#include <exception>
#include <string>

#include "common/exception.h"
#include "rest/rest_client.h"

namespace quorvel::integration {

// How one protected send of a pass ended.
struct ResultadoEnvio {
    bool ok = false;
    bool erroHttp = false;
    int status = 0;
    std::string mensagem;     // the error's message
    std::string erroServico;  // EHTTPError's ErrorMessage: the service's answer body
    std::string retryAfter;   // the answer's Retry-After header, as it came

    bool TokenRecusado() const { return erroHttp && (status == 401 || status == 402); }
};

// Runs a send block and reports how it ended. Record-level failures become the result; the
// silent abort (a failed re-login shows its notice first) is not a record failure and passes.
template <typename Bloco>
ResultadoEnvio ExecutarProtegido(Bloco&& bloco) {
    ResultadoEnvio r;
    try {
        bloco();
        r.ok = true;
    } catch (const common::SilentAbort&) {
        throw;
    } catch (const rest::EHTTPError& e) {
        r.erroHttp = true;
        r.status = e.StatusCode;
        r.mensagem = e.Message();
        r.erroServico = e.ErrorMessage;
        r.retryAfter = e.RetryAfter;
    } catch (const std::exception& e) {
        r.mensagem = e.what();
    }
    return r;
}

}  // namespace quorvel::integration
