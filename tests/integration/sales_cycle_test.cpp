// Cycles over the whole catalogue: references before the records that point at them, and
// sales documents that must reach the service even when some of their sends fail.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "data/database_error.h"
#include "tests/support/erp_user.h"
#include "tests/support/fresh_database.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using test_support::SyncFixture;

// What a cycle may not touch: every row of every table of the database but the program's own two
// (INTEGRACAO, INTEGRACAO_TABELA), each value as text, with PAR_VENDA.PARV_DATA_INTEGRACAO left
// out; the modification times apart, by table and the row's first column, since a cycle re-marks
// some of them.
struct Snapshot {
    std::map<std::string, std::set<std::vector<std::string>>> rows;
    std::map<std::string, std::string> modificationTimes;  // "TABLE key" -> QRV_MODIFICACAO

    static Snapshot Of(test_support::FreshDatabase& db) {
        Snapshot s;
        for (const auto& table : db.Query("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                          "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1")) {
            const std::string& name = table[0];
            if (name == "INTEGRACAO" || name == "INTEGRACAO_TABELA") continue;
            std::string columns;
            std::size_t modification = std::string::npos;
            std::size_t n = 0;
            for (const auto& column :
                 db.Query("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" +
                          name + "' ORDER BY RDB$FIELD_POSITION")) {
                if (name == "PAR_VENDA" && column[0] == "PARV_DATA_INTEGRACAO") continue;
                if (column[0] == "QRV_MODIFICACAO") modification = n;
                columns += (n++ == 0 ? "" : ", ") + column[0];
            }
            s.rows[name];
            for (auto row : db.Query("SELECT " + columns + " FROM " + name)) {
                if (modification != std::string::npos) {
                    s.modificationTimes[name + " " + row[0]] = row[modification];
                    row.erase(row.begin() + static_cast<long>(modification));
                }
                s.rows[name].insert(std::move(row));
            }
        }
        return s;
    }

    // The rows whose modification time differs in `later` ("TABLE key").
    std::set<std::string> Remarked(const Snapshot& later) const {
        std::set<std::string> changed;
        for (const auto& [row, time] : later.modificationTimes) {
            const auto before = modificationTimes.find(row);
            if (before == modificationTimes.end() || before->second != time) changed.insert(row);
        }
        return changed;
    }
};

class SalesCycle : public ::testing::Test {
protected:
    SalesCycle() : f(catalogue::Catalogo()) {
        for (const std::string& sql : std::vector<std::string>{
                 "INSERT INTO PRODUTO_UNIDADE (CODPRODUTOUNIDADE, PROU_DESCRICAO, QRV_MODIFICACAO) "
                 "VALUES (1, 'UNIDADE', '01.12.2026 10:00:00')",
                 "INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO, QRV_MODIFICACAO) "
                 "VALUES (1, 'BEBIDAS', '01.12.2026 10:00:00')",
                 "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE, "
                 "QRV_MODIFICACAO) "
                 "VALUES (1, 'SUCO DE LARANJA', 1, 1, '01.12.2026 10:00:00')",
                 "INSERT INTO PESSOA (CODPESSOA, PES_NOME, QRV_MODIFICACAO) VALUES (1, 'MARIA', '01.12.2026 "
                 "10:00:00')",
                 "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (1, 'PIX', '01.12.2026 "
                 "10:00:00')",
             }) {
            f.ExecuteKeepingTimes(sql);
        }
    }

