#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/send_outcome.h"
#include "integration/serialiser.h"
#include "integration/token_renewal.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarAtualizacoes(const EntityDescriptor& entidade, const std::string& etapa,
                                            ProgressPanel& panel, const common::DateTime& inicio,
                                            const common::DateTime& fim, LogSink& log) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    linhas.Close();
    linhas.SetCommandText(entidade.UpdateSql + " " + CondicaoJanela(entidade.Tabela, inicio, fim));
    linhas.Open();

    std::string quantidade;
    try {
        quantidade = std::to_string(linhas.RecordCount());
    } catch (const std::exception&) {
        quantidade = "#####";
    }
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + " com " + quantidade +
                         " registro(s)"));

    RenovacaoToken renovacao;
    int n = 0;
    for (; !linhas.Eof(); linhas.Next()) {
        ++n;
        panel.SetCaption("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + " registro " +
                         std::to_string(n) + "/" + quantidade);
        panel.Repaint();

        bool renovouEstaLinha = false;
        for (;;) {
            const ResultadoEnvio r = ExecutarProtegido([&] {
                const std::string corpo = GerarCorpoJson(linhas.Fields(), entidade.KeyMember, entidade.KeyInBody);
                const std::string url = Parametro("PARG_BALCORA_URL") + "/" + entidade.Resource + "/" +
                                        linhas.FieldByName(entidade.KeyMember).AsString();
                RestClient.CreateResource(url)
                    .AddAcceptType("application/json")
                    .AddHeader("Authorization", "Bearer " + Parametro("PARG_BALCORA_TOKEN"))
                    .SetContentType("application/json;charset=UTF-8")
                    .PutContent(corpo);
                ++QtdeUpdates;
            });
            if (renovouEstaLinha) renovacao.ResultadoDoReenvio(r.TokenRecusado());
            if (r.ok) break;
            if (r.TokenRecusado() && renovacao.PodeRenovar(renovouEstaLinha)) {
                RenovarToken();
                renovouEstaLinha = true;
                continue;
            }
            ++QtdeErros;
            log.AddLine(LinhaLog(panel.Caption()));
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
            RegistrarFalha(entidade, true, linhas.FieldByName(entidade.KeyMember));
            break;
        }
    }
}

}  // namespace quorvel::integration
