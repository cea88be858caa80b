// --explain's engine on small fixtures: each reason a record is or is not sent, checked against
// what the cycle that follows actually does with the record.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "common/exception.h"
#include "integration/answer_text.h"
#include "integration/cycle_preview.h"
#include "integration/next_cycle.h"
#include "integration/record_explanation.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using test_support::SyncFixture;
using ::testing::HasSubstr;

// Checks ExplicarRegistro and PreverCiclo against the cycle that runs right after them. The
// fixture seeds a unit, a group, a product, a person, a currency and one order, then runs a first
// cycle so later changes fall into a new window. The main test builds one record for each reason.
// It asks each record for its explanation and notes its mapping count and modification time. After
// running the cycle, it requires that a Criar added one mapping, an Atualizar sent one PUT, and
// only re-marked records got a new modification time. A second test checks the messages for an
// unknown table, a non-integer key and a missing row.
constexpr const char* Antes = "'01.12.2026 10:00:00'";  // before the first cycle of each test

class RecordExplanation : public ::testing::Test {
protected:
    // Unlike the misbehaving-service fixture, this one uses the catalogue from Catalogo.
    RecordExplanation() : f(catalogue::Catalogo()) {
        for (const char* sql : {
                 "INSERT INTO PRODUTO_UNIDADE (CODPRODUTOUNIDADE, PROU_DESCRICAO) VALUES (1, 'UNIDADE')",
                 "INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO) VALUES (1, 'BEBIDAS')",
                 "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE) "
                 "VALUES (1, 'SUCO', 1, 1)",
                 "INSERT INTO PESSOA (CODPESSOA, PES_NOME) VALUES (1, 'MARIA')",
                 "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'PIX')",
             }) {
            f.db.Execute(sql);
        }
        // Order 1 is delivered by the constructor's cycle, so the test later expects it to go
        // unselected.
        Pedido(1, "01.03.2025", "Faturado", "CURRENT_TIMESTAMP");
        f.RunCycle();
    }

    // An order with one item (key * 10) and one closing (key * 100), each changed at its time.
    void Pedido(int cod, const char* entrada, const char* status, const std::string& pedido,
                const std::string& item = "CURRENT_TIMESTAMP",
                const std::string& fechamento = "CURRENT_TIMESTAMP") {
        // The child keys append digits to the order key: order 4 gets item "40" and closing "400".
        const std::string c = std::to_string(cod);
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_DATA_ENTRADA, PEDV_STATUS, QRV_MODIFICACAO) "
            "VALUES (" +
            c + ", 1, '" + entrada + "', '" + status + "', " + pedido + ")");
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_QTDE, "
            "QRV_MODIFICACAO) "
            "VALUES (" +
            c + "0, " + c + ", 1, 2, " + item + ")");
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, CODMOEDA, PEDF_VLR, "
            "QRV_MODIFICACAO) VALUES (" +
            c + "00, " + c + ", 1, 15.5, " + fechamento + ")");
    }

    Explicacao Explicar(const std::string& tabela, const std::string& chave) {
        // A fresh ProximoCiclo is built from the current data modules on every call, so each
        // explanation sees the database as it is now.
        ProximoCiclo ciclo(*f.dmAcesso, *f.dmIntegracao);
        return ExplicarRegistro(ciclo, tabela, chave);
    }

    std::string Modificacao(const std::string& tabela, const std::string& coluna, int chave) {
        // Takes the first column of the first row; the row for the key is expected to exist.
        return f.db.Query("select QRV_MODIFICACAO from " + tabela + " where " + coluna + " = " +
                          std::to_string(chave))[0][0];
    }

    SyncFixture f;
};

