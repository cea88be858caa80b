#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/send_outcome.h"
#include "integration/serialiser.h"
#include "integration/token_renewal.h"
#include "rest/json_object.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarInclusoes(const EntityDescriptor& entidade, const std::string& etapa,
                                         ProgressPanel& panel, const common::DateTime& inicio,
                                         const common::DateTime& fim, LogSink& log) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    linhas.Close();
    linhas.SetCommandText(entidade.InsertSql + CondicaoJanela(entidade.Tabela, inicio, fim));
    linhas.Open();

    std::string quantidade;
    try {
        quantidade = std::to_string(linhas.RecordCount());
    } catch (const std::exception&) {
        quantidade = "#####";
    }
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- inserir na tabela: " + entidade.Tabela + " com " + quantidade +
                         " registro(s)"));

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

        bool renovouEstaLinha = false;
        for (;;) {
            const ResultadoEnvio r = ExecutarProtegido([&] {
                const std::string corpo = GerarCorpoJson(linhas.Fields(), entidade.KeyMember, entidade.KeyInBody);
                const std::string resposta = RestClient.CreateResource(url)
                                                 .AddAcceptType("application/json")
                                                 .AddHeader("Authorization", "Bearer " + Parametro("PARG_BALCORA_TOKEN"))
                                                 .SetContentType("application/json")
                                                 .PostContent(corpo);
                const std::int32_t id = TextoParaInteiro(rest::ParseObject(resposta)->MemberText(entidade.KeyMember));
                const std::int32_t codigo = linhas.FieldByName(entidade.KeyMember).AsInteger();
                GravarIntegracao(entidade.Tabela, codigo, id);
                ++QtdeInserts;
            });
            if (renovouEstaLinha) renovacao.ResultadoDoReenvio(r.TokenRecusado());
            if (r.ok) break;
            if (r.TokenRecusado() && renovacao.PodeRenovar(renovouEstaLinha)) {
                RenovarToken();
                renovouEstaLinha = true;
                log.AddLine(LinhaLog("TOKEN, REFAZENDO"));
                log.Repaint();
                continue;
            }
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
            break;
        }
    }
}

}  // namespace quorvel::integration
