#include "data/par_geral.h"
#include "integration/background_send.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/row_ahead.h"
#include "integration/serialiser.h"
#include "rest/json/json_object.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarInclusoes(const EntityDescriptor& entidade, const std::string& etapa,
                                         ProgressPanel& panel, const common::DateTime& inicio,
                                         const common::DateTime& fim, LogSink& log) {
    // The insert texts end in a blank or an apostrophe: the condition follows without one.
    const std::string quantidade =
        AbrirLinhas(entidade.InsertSql + CondicaoJanela(entidade.Tabela, inicio, fim));
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- inserir na tabela: " + entidade.Tabela + " com " +
                         quantidade + " registro(s)"));

    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    const std::string url = Parametro(data::ParGeralUrl) + "/" + entidade.Resource;
    RenovacaoToken renovacao;
    EnvioEmSegundoPlano envio;
    std::exception_ptr erroAvanco;
    int n = 0;
    for (std::optional<LinhaLida> linha = LerLinha(linhas, entidade); linha;) {
        // Between rows no send is in flight: the previous row's exchange and mapping are done.
        if (ParadaPedida())
            throw CicloInterrompido{PontoDaParada(etapa, "inserir", entidade.Tabela, n, quantidade)};
        ++n;
        panel.SetCaption("Sicronizar: " + etapa + " -- inserir a tabela: " + entidade.Tabela + " registro " +
                         std::to_string(n) + "/" + quantidade);
        panel.Repaint();
        log.AddLine(LinhaLog(DataHoraSistema(fim) + " - " + panel.Caption()));
        log.Repaint();

        const LinhaLida& atual = *linha;
        // Runs on the sending thread: it reads nothing but the row and the texts handed to it.
        // The identifier the service answers with; the mapping row is written by the pass.
        const auto enviar = [this, &entidade, &atual, &url](const std::string& token) {
            const std::string& corpo = atual.Corpo();
            const std::string resposta = RestClient.CreateResource(url)
                                             .AddAcceptType("application/json")
                                             .AddHeader("Authorization", "Bearer " + token)
                                             .SetContentType("application/json")
                                             .PostContent(corpo);
            return TextoParaInteiro(rest::ParseObject(resposta)->MemberText(entidade.KeyMember));
        };
        // The row's request goes out while the next row is read; a resend after a renewal is
        // sent from here.
        std::int32_t id = 0;
        envio.Iniciar([&enviar, &id, token = Parametro(data::ParGeralToken)] { id = enviar(token); });
        std::optional<LinhaLida> proxima = LerProxima(linhas, entidade, erroAvanco);
        bool primeiroEnvio = true;
        const ResultadoEnvio r = EnviarLinha(
            renovacao,
            [&] {
                if (primeiroEnvio) {
                    primeiroEnvio = false;
                    envio.Aguardar();
                } else {
                    id = enviar(Parametro(data::ParGeralToken));
                }
                // Committed on its own right after its creation, before the next request.
                GravarIntegracao(entidade.Tabela, atual.Chave(entidade).AsInteger(), id);
                ++QtdeInserts;
            },
            [&] {
                log.AddLine(LinhaLog("TOKEN, REFAZENDO"));
                log.Repaint();
            });
        if (!r.ok) {
            ++QtdeErros;
            log.AddLine(LinhaLog(panel.Caption()));
            if (r.erroHttp) {
                log.AddLine(LinhaLog(url));
                log.AddLine(LinhaLog("Erro: " + r.mensagem));
                log.AddLine(LinhaLog("ErrorMessage: " + r.erroServico));
                log.AddLine(LinhaLog("jsonSendTemp: " + GerarJson(atual.campos, entidade.KeyMember)));
            } else {
                log.AddLine(LinhaLog("Erro: " + r.mensagem));
            }
            RegistrarFalha(entidade, false, atual.Chave(entidade));
        }
        if (erroAvanco) std::rethrow_exception(erroAvanco);
        linha = std::move(proxima);
    }
}

}  // namespace quorvel::integration
