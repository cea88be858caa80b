// Failed sales documents are offered again by the next cycle.
//
// The cycle's closing statements move the windows of the three sales tables on, whatever
// failed; a document whose send failed would then fall out of every later window. So the
// cycle remembers, per sales table, the records whose send failed, and after the closing
// statements marks them (and the items and closings of orders whose creation failed) as
// changed now, exactly as the closing statements re-mark documents.

#include <cctype>
#include <string>
#include <vector>

#include "integration/dm_integracao.h"
#include "integration/engine_text.h"
#include "integration/sales_tables.h"

namespace quorvel::integration {

namespace {

// Firebird refuses IN lists of more than 1500 values and long statement texts: keys go
// out in batches.
constexpr std::size_t ChavesPorComando = 1000;

std::vector<std::string> ListasEmLotes(const std::set<std::int32_t>& chaves) {
    std::vector<std::string> listas;
    std::string lista;
    std::size_t n = 0;
    for (const std::int32_t chave : chaves) {
        if (n > 0) lista += ",";
        lista += std::to_string(chave);
        if (++n == ChavesPorComando) {
            listas.push_back(lista);
            lista.clear();
            n = 0;
        }
    }
    if (n > 0) listas.push_back(lista);
    return listas;
}

std::string ColunaChave(const EntityDescriptor& entidade) {
    std::string coluna = entidade.KeyMember;
    for (char& c : coluna) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return coluna;
}

}  // namespace

void TdmIntegracao::RegistrarFalha(const EntityDescriptor& entidade, bool atualizacao,
                                   const data::Field& chave) {
    if (!EhTabelaVenda(entidade.Tabela) || chave.IsNull) return;
    std::int32_t valor;
    try {
        valor = chave.AsInteger();
    } catch (const common::Exception&) {
        return;  // a key that is no integer cannot be re-marked; the error is logged already
    }
    FalhasVenda& falhas = falhasVenda_[entidade.Tabela];
    (atualizacao ? falhas.idsRemotos : falhas.chavesLocais).insert(valor);
}

std::set<std::int32_t> TdmIntegracao::ChavesParaReenviar(const std::string& tabela) {
    std::set<std::int32_t> chaves;
    const EntityDescriptor* entidade = nullptr;
    for (const EntityDescriptor& e : entidades_) {
        if (e.Tabela == tabela) entidade = &e;
    }
    if (entidade == nullptr) return chaves;

    auto coletar = [&](const std::string& select) {
        data::SqlQuery& q = dmAcesso_.sqlVariant;
        q.Close();
        q.SetCommandText(select);
        q.Open();
        for (; !q.Eof(); q.Next()) chaves.insert(q.Fields().front().AsInteger());
    };

    const FalhasVenda& falhas = falhasVenda_[tabela];
    chaves.insert(falhas.chavesLocais.begin(), falhas.chavesLocais.end());
    for (const std::string& ids : ListasEmLotes(falhas.idsRemotos)) {
        coletar("select INTEGRACAO.CODIGO from INTEGRACAO where INTEGRACAO.TABELA = " + QuotarSql(tabela) +
                " and INTEGRACAO.ID in (" + ids + ")");
    }
    if (tabela != "PEDVENDA") {
        // Items and closings of orders whose creation failed: they could not be sent either.
        const auto pedidos = falhasVenda_.find("PEDVENDA");
        if (pedidos != falhasVenda_.end()) {
            for (const std::string& lista : ListasEmLotes(pedidos->second.chavesLocais)) {
                coletar("select " + tabela + "." + ColunaChave(*entidade) + " from " + tabela + " where " +
                        tabela + ".CODPEDVENDA in (" + lista + ")");
            }
        }
    }
    return chaves;
}

void TdmIntegracao::ReenviarFalhasVenda(LogSink& log) {
    for (const char* tabela : TabelasVenda) {
        const std::set<std::int32_t> chaves = ChavesParaReenviar(tabela);
        if (chaves.empty()) continue;
        std::string coluna;
        for (const EntityDescriptor& e : entidades_) {
            if (e.Tabela == tabela) coluna = ColunaChave(e);
        }
        for (const std::string& lista : ListasEmLotes(chaves)) {
            dmAcesso_.ExecutarSQL("update " + std::string(tabela) + " set QRV_MODIFICACAO = 'now' where " +
                                  coluna + " in (" + lista + ")");
        }
        log.AddLine(LinhaLog("Reenviar na pr\xF3xima integra\xE7\xE3o: " + std::string(tabela) + " com " +
                             std::to_string(chaves.size()) + " registro(s)"));
    }
}

}  // namespace quorvel::integration
