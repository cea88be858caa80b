#include "data/par_geral.h"
#include "integration/background_send.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/row_ahead.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarAtualizacoes(const EntityDescriptor& entidade, const std::string& etapa,
                                            ProgressPanel& panel, const common::DateTime& inicio,
                                            const common::DateTime& fim, LogSink& log) {
    const std::string quantidade =
        AbrirLinhas(entidade.UpdateSql + " " + CondicaoJanela(entidade.Tabela, inicio, fim));
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + " com " +
                         quantidade + " registro(s)"));

    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    RenovacaoToken renovacao;
    EnvioEmSegundoPlano envio;
    std::exception_ptr erroAvanco;
    int n = 0;
    for (std::optional<LinhaLida> linha = LerLinha(linhas, entidade); linha;) {
        // Between rows no send is in flight: the previous row's exchange and mapping are done.
        if (ParadaPedida())
            throw CicloInterrompido{PontoDaParada(etapa, "atualizar", entidade.Tabela, n, quantidade)};
        ++n;
        panel.SetCaption("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela +
                         " registro " + std::to_string(n) + "/" + quantidade);
        panel.Repaint();

        const LinhaLida& atual = *linha;
        // Runs on the sending thread: it reads nothing but the row and the texts handed to it.
        const auto enviar = [this, &entidade, &atual,
                             recurso = Parametro(data::ParGeralUrl) + "/" + entidade.Resource +
                                       "/"](const std::string& token) {
            const std::string& corpo = atual.Corpo();
            RestClient.CreateResource(recurso + atual.Chave(entidade).AsString())
                .AddAcceptType("application/json")
                .AddHeader("Authorization", "Bearer " + token)
                .SetContentType("application/json;charset=UTF-8")
                .PutContent(corpo);
        };
        // The row's request goes out while the next row is read; a resend after a renewal is
        // sent from here.
        envio.Iniciar([&enviar, token = Parametro(data::ParGeralToken)] { enviar(token); });
        std::optional<LinhaLida> proxima = LerProxima(linhas, entidade, erroAvanco);
        bool primeiroEnvio = true;
        const ResultadoEnvio r = EnviarLinha(
            renovacao,
            [&] {
                if (primeiroEnvio) {
                    primeiroEnvio = false;
                    envio.Aguardar();
                } else {
                    enviar(Parametro(data::ParGeralToken));
                }
                ++QtdeUpdates;
            },
            [] {});
        if (!r.ok) {
            ++QtdeErros;
            log.AddLine(LinhaLog(panel.Caption()));
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
            RegistrarFalha(entidade, true, atual.Chave(entidade));
        }
        if (erroAvanco) std::rethrow_exception(erroAvanco);
        linha = std::move(proxima);
    }
}

}  // namespace quorvel::integration
