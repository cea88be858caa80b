#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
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
    const std::string url = Parametro("PARG_BALCORA_URL") + "/" + entidade.Resource;
    RenovacaoToken renovacao;
    int n = 0;
    for (; !linhas.Eof(); linhas.Next()) {
        ++n;
        panel.SetCaption("Sicronizar: " + etapa + " -- inserir a tabela: " + entidade.Tabela + " registro " +
                         std::to_string(n) + "/" + quantidade);
        panel.Repaint();
        log.AddLine(LinhaLog(DataHoraSistema(fim) + " - " + panel.Caption()));
        log.Repaint();

        const ResultadoEnvio r = EnviarLinha(
            renovacao,
            [&] {
                const std::string corpo =
                    GerarCorpoJson(linhas.Fields(), entidade.KeyMember, entidade.KeyInBody);
                const std::string resposta =
                    RestClient.CreateResource(url)
                        .AddAcceptType("application/json")
                        .AddHeader("Authorization", "Bearer " + Parametro("PARG_BALCORA_TOKEN"))
                        .SetContentType("application/json")
                        .PostContent(corpo);
                const std::int32_t id =
                    TextoParaInteiro(rest::ParseObject(resposta)->MemberText(entidade.KeyMember));
                const std::int32_t codigo = linhas.FieldByName(entidade.KeyMember).AsInteger();
                GravarIntegracao(entidade.Tabela, codigo, id);
                ++QtdeInserts;
            },
            [&] {
                log.AddLine(LinhaLog("TOKEN, REFAZENDO"));
                log.Repaint();
            });
        if (r.ok) continue;
        ++QtdeErros;
        log.AddLine(LinhaLog(panel.Caption()));
        if (r.erroHttp) {
            log.AddLine(LinhaLog(url));
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
            log.AddLine(LinhaLog("ErrorMessage: " + r.erroServico));
            log.AddLine(LinhaLog("jsonSendTemp: " + GerarJson(linhas.Fields(), entidade.KeyMember)));
        } else {
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
        }
        RegistrarFalha(entidade, false, linhas.FieldByName(entidade.KeyMember));
    }
}

}  // namespace quorvel::integration
