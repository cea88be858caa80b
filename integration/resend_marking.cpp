// Records that went out wrong, or not at all, are offered again by the next cycle.
//
// The cycle's closing statements move the windows of the three sales tables on, whatever
// failed; a sales record whose send failed would then fall out of every later window. And a
// record sent while a record it references had failed to be created went out without that
// reference's identifier (or, for an order's items and closings, was not sent at all); once its
// own window moved on, the service would keep the wrong value until the record changes again.
// So the cycle remembers the failed creations of every table and the failed sales updates, and
// each step, when its passes are done and before its window moves, marks as changed now, as the
// closing statements re-mark documents: its own failed sales records, and every record of its
// table that references a failed creation through a mapped key. A stop or an error that ends the
// cycle later thus finds them marked, and one that ends it during the marking finds the table's
// window where it was. A reference to a key that exists in no table here was never a failed
// creation and is not marked. The referenced tables' steps run before those that point at them.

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

void TdmIntegracao::MarcarParaReenvio(const EntityDescriptor& entidade, const std::string& etapa,
                                      bool interrompivel, LogSink& log) {
    const std::set<std::int32_t> chaves = ChavesParaReenviar(entidade);
    if (chaves.empty()) return;
    std::size_t marcados = 0;
    for (const std::string& lista : ListasEmLotes(chaves)) {
        if (interrompivel && ParadaPedida()) {
            throw CicloInterrompido{PontoDaParada(etapa, "marcar para reenvio", entidade.Tabela,
                                                  static_cast<int>(marcados), std::to_string(chaves.size()))};
        }
        dmAcesso_.ExecutarSQL("update " + entidade.Tabela + " set QRV_MODIFICACAO = 'now' where " +
                              entidade.KeyColumn + " in (" + lista + ")");
        marcados = std::min(marcados + ChavesPorComando, chaves.size());  // every batch but the last is full
    }
    log.AddLine(LinhaLog("Reenviar na pr\xF3xima integra\xE7\xE3o: " + entidade.Tabela + " com " +
                         std::to_string(chaves.size()) + " registro(s)"));
}

}  // namespace quorvel::integration
