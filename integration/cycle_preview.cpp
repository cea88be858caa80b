// A cycle's selects without the cycle.
//
// Each step's passes read the same texts in the same windows as the cycle would. What the selects
// alone cannot see is what the cycle itself changes as it goes: an order's items and closings are
// selected only once the order is mapped, and the cycle maps the orders it creates before it
// reads their items. So the rows that wait for such an order are counted with the creations of
// their step, and the items that step would create are no longer unmapped when the closing
// statements run.

#include "integration/cycle_preview.h"

#include <algorithm>
#include <map>
#include <set>

#include "integration/engine_text.h"
#include "integration/key_batches.h"
#include "integration/pass_selects.h"
#include "integration/sales_remarking.h"
#include "integration/sales_tables.h"

namespace quorvel::integration {

namespace {

// The first update rows as "<local key> (id <remote identifier>)": the update texts yield the
// remote identifier as the key, and a technician asks about the local one.
void ListarAtualizacoes(ProximoCiclo& ciclo, const EntityDescriptor& entidade,
                        const std::vector<std::string>& ids, ChavesListadas& lista) {
    const std::vector<std::string> primeiros(
        ids.begin(),
        ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), ChavesListadas::Listadas)));
    const std::map<std::string, std::vector<std::string>> codigos =
        ciclo.CodigosDosIds(entidade.Tabela, primeiros);
    for (const std::string& id : primeiros) {
        std::string local;
        if (const auto achados = codigos.find(id); achados != codigos.end()) {
            for (const std::string& codigo : achados->second) local += (local.empty() ? "" : "/") + codigo;
        }
        lista.Primeiras.push_back((local.empty() ? "?" : local) + " (id " + (id.empty() ? "nulo" : id) + ")");
    }
    lista.Quantidade = ids.size();
}

}  // namespace

void ChavesListadas::Acrescentar(std::string chave) {
    ++Quantidade;
    if (Primeiras.size() < Listadas) Primeiras.push_back(std::move(chave));
}

PrevisaoCiclo PreverCiclo(ProximoCiclo& ciclo) {
    PrevisaoCiclo previsao;
    previsao.DataCiclo = ciclo.DataCiclo();
    previsao.FimJanela = ciclo.FimJanela();
    previsao.Avisos = ciclo.Avisos();
    // Local keys each step would create, for the steps after it.
    std::map<std::string, std::set<std::int32_t>> criados;

    for (const EntityDescriptor& entidade : ciclo.Entidades()) {
        PrevisaoTabela tabela;
        tabela.Tabela = entidade.Tabela;
        tabela.Inicio = ciclo.InicioJanela(entidade);
        ListarAtualizacoes(
            ciclo, entidade,
            ciclo.PrimeiraColuna(SelectAtualizacoes(entidade, tabela.Inicio, ciclo.FimJanela())),
            tabela.Atualizar);

        std::set<std::int32_t>& criadosAqui = criados[entidade.Tabela];
        for (const std::string& chave :
             ciclo.PrimeiraColuna(SelectInclusoes(entidade, tabela.Inicio, ciclo.FimJanela()))) {
            criadosAqui.insert(TextoParaInteiro(chave));
            tabela.Criar.Acrescentar(chave);
        }
        if (const ReferenciaMapeada* exigida = ReferenciaExigida(entidade)) {
            const std::set<std::int32_t>& pedidos = criados[exigida->TabelaReferida];
            if (!pedidos.empty()) {
                for (const auto& [chave, pedido] : ciclo.NaoMapeadosNaJanela(entidade, exigida->Coluna, "")) {
                    if (pedido.empty() || pedidos.count(TextoParaInteiro(pedido)) == 0) continue;
                    criadosAqui.insert(chave);
                    tabela.Criar.Acrescentar(std::to_string(chave));
                    ++tabela.CriarAposPedido;
                }
            }
        }
        previsao.Tabelas.push_back(std::move(tabela));
    }

    // The closing statements run after every step: the items created by then are mapped.
    const std::set<std::int32_t>& itensCriados = criados["PEDVENDA_ITEM"];
    std::set<std::int32_t> pedidos;
    for (const auto& linha : ciclo.Linhas(SelectItensRemarcados(""))) {
        if (itensCriados.count(linha[0].AsInteger()) != 0) continue;
        previsao.RemarcarItens.Acrescentar(linha[0].AsString());
        if (pedidos.insert(linha[1].AsInteger()).second)
            previsao.RemarcarPedidos.Acrescentar(linha[1].AsString());
    }
    for (const std::string& lista : ListasEmLotes(pedidos)) {
        const auto contagem =
            ciclo.PrimeiraColuna(std::string("select count(*) from ") + TabelasVenda[2] + " where " +
                                 ColunaPedidoDoFechamento + " in (" + lista + ")");
        previsao.RemarcarFechamentos += static_cast<std::size_t>(TextoParaInteiro(contagem.front()));
    }
    return previsao;
}

}  // namespace quorvel::integration