    // An order with one item and one closing; keys derive from the order's. Arranged rows
    // changed long ago, unless `agora`.
    void Pedido(int cod, const char* entrada, const char* status, bool agora = false) {
        const std::string c = std::to_string(cod);
        const std::string quando = agora ? "CURRENT_TIMESTAMP" : "'01.12.2026 10:00:00'";
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_DATA_ENTRADA, PEDV_STATUS, "
            "QRV_MODIFICACAO) VALUES (" +
            c + ", 1, '" + entrada + "', '" + status + "', " + quando + ")");
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_QTDE, "
            "QRV_MODIFICACAO) VALUES (" +
            c + "0, " + c + ", 1, 2, " + quando + ")");
        f.ExecuteKeepingTimes(
            "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, CODMOEDA, PEDF_VLR, "
            "QRV_MODIFICACAO) VALUES (" +
            c + "00, " + c + ", 1, 15.5, " + quando + ")");
    }

    // The program stops waiting on row locks: a lock held by another connection ends the cycle.
    void SemEsperaPorBloqueios() {
        std::ofstream ini(f.programFolder.Folder() + "database.ini", std::ios::binary | std::ios::trunc);
        for (std::string line : f.db.DatabaseIniLines()) {
            if (line == "WaitOnLocks=True") line = "WaitOnLocks=False";
            ini << line << "\r\n";
        }
    }

    int RemoteId(const std::string& tabela, int codigo) {
        const auto mapa = f.Mapping(tabela);
        const auto it = mapa.find(codigo);
        return it == mapa.end() || it->second.empty() ? 0 : it->second.front();
    }

    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : f.DataRequests()) paths.push_back(r.Method + " " + r.Path);
        return paths;
    }

    long Position(const std::string& path) const {
        const auto p = Paths();
        return std::find(p.begin(), p.end(), path) - p.begin();
    }

    nlohmann::json BodyOf(const std::string& method, const std::string& path) const {
        for (const auto& r : f.DataRequests()) {
            if (r.Method == method && r.Path == path) return nlohmann::json::parse(r.Body);
        }
        ADD_FAILURE() << "no " << method << " " << path;
        return {};
    }

    SyncFixture f;
};

TEST_F(SalesCycle, ReferencesGoFirstAndDocumentsCarryRemoteIdentifiers) {
    Pedido(5, "31.12.2023", "Faturado");
    Pedido(6, "01.01.2024", "Faturado");
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.log.Caption(), "Sicronizado 17 entidades!");

    EXPECT_LT(Position("POST /produtounidades"), Position("POST /produtos"));
    EXPECT_LT(Position("POST /produtogrupos"), Position("POST /produtos"));
    EXPECT_LT(Position("POST /pessoas"), Position("POST /pedvendas"));
    EXPECT_LT(Position("POST /pedvendas"), Position("POST /pedvendaitems"));
    EXPECT_LT(Position("POST /pedvendaitems"), Position("POST /pedvendafechamentos"));

    const auto produto = BodyOf("POST", "/produtos");
    EXPECT_EQ(produto["codprodutogrupo"], RemoteId("PRODUTO_GRUPO", 1));
    EXPECT_EQ(produto["codprodutounidade"], RemoteId("PRODUTO_UNIDADE", 1));
    EXPECT_EQ(BodyOf("POST", "/pedvendas")["codpessoa"], RemoteId("PESSOA", 1));
    const auto item = BodyOf("POST", "/pedvendaitems");
    EXPECT_EQ(item["codpedvenda"], RemoteId("PEDVENDA", 6));
    EXPECT_EQ(item["codproduto"], RemoteId("PRODUTO", 1));
    const auto fechamento = BodyOf("POST", "/pedvendafechamentos");
    EXPECT_EQ(fechamento["codpedvenda"], RemoteId("PEDVENDA", 6));
    EXPECT_EQ(fechamento["codmoeda"], RemoteId("MOEDA", 1));

    // Orders entered before 2024 are never sent, nor their items and closings.
    EXPECT_EQ(f.Mapping("PEDVENDA").count(5), 0u);
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(50), 0u);
    EXPECT_EQ(f.Mapping("PEDVENDA_FECHAMENTO").count(500), 0u);
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(60), 1u);
    f.db.Execute("UPDATE PEDVENDA_ITEM SET PEDI_QTDE = 3 WHERE CODPEDVENDA = 5");
    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty());
}

