#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/serialiser.h"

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
    int n = 0;
    for (; !linhas.Eof(); linhas.Next()) {
        ++n;
        panel.SetCaption("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela +
                         " registro " + std::to_string(n) + "/" + quantidade);
        panel.Repaint();

        const ResultadoEnvio r = EnviarLinha(
            renovacao,
            [&] {
                const std::string corpo =
                    GerarCorpoJson(linhas.Fields(), entidade.KeyMember, entidade.KeyInBody);
                const std::string url = Parametro("PARG_BALCORA_URL") + "/" + entidade.Resource + "/" +
                                        linhas.FieldByName(entidade.KeyMember).AsString();
                RestClient.CreateResource(url)
                    .AddAcceptType("application/json")
                    .AddHeader("Authorization", "Bearer " + Parametro("PARG_BALCORA_TOKEN"))
                    .SetContentType("application/json;charset=UTF-8")
                    .PutContent(corpo);
                ++QtdeUpdates;
            },
            [] {});
        if (r.ok) continue;
        ++QtdeErros;
        log.AddLine(LinhaLog(panel.Caption()));
        log.AddLine(LinhaLog("Erro: " + r.mensagem));
        RegistrarFalha(entidade, true, linhas.FieldByName(entidade.KeyMember));
    }
}

}  // namespace quorvel::integration
