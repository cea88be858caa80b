#include <algorithm>
#include <deque>

#include "data/par_geral.h"
#include "integration/dm_integracao.h"
#include "integration/overload_control.h"
#include "integration/row_in_flight.h"
#include "rest/retry_after.h"

namespace quorvel::integration {

namespace {

constexpr std::size_t MaximoSimultaneas = 16;

// An answer that asks the client to send less at a time.
bool Sobrecarga(const ResultadoEnvio& r) {
    return r.erroHttp && (r.status == 429 || r.status == 503);
}

}  // namespace

std::string TdmIntegracao::AbrirLinhas(const std::string& sql) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    linhas.Close();
    linhas.SetCommandText(sql);
    linhas.Open();
    try {
        return std::to_string(linhas.RecordCount());
    } catch (const std::exception&) {
        return "#####";
    }
}

rest::TRestClient& TdmIntegracao::ClienteDoPosto(std::size_t posto) {
    if (posto == 0) return RestClient;
    while (clientesParalelos_.size() < posto) {
        auto cliente =
            std::make_unique<rest::TRestClient>("RestClient" + std::to_string(clientesParalelos_.size() + 2));
        cliente->UseSettingsOf(RestClient);
        clientesParalelos_.push_back(std::move(cliente));
    }
    return *clientesParalelos_[posto - 1];
}

void TdmIntegracao::EnviarLinhas(const EntityDescriptor& entidade, const std::string& etapa,
                                 const PassoLinhas& passo) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    const std::size_t simultaneas = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(RequisicoesSimultaneas, 1)), 1, MaximoSimultaneas);
    // The rows outlive the sending threads: a thread's end waits for its request, which reads its row.
    std::deque<LinhaEmVoo> emVoo;
    std::deque<PostoDeEnvio> postos;
    std::vector<PostoDeEnvio*> livres;
    for (std::size_t i = 0; i < simultaneas; ++i) postos.emplace_back(ClienteDoPosto(i));
    for (auto posto = postos.rbegin(); posto != postos.rend(); ++posto) livres.push_back(&*posto);

    RenovacaoToken renovacao;
    ControleSobrecarga sobrecarga(simultaneas);
    std::exception_ptr erroAvanco;
    int n = 0;
    bool parar = false;
    std::optional<LinhaLida> proxima = LerLinha(linhas, entidade, passo.leitura);
    // The next row's request goes out, and the row after it is read meanwhile. The first row in
    // flight is the one the pass is at: its caption and log line come before its exchange ends.
    const auto iniciar = [&] {
        if (emVoo.empty()) passo.aoIniciar(++n);
        LinhaEmVoo& linha = emVoo.emplace_back(
            LinhaEmVoo{std::move(*proxima), *livres.back(), Parametro(data::ParGeralToken)});
        linha.epoca = sobrecarga.Epoca();
        livres.pop_back();
        linha.posto.envio.Iniciar(
            [&passo, &linha] { linha.id = passo.troca(linha.posto.cliente, linha.linha, linha.token); });
        proxima = LerProxima(linhas, entidade, passo.leitura, erroAvanco);
        // While the request just started is on the wire.
        if (proxima && passo.aoLer) passo.aoLer(*proxima);
    };
    if (proxima && passo.aoLer) passo.aoLer(*proxima);

    try {
        for (;;) {
            while (proxima && emVoo.size() < sobrecarga.Limite() && !parar) {
                if (ParadaPedida())
                    parar = true;
                else
                    iniciar();
            }
            if (emVoo.empty()) break;
            LinhaEmVoo& atual = emVoo.front();
            const ResultadoEnvio r = ConcluirLinha(atual, passo, renovacao, sobrecarga);
            if (!r.ok) {
                ++QtdeErros;
                passo.aoFalhar(atual.linha, r);
                RegistrarFalha(entidade, passo.atualizacao, atual.linha.Chave(entidade));
            }
            livres.push_back(&atual.posto);
            emVoo.pop_front();
            if (!emVoo.empty()) passo.aoIniciar(++n);
        }
    } catch (...) {
        // What ends the pass here ends the cycle. Requests still out are awaited, and a record the
        // service created for one of them still gets its mapping row, so that the next cycle does
        // not create it again; the rest is offered again by the next cycle.
        for (LinhaEmVoo& linha : emVoo) {
            if (linha.aguardada) continue;
            try {
                linha.posto.envio.Aguardar();
                passo.aoEnviar(linha.linha, linha.id);
            } catch (...) {
                // The table keeps its window: the row comes back next cycle.
            }
        }
        throw;
    }
    // Between rows no send is in flight: every row that went out is done.
    if (parar)
        throw CicloInterrompido{PontoDaParada(etapa, passo.atualizacao ? "atualizar" : "inserir",
                                              entidade.Tabela, n, passo.quantidade)};
    if (erroAvanco) std::rethrow_exception(erroAvanco);
}

ResultadoEnvio TdmIntegracao::ConcluirLinha(LinhaEmVoo& linha, const PassoLinhas& passo,
                                            RenovacaoToken& renovacao, ControleSobrecarga& sobrecarga) {
    bool renovouEstaLinha = false;
    for (;;) {
        ResultadoEnvio r = ExecutarProtegido([&] {
            if (!linha.aguardada) {
                linha.aguardada = true;
                linha.posto.envio.Aguardar();
            } else {
                // Resent from this thread: the row's slot is idle once its request was awaited.
                linha.token = Parametro(data::ParGeralToken);
                linha.id = passo.troca(linha.posto.cliente, linha.linha, linha.token);
            }
            passo.aoEnviar(linha.linha, linha.id);
        });
        if (Sobrecarga(r) && sobrecarga.Ativo()) {
            sobrecarga.Recusa(
                linha.epoca,
                rest::RetryAfterDelay(r.retryAfter, std::chrono::system_clock::now(),
                                      ControleSobrecarga::EsperaPadrao, ControleSobrecarga::EsperaMaxima));
            if (linha.reenviosPorSobrecarga == ControleSobrecarga::MaximoReenvios ||
                !sobrecarga.AguardarRetomada([this] { return ParadaPedida(); }))
                return r;
            ++linha.reenviosPorSobrecarga;
            linha.epoca = sobrecarga.Epoca();
            continue;
        }
        if (r.TokenRecusado() && linha.token != Parametro(data::ParGeralToken)) continue;
        if (renovouEstaLinha) renovacao.ResultadoDoReenvio(r.TokenRecusado());
        if (r.ok || !r.TokenRecusado() || !renovacao.PodeRenovar(renovouEstaLinha)) return r;
        RenovarToken();
        renovouEstaLinha = true;
        passo.aoRenovar();
    }
}

}  // namespace quorvel::integration