TEST_F(SalesCycle, FailedSalesSendsAreDeliveredByTheNextCycle) {
    Pedido(6, "01.03.2024", "Faturado");
    f.RunCycle();  // order 6 fully delivered
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);

    Pedido(7, "01.03.2024", "Faturado", true);  // its closing will fail while its item is mapped
    Pedido(8, "02.03.2024", "Aberto", true);    // its creation will fail: neither item nor closing follows
    f.db.Execute("UPDATE PEDVENDA SET PEDV_DESC_VLR = 1 WHERE CODPEDVENDA = 6");  // its update will fail
    f.service.InjectStatus({.Method = "PUT", .Resource = "pedvendas", .Status = 500});
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendas", .Status = 500, .Skip = 1});
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendafechamentos", .Status = 500});
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 3);
    EXPECT_EQ(f.Mapping("PEDVENDA").count(8), 0u);
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(70), 1u);
    EXPECT_EQ(f.Mapping("PEDVENDA_FECHAMENTO").count(700), 0u);
    const auto m = f.log.Messages();
    for (const char* linha :
         {"Reenviar na pr\xF3xima integra\xE7\xE3o: PEDVENDA com 2 registro(s)",
          "Reenviar na pr\xF3xima integra\xE7\xE3o: PEDVENDA_ITEM com 1 registro(s)",
          "Reenviar na pr\xF3xima integra\xE7\xE3o: PEDVENDA_FECHAMENTO com 2 registro(s)"}) {
        EXPECT_NE(std::find(m.begin(), m.end(), linha), m.end()) << linha;
    }

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    auto paths = Paths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /pedvendafechamentos", "POST /pedvendafechamentos",
                                               "POST /pedvendaitems", "POST /pedvendas",
                                               "PUT /pedvendas/" + std::to_string(RemoteId("PEDVENDA", 6))}));
    for (int pedido : {6, 7, 8}) {
        SCOPED_TRACE(pedido);
        EXPECT_EQ(f.Mapping("PEDVENDA").count(pedido), 1u);
        EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(pedido * 10), 1u);
        EXPECT_EQ(f.Mapping("PEDVENDA_FECHAMENTO").count(pedido * 100), 1u);
    }
    EXPECT_EQ(BodyOf("PUT", "/pedvendas/" + std::to_string(RemoteId("PEDVENDA", 6)))["descVlr"], 1);

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty()) << "delivered documents are not sent again";
}

// A cycle that creates, updates, fails and re-marks records writes its mapping and its windows
// and the modification times it re-marks, and nothing else of the ERP's database.
TEST_F(SalesCycle, ACycleWritesNothingButItsOwnTablesAndTheTimesItRemarks) {
    Pedido(6, "01.03.2024", "Faturado");
    f.RunCycle();
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);

    f.db.Execute("UPDATE PESSOA SET PES_NOME = 'MARIA JOSE' WHERE CODPESSOA = 1");  // updated
    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'PIX 2' WHERE CODMOEDA = 1");    // fails; its window holds
    Pedido(7, "01.03.2024", "Faturado", true);  // created, but its item fails: the document is re-marked
    f.service.InjectStatus({.Method = "PUT", .Resource = "moedas", .Status = 500});
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendaitems", .Status = 500});
    const Snapshot before = Snapshot::Of(f.db);
    f.ClearRequests();
    f.RunCycle();
    const Snapshot after = Snapshot::Of(f.db);

    EXPECT_EQ(f.dmIntegracao->QtdeErros, 2);
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 1);
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 2);
    EXPECT_EQ(f.Mapping("PEDVENDA").count(7), 1u);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(before.Remarked(after),
              (std::set<std::string>{"PEDVENDA 7", "PEDVENDA_FECHAMENTO 700", "PEDVENDA_ITEM 70"}));
}

