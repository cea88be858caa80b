/*
 * Sends the rows of one entity changed within a window to the service as PUT requests, one per
 * row, addressed by the row's key. The method builds the query, the resource address and a
 * PassoLinhas of callbacks, then hands it to EnviarLinhas, which runs the per-row exchanges. Rows
 * delivered are remembered through LembrarEntrega. When windows overlap, a later read can then
 * pass over a row delivered unchanged, and those rows are counted in passadas.
 */
#include "data/par_geral.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/pass_selects.h"

namespace quorvel::integration {

void TdmIntegracao::SincronizarAtualizacoes(const EntityDescriptor& entidade, const std::string& etapa,
                                            ProgressPanel& panel, const common::DateTime& inicio,
                                            const common::DateTime& fim, const common::DateTime& fimGravado,
                                            LogSink& log) {
    PassoLinhas passo;
    int passadas = 0;
    // The modification times are read only where this window overlaps the next one or one
    // before it: a cycle nothing holds back reads the table as it always did.
    if (fimGravado.TotalSeconds() < fim.TotalSeconds() || entregues_.TemLinhas(entidade.Tabela)) {
        passo.leitura.comModificacao = true;
        // A row is skipped only when it has a modification time, a non-null integer key, and an
        // entry in entregues_ for that table, key and modification time. Any other row is sent.
        passo.leitura.pular = [this, &entidade, &passadas](const LinhaLida& linha) {
            const data::Field& id = linha.Chave(entidade);
            if (!linha.modificacao || id.IsNull || id.Class != data::ValueClass::Integer32 ||
                !entregues_.Contem(entidade.Tabela, id.IntegerValue, *linha.modificacao))
                return false;
            ++passadas;
            return true;
        };
    }
    const std::string select = SelectAtualizacoes(entidade, inicio, fim);
    // The modification column is added to the select only when the skip filter needs it.
    const std::string quantidade =
        AbrirLinhas(passo.leitura.comModificacao ? ComModificacao(entidade, select) : select);
    log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + " com " +
                         quantidade + " registro(s)"));

    const std::string recurso = Parametro(data::ParGeralUrl) + "/" + entidade.Resource + "/";
    passo.atualizacao = true;
    passo.quantidade = quantidade;
    // The address is the resource followed by the row's key. recurso is captured by reference and
    // lives until EnviarLinhas returns.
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
    passo.aoEnviar = [&, this](const LinhaLida& linha, std::int32_t) {
        // Rows whose key is null or not an integer are counted but not remembered, so an
        // overlapping window sends them again.
        ++QtdeUpdates;
        if (const data::Field& id = linha.Chave(entidade);
            !id.IsNull && id.Class == data::ValueClass::Integer32)
            LembrarEntrega(entidade.Tabela, id.IntegerValue, linha, fim, fimGravado);
    };
    passo.aoRenovar = [] {};
    // The panel caption still names the row number that failed, so it is logged before the
    // message.
    passo.aoFalhar = [&](const LinhaLida&, const ResultadoEnvio& r) {
        log.AddLine(LinhaLog(panel.Caption()));
        log.AddLine(LinhaLog("Erro: " + r.mensagem));
    };
    EnviarLinhas(entidade, etapa, passo);
    // The summary is written only when at least one row was passed over.
    if (passadas > 0)
        log.AddLine(LinhaLog("Sicronizar: " + etapa + " -- atualizar a tabela: " + entidade.Tabela + ": " +
                             std::to_string(passadas) +
                             " registro(s) j\xE1 enviado(s) sem altera\xE7\xE3o desde ent\xE3o, n\xE3o "
                             "reenviado(s)"));
}

}  // namespace quorvel::integration