TEST_F(RecordExplanation, EachReasonAsTheFollowingCycleBearsItOut) {
    // A mapped product whose group loses its mapping.
    f.db.Execute("INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO) VALUES (4, 'FRIOS')");
    f.db.Execute(
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE) "
        "VALUES (4, 'QUEIJO', 4, 1)");
    f.RunCycle();
    // Product 4 and group 4 were delivered by the cycle above, and then the group loses its
    // mapping. The product's change is therefore an update whose group goes out as null.
    f.db.Execute("DELETE FROM INTEGRACAO WHERE TABELA = 'PRODUTO_GRUPO' AND CODIGO = 4");
    f.db.Execute("UPDATE PRODUTO SET PRO_DESCRICAO = 'QUEIJO MINAS' WHERE CODPRODUTO = 4");
    // Changed after the first cycle.
    f.db.Execute("UPDATE PRODUTO SET PRO_DESCRICAO = 'SUCO DE UVA' WHERE CODPRODUTO = 1");
    // A group changed before its table's window, and a product pointing at it.
    f.ExecuteKeepingTimes(std::string("INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO, "
                                      "QRV_MODIFICACAO) VALUES (2, 'ANTIGO', ") +
                          Antes + ")");
    f.db.Execute(
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE) "
        "VALUES (2, 'AGUA', 2, 1)");
    // A new group and a product pointing at it: the group's step comes first.
    f.db.Execute("INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO) VALUES (3, 'NOVO')");
    f.db.Execute(
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE) "
        "VALUES (3, 'CHA', 3, 1)");
    // A payment means stamped in the future.
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (2, 'FUTURO', '01.01.2099 "
        "10:00:00')");
    Pedido(2, "01.12.2023", "Faturado", "CURRENT_TIMESTAMP");                // before the sales start date
    Pedido(3, "01.03.2025", "Faturado", Antes, "CURRENT_TIMESTAMP", Antes);  // order outside its window
    Pedido(4, "01.03.2025", "Faturado", "CURRENT_TIMESTAMP");  // created with its item and closing
    SyncFixture::NextSecond();

    using M = Motivo;
    // One expected explanation, paired by index with the Before snapshot taken for it.
    struct Case {
        const char* tabela;
        const char* chave;
        const char* coluna;
        Acao acao;
        std::vector<Motivo> motivos;
        // nullopt means the explanation reports no re-marking at all. The check after the cycle
        // treats it as false.
        std::optional<bool> remarcado;
        const char* texto;  // in the report
    };
    // The order must stay in step with the before vector, which is filled in this same order.
    const Case cases[] = {
        {"PRODUTO", "1", "CODPRODUTO", Acao::Atualizar, {}, std::nullopt, "atualiza o registro"},
        {"PRODUTO",
         "4",
         "CODPRODUTO",
         Acao::Atualizar,
         {M::ReferenciaSemMapeamento},
         std::nullopt,
         "PRODUTO_GRUPO 4 sem mapeamento: vai nulo"},
        {"MOEDA",
         "1",
         "CODMOEDA",
         Acao::Nenhuma,
         {M::ForaDaJanela},
         std::nullopt,
         "anterior ao in\xED"
         "cio"},
        {"moeda", "2", "CODMOEDA", Acao::Nenhuma, {M::ForaDaJanela}, std::nullopt, "posterior ao fim"},
        {"PRODUTO_GRUPO",
         "2",
         "CODPRODUTOGRUPO",
         Acao::Nenhuma,
         {M::ForaDaJanela},
         std::nullopt,
         "fora da janela"},
        {"PRODUTO",
         "2",
         "CODPRODUTO",
         Acao::Criar,
         {M::ReferenciaSemMapeamento},
         std::nullopt,
         "CODPRODUTOGRUPO = 2: PRODUTO_GRUPO 2 sem mapeamento"},
        {"PRODUTO",
         "3",
         "CODPRODUTO",
         Acao::Criar,
         {M::ReferenciaCriadaAntes},
         std::nullopt,
         "a etapa 7/17 o cria"},
        {"PEDVENDA",
         "2",
         "CODPEDVENDA",
         Acao::Nenhuma,
         {M::CorteVendas},
         false,
         "PEDV_DATA_ENTRADA >= '01.01.2024'"},
        {"PEDVENDA_ITEM",
         "20",
         "CODPEDVENDAITEM",
         Acao::Nenhuma,
         {M::CorteVendas, M::PedidoSemMapeamento},
         false,
         "o pedido PEDVENDA 2 n\xE3o tem mapeamento"},
        {"PEDVENDA",
         "3",
         "CODPEDVENDA",
         Acao::Nenhuma,
         {M::ForaDaJanela},
         true,
         "Remarca\xE7\xE3o de vendas.....: sim"},
        {"PEDVENDA_ITEM",
         "30",
         "CODPEDVENDAITEM",
         Acao::Nenhuma,
         {M::PedidoSemMapeamento},
         true,
         "este ciclo n\xE3o o cria (fora da janela"},
        {"PEDVENDA_FECHAMENTO",
         "300",
         "CODPEDVENDFECHAMENTO",
         Acao::Nenhuma,
         {M::ForaDaJanela, M::PedidoSemMapeamento},
         true,
         "sim"},
        {"PEDVENDA", "4", "CODPEDVENDA", Acao::Criar, {}, false, "criados neste ciclo"},
        {"PEDVENDA_ITEM",
         "40",
         "CODPEDVENDAITEM",
         Acao::Criar,
         {M::PedidoCriadoAntes},
         false,
         "a etapa 15/17 o cria antes"},
        {"PEDVENDA_FECHAMENTO",
         "400",
         "CODPEDVENDFECHAMENTO",
         Acao::Criar,
         {M::PedidoCriadoAntes},
         false,
         "cria o registro"},
        {"PEDVENDA", "1", "CODPEDVENDA", Acao::Nenhuma, {M::ForaDaJanela}, false, "n\xE3o o selecionam"},
    };
    // State taken before the cycle, used to measure what the cycle changed.
    struct Before {
        // Taken from the explanation, so a key given as "moeda" is stored under the cycle's own
        // table name.
        std::string tabela;  // as the cycle names it
        std::size_t mappings;
        std::string modificacao;
    };
    std::vector<Before> before;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tabela) + " " + c.chave);
        const Explicacao x = Explicar(c.tabela, c.chave);
        EXPECT_EQ(x.Proxima, c.acao);
        std::vector<Motivo> motivos;
        // Only the kinds of the observations are compared, in the order they are reported.
        for (const Observacao& o : x.Observacoes) motivos.push_back(o.Tipo);
        EXPECT_EQ(motivos, c.motivos);
        EXPECT_EQ(x.Remarcado, c.remarcado);
        const std::string texto = TextoExplicacao(x);
        EXPECT_THAT(texto, HasSubstr(c.texto));
        // Each line between newlines is measured, and fim - inicio is its length without the '\n'.
        // Every line must fit LarguraTerminal.
        for (std::size_t inicio = 0, fim = 0; inicio < texto.size(); inicio = fim + 1) {
            fim = texto.find('\n', inicio);
            EXPECT_LE(fim - inicio, LarguraTerminal) << texto.substr(inicio, fim - inicio);
        }
        const std::string tabela = x.Tabela;
        // Mapping count and modification time are taken before any cycle has run.
        before.push_back({tabela, f.Mapping(tabela)[x.Chave].size(), Modificacao(tabela, c.coluna, x.Chave)});
    }

    // The dry run names the same documents for the closing statements.
    PrevisaoCiclo previsao;
    {
        // The preview gets its own ProximoCiclo, released at the end of this scope before the real
        // cycle runs.
        ProximoCiclo ciclo(*f.dmAcesso, *f.dmIntegracao);
        previsao = PreverCiclo(ciclo);
    }
    // The preview names order 3 and item 30 for re-marking and counts one closing, the same three
    // records marked true above.
    EXPECT_EQ(previsao.RemarcarPedidos.Primeiras, std::vector<std::string>{"3"});
    EXPECT_EQ(previsao.RemarcarItens.Primeiras, std::vector<std::string>{"30"});
    EXPECT_EQ(previsao.RemarcarFechamentos, 1u);
    EXPECT_THAT(TextoPrevisao(previsao), HasSubstr("\n  pedidos 1: 3\n  itens sem mapeamento 1: 30\n"
                                                   "  fechamentos desses pedidos: 1\n"));

    f.ClearRequests();
    f.RunCycle();
    // The comparisons below are only meaningful if the whole cycle went through without errors.
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);
    std::multiset<std::string> requests;
    // A multiset keeps duplicates, so a PUT sent twice has a count of 2 and fails the check below.
    for (const auto& r : f.DataRequests()) requests.insert(r.Method + " " + r.Path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.tabela) + " " + c.chave);
        const auto& entidades = f.dmIntegracao->Entidades();
        // The descriptor is found by the normalized table name, which is needed because one case
        // names its table in lowercase.
        const EntityDescriptor& e =
            *std::find_if(entidades.begin(), entidades.end(),
                          [&](const EntityDescriptor& d) { return d.Tabela == before[i].tabela; });
        const std::vector<int> ids = f.Mapping(e.Tabela)[std::stoi(c.chave)];
        // For example, PEDVENDA 4 had no mapping before, and as Criar it must have exactly one
        // after.
        EXPECT_EQ(ids.size(), before[i].mappings + (c.acao == Acao::Criar ? 1 : 0));
        if (c.acao == Acao::Atualizar) {
            ASSERT_FALSE(ids.empty());
            // An update goes to the service id the record was first mapped to.
            EXPECT_EQ(requests.count("PUT /" + e.Resource + "/" + std::to_string(ids.front())), 1u);
        }
        // A re-marked document has a new modification time; nothing else moves one.
        EXPECT_EQ(Modificacao(e.Tabela, c.coluna, std::stoi(c.chave)) != before[i].modificacao,
                  c.remarcado.value_or(false));
    }
}

TEST_F(RecordExplanation, UnknownTableOrKeySaysWhat) {
    // An unknown table gets a message that lists the tables the cycle does handle.
    EXPECT_THROW_MESSAGE(Explicar("PRODUTOS", "1"), common::Exception,
                         HasSubstr("A tabela PRODUTOS n\xE3o \xE9 sincronizada pelo ciclo.\nTabelas do "
                                   "ciclo: RES_CONTROLE, MOEDA,"));
    // A key that is not an integer is refused before any lookup, and the message names the key
    // column and its table.
    EXPECT_THROW_MESSAGE(Explicar("PRODUTO", "um"), common::Exception,
                         "A chave 'um' n\xE3o \xE9 um n\xFAmero inteiro (CODPRODUTO de PRODUTO).");
    // A well-formed key with no row gets its own message.
    EXPECT_THROW_MESSAGE(Explicar("PRODUTO", "99"), common::Exception,
                         "A tabela PRODUTO n\xE3o tem registro com CODPRODUTO = 99.");
}

}  // namespace
}  // namespace quorvel::integration