// A record sent while the record it references had failed to be created goes out without that
// reference's identifier; the next cycle creates the reference and sends the record again with it.
TEST_F(SalesCycle, RecordsSentWithoutAReferenceThatFailedToBeCreatedAreSentAgainWithIt) {
    Pedido(5, "01.03.2024", "Faturado");
    // A product whose group exists nowhere here: it goes out without the group, and stays so.
    f.ExecuteKeepingTimes(
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE, "
        "QRV_MODIFICACAO) "
        "VALUES (2, 'AGUA', 99, 1, '01.12.2026 10:00:00')");
    f.service.InjectStatus({.Method = "POST", .Resource = "produtogrupos", .Status = 500});
    f.service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500});
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 2);
    EXPECT_EQ(BodyOf("POST", "/produtos")["codprodutogrupo"], 0);
    EXPECT_EQ(BodyOf("POST", "/pedvendafechamentos")["codmoeda"], 0);
    const auto m = f.log.Messages();
    for (const char* linha :
         {"Reenviar na pr\xF3xima integra\xE7\xE3o: PRODUTO com 1 registro(s)",
          "Reenviar na pr\xF3xima integra\xE7\xE3o: PEDVENDA_FECHAMENTO com 1 registro(s)"}) {
        EXPECT_EQ(std::count(m.begin(), m.end(), linha), 1) << linha;
    }

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    const int grupo = RemoteId("PRODUTO_GRUPO", 1);
    const int moeda = RemoteId("MOEDA", 1);
    ASSERT_GT(grupo, 0);
    ASSERT_GT(moeda, 0);
    auto paths = Paths();
    std::sort(paths.begin(), paths.end());
    const std::string produto = "/produtos/" + std::to_string(RemoteId("PRODUTO", 1));
    const std::string fechamento =
        "/pedvendafechamentos/" + std::to_string(RemoteId("PEDVENDA_FECHAMENTO", 500));
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /moedas", "POST /produtogrupos", "PUT " + fechamento,
                                               "PUT " + produto}));
    EXPECT_EQ(BodyOf("PUT", produto)["codprodutogrupo"], grupo);
    EXPECT_EQ(BodyOf("PUT", fechamento)["codmoeda"], moeda);
    EXPECT_EQ(f.service.Records("produtos").at(RemoteId("PRODUTO", 1))["codprodutogrupo"], grupo);
    EXPECT_EQ(f.service.Records("pedvendafechamentos").at(RemoteId("PEDVENDA_FECHAMENTO", 500))["codmoeda"],
              moeda);

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty()) << "corrected records are not sent again";
}

// The failed records are marked changed before any window moves: when the marking fails (here a
// row lock held by another connection, with the program not waiting on locks), the cycle ends and
// the next one still finds them in its window.
TEST_F(SalesCycle, AFailedMarkingOfFailedRecordsLeavesThemInALaterWindow) {
    SemEsperaPorBloqueios();
    Pedido(6, "01.03.2024", "Faturado");
    f.RunCycle();
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);
    const auto janela = f.IntegrationTimes("PEDVENDA_FECHAMENTO");
    ASSERT_EQ(janela.size(), 1u);

    Pedido(7, "01.03.2024", "Faturado", true);
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendafechamentos", .Status = 500});
    // The lock's transaction has written, so it ends the cycle's windows at its start: it starts
    // in a later second than order 7's stamp, which stays inside the window.
    SyncFixture::NextSecond();
    {
        test_support::ErpUser terminal(f.db);
        terminal.Begin();
        terminal.Execute(
            "UPDATE PEDVENDA_FECHAMENTO SET PEDF_VLR = PEDF_VLR WHERE CODPEDVENDFECHAMENTO = 700");
        EXPECT_THROW(f.RunCycle(), data::DatabaseError);
        EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
        EXPECT_EQ(f.IntegrationTimes("PEDVENDA_FECHAMENTO"), janela);
        terminal.Rollback();
    }

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /pedvendafechamentos"}));
    EXPECT_EQ(f.Mapping("PEDVENDA_FECHAMENTO").count(700), 1u);
}

// Mapping rows written by hand or by an older program: a code left NULL, and a person
// mapped twice. Neither may stop the creations of a table or end the cycle.
TEST_F(SalesCycle, ANullCodeAndADoubledMappingInIntegracaoLeaveTheCycleWorking) {
    f.RunCycle();
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);
    const int pessoa = RemoteId("PESSOA", 1);
    const int pessoaMaisNova = pessoa + 100;
    f.db.Execute("INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PESSOA', 1, " +
                 std::to_string(pessoaMaisNova) + ")");
    f.db.Execute("INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA_ITEM', NULL, 2)");
    Pedido(6, "01.03.2024", "Aberto", true);

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.log.Caption(), "Sicronizado 17 entidades!");
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 3);
    EXPECT_EQ(BodyOf("POST", "/pedvendas")["codpessoa"], pessoaMaisNova);
    EXPECT_EQ(f.Mapping("PEDVENDA").count(6), 1u);
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(60), 1u);
    EXPECT_EQ(f.Mapping("PEDVENDA_FECHAMENTO").count(600), 1u);
}

