/*
 * Checks that the URL, login and password are set in the general-parameter record. When no token
 * is held, it fetches a session token and stores it. Only then does it start the integration
 * cycle.
 */
#include "app/checked_cycle.h"
#include "data/par_geral.h"

#include <string>

namespace quorvel::app {

void RunCheckedCycle(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                     integration::ProgressPanel& panel, integration::LogSink& log,
                     const integration::CycleStop* stop) {
    auto& win = dmAcesso.Funcoes.Win;
    const std::string url = dmAcesso.ParGeral(data::ParGeralUrl);
    if (url.empty()) win.MostrarErro("Voc\xEA precisa informar a URL do Balcora!");
    const std::string login = dmAcesso.ParGeral(data::ParGeralLogin);
    if (login.empty()) win.MostrarErro("Voc\xEA precisa informar o LOGIN do Balcora!");
    const std::string senha = dmAcesso.ParGeral(data::ParGeralSenha);
    if (senha.empty()) win.MostrarErro("Voc\xEA precisa informar a SENHA do Balcora!");

    // A token obtained here lives in the in-memory record only: the next start logs in again.
    if (dmAcesso.ParGeral(data::ParGeralToken).empty()) {
        std::string token;
        // The token comes back through the out-parameter and is stored with TrocarToken. The
        // emptiness check after this block catches a login that still left no token.
        dmAcesso.RequestSessionToken(url, login, senha, token);
        dmAcesso.TrocarToken(token);
    }
    if (dmAcesso.ParGeral(data::ParGeralToken).empty())
        win.MostrarErro("O token JWT n\xE3o foi autenticado!");

    dmIntegracao.ExecutarIntegracao(panel, log, stop);
}

}  // namespace quorvel::app
