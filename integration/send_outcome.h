#pragma once

#include <exception>
#include <string>

#include "common/exception.h"
#include "rest/rest_client.h"

namespace quorvel::integration {

// A failure of one row that every further row would meet too: it ends the cycle instead of
// failing the row, so that the cycle does not go on doing what it cannot finish.
class FalhaDoCiclo : public common::Exception {
public:
    using common::Exception::Exception;
};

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
// silent abort (a failed re-login shows its notice first) and FalhaDoCiclo are not record
// failures and pass.
template <typename Bloco>
ResultadoEnvio ExecutarProtegido(Bloco&& bloco) {
    ResultadoEnvio r;
    try {
        bloco();
        r.ok = true;
    } catch (const common::SilentAbort&) {
        throw;
    } catch (const FalhaDoCiclo&) {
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