TEST_F(SalesCycle, AnInvoicedOrderWithARefusedItemIsOfferedAgain) {
    Pedido(9, "20.02.2024", "Faturado");
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendaitems", .Status = 422});
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(90), 0u);
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").count(90), 1u);
    EXPECT_NE(Position("POST /pedvendaitems"), static_cast<long>(Paths().size()));
}

// Asks the cycle to stop once the orders that failed have begun to be marked.
struct StopOnceOrdersAreMarked : CycleStop {
    explicit StopOnceOrdersAreMarked(SyncFixture& fixture) : f(fixture) {}
    bool Requested() const override {
        return f.db.Query(
                   "SELECT COUNT(*) FROM PEDVENDA WHERE QRV_MODIFICACAO > '01.12.2026 10:00:00'")[0][0] !=
               "0";
    }
    SyncFixture& f;
};

// A stop during the marking of many failed records ends it between two statements, but only
// in a table whose window the cycle keeps; a table without errors is marked whole before its
// window moves.
TEST_F(SalesCycle, AStopDuringTheMarkingOfFailedRecordsEndsItWhereNothingIsLost) {
    constexpr int Orders = 1001;  // two marking statements
    f.ExecuteKeepingTimes(
        "EXECUTE BLOCK AS DECLARE C INTEGER = 1; BEGIN WHILE (C <= " + std::to_string(Orders) +
        ") DO BEGIN "
        "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_DATA_ENTRADA, PEDV_STATUS, QRV_MODIFICACAO) "
        "VALUES (:C, 1, '01.03.2024', 'Aberto', '01.12.2026 10:00:00'); "
        "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_QTDE, QRV_MODIFICACAO) "
        "VALUES (:C * 10, :C, 1, 2, '01.12.2026 10:00:00'); C = C + 1; END END");
    // The orders fail: their table keeps its window. The group fails too: the product went out
    // without it and is marked in full before the products' window moves.
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendas", .Status = 500, .Times = Orders});
    f.service.InjectStatus({.Method = "POST", .Resource = "produtogrupos", .Status = 500});
    const StopOnceOrdersAreMarked stop(f);
    f.RunCycle(&stop);

    EXPECT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    const auto m = f.log.Messages();
    EXPECT_EQ(m.back(),
              "Integra\xE7\xE3o interrompida a pedido em etapa 15/17, marcar para reenvio a tabela PEDVENDA, "
              "depois de 1000 de 1001 registro(s); as tabelas n\xE3o conclu\xED"
              "das voltam no pr\xF3ximo ciclo");
    EXPECT_NE(
        std::find(m.begin(), m.end(), "Reenviar na pr\xF3xima integra\xE7\xE3o: PRODUTO com 1 registro(s)"),
        m.end());
    EXPECT_EQ(f.db.Query("SELECT COUNT(*) FROM PEDVENDA WHERE QRV_MODIFICACAO > '01.12.2026 10:00:00'")[0][0],
              "1000");
    // Neither the orders' window nor the items' moved, nor did the closing statements run.
    EXPECT_TRUE(f.IntegrationTimes("PEDVENDA").empty());
    EXPECT_TRUE(f.IntegrationTimes("PEDVENDA_ITEM").empty());

    // The next cycle delivers every order, the one left unmarked included, with its item.
    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.Mapping("PEDVENDA").size(), static_cast<std::size_t>(Orders));
    EXPECT_EQ(f.Mapping("PEDVENDA_ITEM").size(), static_cast<std::size_t>(Orders));
    EXPECT_EQ(BodyOf("PUT", "/produtos/" + std::to_string(RemoteId("PRODUTO", 1)))["codprodutogrupo"],
              RemoteId("PRODUTO_GRUPO", 1));
}

// Asks the cycle to stop once the service has received a request of this method and resource.
struct StopAtFirst : CycleStop {
    StopAtFirst(const SyncFixture& fixture, std::string pedido) : f(fixture), alvo(std::move(pedido)) {}
    bool Requested() const override {
        for (const auto& r : f.DataRequests()) {
            if (r.Method + " " + r.Path == alvo) return true;
        }
        return false;
    }
    const SyncFixture& f;
    std::string alvo;
};

