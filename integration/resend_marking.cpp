// Records that went out wrong, or not at all, are offered again by the next cycle.
//
// The cycle's closing statements move the windows of the three sales tables on, whatever
// failed; a sales record whose send failed would then fall out of every later window. And a
// record sent while a record it references had failed to be created went out without that
// reference's identifier; its own window moved on, so the service would keep the wrong value
// until the record changes again. So the cycle remembers the failed creations of every table
// and the failed sales updates, and before the closing statements it marks as changed now, as
// the closing statements re-mark documents: the failed sales records, and every record that
// references a failed creation through a mapped key. A reference to a key that exists in no
// table here was never a failed creation and is not marked.

#include <algorithm>
#include <string>
#include <vector>

#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/key_batches.h"
#include "integration/sales_tables.h"

namespace quorvel::integration {

void TdmIntegracao::RegistrarFalha(const EntityDescriptor& entidade, bool atualizacao,
                                   const data::Field& chave) {
    // Any other table's failed update holds that table's window, so the record comes back anyway.
    if ((atualizacao && !EhTabelaVenda(entidade.Tabela)) || chave.IsNull) return;
    std::int32_t valor;
    try {
        valor = chave.AsInteger();
    } catch (const common::Exception&) {
        return;  // a key that is no integer cannot be re-marked; the error is logged already
    }
    Falhas& falhas = falhas_[entidade.Tabela];
    (atualizacao ? falhas.atualizacoes : falhas.criacoes).insert(valor);
}

std::set<std::int32_t> TdmIntegracao::ChavesParaReenviar(const EntityDescriptor& entidade) {
    std::set<std::int32_t> chaves;
    auto coletar = [&](const std::string& select) {
        data::SqlQuery& q = dmAcesso_.sqlVariant;
        q.Close();
        q.SetCommandText(select);
        q.Open();
        for (; !q.Eof(); q.Next()) chaves.insert(q.Fields().front().AsInteger());
    };

    // A sales record's own failure: its window moves regardless.
    if (const auto proprias = falhas_.find(entidade.Tabela);
        proprias != falhas_.end() && EhTabelaVenda(entidade.Tabela)) {
        chaves.insert(proprias->second.criacoes.begin(), proprias->second.criacoes.end());
        for (const std::string& ids : ListasEmLotes(proprias->second.atualizacoes)) {
            coletar("select INTEGRACAO.CODIGO from INTEGRACAO where INTEGRACAO.TABELA = " +
                    QuotarSql(entidade.Tabela) + " and INTEGRACAO.ID in (" + ids + ")");
        }
    }
    // Records pointing at a failed creation (an item or closing of an order that could not be
    // created, a product of a group that could not be): they went out without its identifier.
    for (const ReferenciaMapeada& referencia : entidade.Referencias) {
        const auto referidas = falhas_.find(referencia.TabelaReferida);
        if (referidas == falhas_.end()) continue;
        for (const std::string& lista : ListasEmLotes(referidas->second.criacoes)) {
            coletar("select " + entidade.Tabela + "." + entidade.KeyColumn + " from " + entidade.Tabela +
                    " where " + entidade.Tabela + "." + referencia.Coluna + " in (" + lista + ")");
        }
    }
    return chaves;
}

void TdmIntegracao::ReenviarFalhas(LogSink& log) {
    // A table whose pass had errors kept its window, so all of its rows come back next cycle
    // and the marking of its records may stop between two statements. Every other table's
    // window moved when its pass ended: a record of its left unmarked would not come back, so
    // those tables are marked first, and whole.
    for (const bool retida : {false, true}) {
        for (const EntityDescriptor& entidade : entidades_) {
            if (JanelaRetida(entidade.Tabela) == retida) MarcarParaReenvio(entidade, retida, log);
        }
    }
}

bool TdmIntegracao::JanelaRetida(const std::string& tabela) const {
    for (const QtdeTabela& contagem : QtdePorTabela) {
        if (contagem.Tabela == tabela) return contagem.Erros > 0;
    }
    return false;
}

void TdmIntegracao::MarcarParaReenvio(const EntityDescriptor& entidade, bool interrompivel, LogSink& log) {
    const std::set<std::int32_t> chaves = ChavesParaReenviar(entidade);
    if (chaves.empty()) return;
    std::size_t marcados = 0;
    for (const std::string& lista : ListasEmLotes(chaves)) {
        if (interrompivel && ParadaPedida()) {
            throw CicloInterrompido{"reenvio das falhas, marcar a tabela " + entidade.Tabela +
                                    ", depois de " + std::to_string(marcados) + " de " +
                                    std::to_string(chaves.size()) + " registro(s)"};
        }
        dmAcesso_.ExecutarSQL("update " + entidade.Tabela + " set QRV_MODIFICACAO = 'now' where " +
                              entidade.KeyColumn + " in (" + lista + ")");
        marcados = std::min(marcados + ChavesPorComando, chaves.size());  // every batch but the last is full
    }
    log.AddLine(LinhaLog("Reenviar na pr\xF3xima integra\xE7\xE3o: " + entidade.Tabela + " com " +
                         std::to_string(chaves.size()) + " registro(s)"));
}

}  // namespace quorvel::integration
