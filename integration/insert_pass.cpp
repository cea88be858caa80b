#include "data/par_geral.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/pass_selects.h"
#include "integration/serialiser.h"
#include "rest/json/json_object.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarInclusoes(const EntityDescriptor& entidade, const std::string& etapa,
                                         ProgressPanel& panel, const common::DateTime& inicio,
                                         const common::DateTime& fim, const common::DateTime& fimGravado,
                                         LogSink& log) {
    PassoLinhas passo;
    // A record created inside a window the next cycle reads again is remembered, so that the
    // next update pass does not send it back unchanged.
    passo.leitura.comModificacao = fimGravado.TotalSeconds() < fim.TotalSeconds();
    const std::string select = SelectInclusoes(entidade, inicio, fim);
    const std::string quantidade =
        AbrirLinhas(passo.leitura.comModificacao ? ComModificacao(entidade, select) : select);
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- inserir na tabela: " + entidade.Tabela + " com " +
                         quantidade + " registro(s)"));

    const std::string url = Parametro(data::ParGeralUrl) + "/" + entidade.Resource;
    passo.quantidade = quantidade;
    // The identifier the service answers with; the mapping row is written by the pass.
    passo.troca = [&entidade, &url](rest::TRestClient& cliente, const LinhaLida& linha,
                                    const std::string& token) {
        const std::string& corpo = linha.Corpo();
        const std::string resposta = cliente.CreateResource(url)
                                         .AddAcceptType("application/json")
                                         .AddHeader("Authorization", "Bearer " + token)
                                         .SetContentType("application/json")
                                         .PostContent(corpo);
        return TextoParaInteiro(rest::ParseObject(resposta)->MemberText(entidade.KeyMember));
    };
    passo.aoIniciar = [&](int n) {
        panel.SetCaption("Sicronizar: " + etapa + " -- inserir a tabela: " + entidade.Tabela + " registro " +
                         std::to_string(n) + "/" + quantidade);
        panel.Repaint();
        log.AddLine(LinhaLog(DataHoraSistema(fim) + " - " + panel.Caption()));
        log.Repaint();
    };
    passo.aoLer = [this, &entidade](const LinhaLida& linha) {
        AnotarCriacao(entidade.Tabela, linha.Chave(entidade));
    };
    passo.aoEnviar = [&, this](const LinhaLida& linha, std::int32_t id) {
        // Committed on its own right after its creation, before the next request.
        MapearCriacao(entidade.Tabela, linha.Chave(entidade).AsInteger(), id);
        ++QtdeInserts;
        LembrarEntrega(entidade.Tabela, id, linha, fim, fimGravado);
    };
    passo.aoRenovar = [&log] {
        log.AddLine(LinhaLog("TOKEN, REFAZENDO"));
        log.Repaint();
    };
    passo.aoFalhar = [&](const LinhaLida& linha, const ResultadoEnvio& r) {
        log.AddLine(LinhaLog(panel.Caption()));
        if (r.erroHttp) {
            log.AddLine(LinhaLog(url));
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
            log.AddLine(LinhaLog("ErrorMessage: " + r.erroServico));
            log.AddLine(LinhaLog("jsonSendTemp: " + GerarJson(linha.campos, entidade.KeyMember)));
        } else {
            log.AddLine(LinhaLog("Erro: " + r.mensagem));
        }
    };
    try {
        EnviarLinhas(entidade, etapa, passo);
    } catch (...) {
        try {
            ConcluirCriacoesDoPasso();
        } catch (const common::Exception&) {
            // The journal keeps more than it needs: the next cycle passes over the rows it finds
            // mapped, and may name a row read ahead that never went out.
        }
        throw;
    }
    ConcluirCriacoesDoPasso();
}

}  // namespace quorvel::integration
