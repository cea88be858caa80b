#include "data/par_geral.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/pass_selects.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarAtualizacoes(const EntityDescriptor& entidade, const std::string& etapa,
                                            ProgressPanel& panel, const common::DateTime& inicio,
                                            const common::DateTime& fim, LogSink& log) {
    const std::string quantidade = AbrirLinhas(SelectAtualizacoes(entidade, inicio, fim));
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + " com " +
                         quantidade + " registro(s)"));

    const std::string recurso = Parametro(data::ParGeralUrl) + "/" + entidade.Resource + "/";
    PassoLinhas passo;
    passo.atualizacao = true;
    passo.quantidade = quantidade;
    passo.troca = [&entidade, &recurso](rest::TRestClient& cliente, const LinhaLida& linha,
                                        const std::string& token) {
        const std::string& corpo = linha.Corpo();
        cliente.CreateResource(recurso + linha.Chave(entidade).AsString())
            .AddAcceptType("application/json")
            .AddHeader("Authorization", "Bearer " + token)
            .SetContentType("application/json;charset=UTF-8")
            .PutContent(corpo);
        return std::int32_t{0};
    };
    passo.aoIniciar = [&](int n) {
        panel.SetCaption("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela +
                         " registro " + std::to_string(n) + "/" + quantidade);
        panel.Repaint();
    };
    passo.aoEnviar = [this](const LinhaLida&, std::int32_t) { ++QtdeUpdates; };
    passo.aoRenovar = [] {};
    passo.aoFalhar = [&](const LinhaLida&, const ResultadoEnvio& r) {
        log.AddLine(LinhaLog(panel.Caption()));
        log.AddLine(LinhaLog("Erro: " + r.mensagem));
    };
    EnviarLinhas(entidade, etapa, passo);
}

}  // namespace quorvel::integration