// Records left stale by a failed creation are marked before their own table's window moves, so
// that nothing ending the cycle in a later step (a stop, an error) can lose them.
TEST_F(SalesCycle, AStopAfterAProductWentOutWithoutItsFailedGroupLosesNothing) {
    Pedido(6, "01.03.2024", "Aberto");
    f.service.InjectStatus({.Method = "POST", .Resource = "produtogrupos", .Status = 500});
    const StopAtFirst duranteAsVendas(f, "POST /pedvendas");
    f.RunCycle(&duranteAsVendas);
    ASSERT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    ASSERT_EQ(BodyOf("POST", "/produtos")["codprodutogrupo"], 0);

    f.RunCycle();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    const int grupo = RemoteId("PRODUTO_GRUPO", 1);
    ASSERT_GT(grupo, 0);
    EXPECT_EQ(f.service.Records("produtos").at(RemoteId("PRODUTO", 1))["codprodutogrupo"], grupo);
}

TEST_F(SalesCycle, AStopAfterTheItemsOfAFailedOrderWereLeftOutLosesNothing) {
    // Open orders: the closing statements never re-mark them, only the cycle's own marking does.
    for (int pedido : {5, 6, 7}) Pedido(pedido, "01.03.2024", "Aberto");
    f.service.InjectStatus({.Method = "POST", .Resource = "pedvendas", .Status = 500});
    const StopAtFirst naPrimeiraFechamento(f, "POST /pedvendafechamentos");
    f.RunCycle(&naPrimeiraFechamento);
    ASSERT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    ASSERT_EQ(f.Mapping("PEDVENDA").count(5), 0u);
    ASSERT_EQ(f.Mapping("PEDVENDA_ITEM").count(50), 0u);

    for (int ciclo = 0; ciclo < 3; ++ciclo) f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    ASSERT_EQ(f.Mapping("PEDVENDA_ITEM").count(50), 1u);
    EXPECT_EQ(f.service.Records("pedvendaitems").at(RemoteId("PEDVENDA_ITEM", 50))["codpedvenda"],
              RemoteId("PEDVENDA", 5));
}

// An error that ends the cycle in a later step: the lock of another connection on the orders'
// integration time, with the program not waiting on locks.
TEST_F(SalesCycle, AnErrorEndingTheCycleAfterAProductWentOutWithoutItsFailedGroupLosesNothing) {
    SemEsperaPorBloqueios();
    Pedido(6, "01.03.2024", "Aberto");
    f.RunCycle();
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);

    f.ExecuteKeepingTimes(
        "INSERT INTO PRODUTO_GRUPO (CODPRODUTOGRUPO, PROG_DESCRICAO, QRV_MODIFICACAO) "
        "VALUES (2, 'SOBREMESAS', CURRENT_TIMESTAMP)");
    f.ExecuteKeepingTimes(
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_DESCRICAO, CODPRODUTOGRUPO, CODPRODUTOUNIDADE, "
        "QRV_MODIFICACAO) "
        "VALUES (2, 'PUDIM', 2, 1, CURRENT_TIMESTAMP)");
    f.service.InjectStatus({.Method = "POST", .Resource = "produtogrupos", .Status = 500});
    SyncFixture::NextSecond();
    {
        test_support::ErpUser terminal(f.db);
        terminal.Begin();
        terminal.Execute(
            "UPDATE INTEGRACAO_TABELA SET DATA_INTEGRACAO = DATA_INTEGRACAO WHERE TABELA = 'PEDVENDA'");
        f.ClearRequests();
        EXPECT_THROW(f.RunCycle(), data::DatabaseError);
        ASSERT_EQ(BodyOf("POST", "/produtos")["codprodutogrupo"], 0);
        terminal.Rollback();
    }

    f.RunCycle();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    const int grupo = RemoteId("PRODUTO_GRUPO", 2);
    ASSERT_GT(grupo, 0);
    EXPECT_EQ(f.service.Records("produtos").at(RemoteId("PRODUTO", 2))["codprodutogrupo"], grupo);
}

}  // namespace
}  // namespace quorvel::integration
