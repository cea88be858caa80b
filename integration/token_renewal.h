#pragma once

namespace quorvel::integration {

// When a pass may renew a refused token (401/402). Each row may renew once and be resent
// once. A service that accepts the login but keeps refusing requests would otherwise cost a
// login per row: after two renewals in a row whose resends were refused again, the pass
// stops renewing and such rows count as errors.
class RenovacaoToken {
public:
    bool PodeRenovar(bool jaRenovouEstaLinha) const { return !jaRenovouEstaLinha && inuteisSeguidas_ < 2; }
    void ResultadoDoReenvio(bool recusadoDeNovo) {
        inuteisSeguidas_ = recusadoDeNovo ? inuteisSeguidas_ + 1 : 0;
    }

private:
    int inuteisSeguidas_ = 0;
};

}  // namespace quorvel::integration
