// A cycle over the six reference tables, against a real database and the stand-in service.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "catalogue/catalogo.h"
#include "common/exception.h"
#include "tests/support/scoped_current_directory.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using test_support::StopAfterRequests;
using test_support::SyncFixture;

class ReferenceCycle : public ::testing::Test {
protected:
    ReferenceCycle() : f(catalogue::CatalogoReferencias()) {}

    // One row per table (two payment means), all changed long before the first cycle.
    void ArrangeRows() {
        // Seven rows in six tables: the two MOEDA rows are why the first cycle expects two "POST
        // /moedas" and seven inserts, and FORMAPAGAMENTO's CODMOEDA 2 and MOEDA's CODBANCO 1 point
        // at rows inserted here too.
        for (const char* sql :
             {"INSERT INTO RES_CONTROLE (CODCONTROLE, CON_STATUS, CON_COBRAR_SERVICO, QRV_MODIFICACAO) "
              "VALUES (1, 'LIVRE', 'S', '01.12.2026 10:00:00')",
              "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_PER_DESC, CODBANCO, QRV_MODIFICACAO) "
              "VALUES (1, 'DINHEIRO', 0, 1, '01.12.2026 10:00:00')",
              "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_PER_DESC, CODBANCO, QRV_MODIFICACAO) "
              "VALUES (2, 'CART\xC3O D\xC9"
              "BITO', 2.5, 1, '01.12.2026 10:00:01')",
              "INSERT INTO FORMAPAGAMENTO (CODFORMAPAGAMENTO, FPG_DESCRICAO, CODMOEDA, QRV_MODIFICACAO) "
              "VALUES (1, 'A VISTA', 2, '01.12.2026 10:00:00')",
              "INSERT INTO RES_GARCON (CODGARCON, GAR_NOME, QRV_MODIFICACAO) "
              "VALUES (1, 'JO\xC3O', '01.12.2026 10:00:00')",
              "INSERT INTO CENTCUSTO (CODCENTCUSTO, CEN_DESCRICAO, QRV_MODIFICACAO) "
              "VALUES (1, 'COZINHA', '01.12.2026 10:00:00')",
              "INSERT INTO BANCO (CODBANCO, BAN_DESCRICAO, QRV_MODIFICACAO) "
              "VALUES (1, 'CAIXA', '01.12.2026 10:00:00')"}) {
            f.ExecuteKeepingTimes(sql);
        }
    }

    // Each recorded data request becomes "METHOD /path" in the order DataRequests returns them, so
    // a test can compare the exact sequence of sends.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : f.DataRequests()) paths.push_back(r.Method + " " + r.Path);
        return paths;
    }

    // A local key can map to several service identifiers; this returns the first, and 0 when the
    // key has no mapping or an empty list, which fails the ">= 1000" checks.
    int RemoteId(const std::string& tabela, int codigo) {
        const auto mapa = f.Mapping(tabela);
        const auto it = mapa.find(codigo);
        return it == mapa.end() || it->second.empty() ? 0 : it->second.front();
    }

    // Reads the first column of the first row of PAR_VENDA, so a PAR_VENDA row must exist; the
    // tests read "" as no window recorded.
    std::string ParvDataIntegracao() {
        return f.db.Query("SELECT PARV_DATA_INTEGRACAO FROM PAR_VENDA")[0][0];
    }

    // Counts exact whole-line matches, not substrings.
    long Count(const std::vector<std::string>& messages, const std::string& m) {
        return std::count(messages.begin(), messages.end(), m);
    }

    SyncFixture f;
};

// The six tables in the cycle's step order, the order that steps 1/6 to 6/6 follow in the log.
const char* const Tabelas[] = {"RES_CONTROLE", "MOEDA", "FORMAPAGAMENTO", "RES_GARCON", "CENTCUSTO", "BANCO"};

TEST_F(ReferenceCycle, FirstCycleCreatesEveryRowInStepOrderMapsItAndRecordsTheWindow) {
    ArrangeRows();
    f.RunCycle();

    // Sends follow the catalogue's steps, so both MOEDA rows go out before BANCO although they
    // carry CODBANCO 1.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /rescontroles", "POST /moedas", "POST /moedas",
                                                 "POST /formapagamentos", "POST /resgarcons",
                                                 "POST /centcustos", "POST /bancos"}));
    for (const char* tabela : Tabelas) {
        SCOPED_TRACE(tabela);
        EXPECT_GE(RemoteId(tabela, 1), 1000);
        // Every table that finished gets exactly one integration time, equal to the window end
        // stored in PAR_VENDA.
        ASSERT_EQ(f.IntegrationTimes(tabela).size(), 1u);
        EXPECT_EQ(f.IntegrationTimes(tabela)[0], ParvDataIntegracao());
    }
    // The expected bytes differ from the ones inserted, so the description reaches the service
    // converted rather than byte for byte.
    EXPECT_EQ(f.service.Records("moedas").at(RemoteId("MOEDA", 2))["descricao"],
              "CART\xC3\x83O D\xC3\x89"
              "BITO");
    // One RES_CONTROLE, two MOEDA and four single rows make the seven creations.
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 7);
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
    // The caption counts tables, six, not the seven rows sent.
    EXPECT_EQ(f.log.Caption(), "Sicronizado 6 entidades!");

    // The exact lines of a clean cycle; insert lines carry the cycle time after the log time.
    const auto m = f.log.Messages();
    // Two opening lines, two pass lines per table (12), one line per row (7) and seven closing
    // lines: 2 + 12 + 7 + 7 = 28.
    ASSERT_EQ(m.size(), 28u);
    // The closing block is seven lines long and begins with the "Inicio: " line.
    const std::string inicio = m[m.size() - 7];
    ASSERT_EQ(inicio.rfind("Inicio: ", 0), 0u) << inicio;
    // Dropping the eight characters of "Inicio: " leaves the cycle time, which prefixes every
    // per-row line.
    const std::string ciclo = inicio.substr(8);
    std::vector<std::string> esperado{std::string(65, '*'), "Inicio da integra\xE7\xE3o"};
    const std::pair<const char*, int> linhas[] = {{"RES_CONTROLE", 1},   {"MOEDA", 2},
                                                  {"FORMAPAGAMENTO", 1}, {"RES_GARCON", 1},
                                                  {"CENTCUSTO", 1},      {"BANCO", 1}};
    int etapa = 0;
    for (const auto& [tabela, n] : linhas) {
        // The step number counts 1 to 6 across tables, so MOEDA's lines read "2/6".
        const std::string rotulo = "Sicronizar: " + std::to_string(++etapa) + "/6 -- ";
        // Nothing is mapped yet, so every update pass reports 0 rows.
        esperado.push_back(rotulo + "atualizar a tabela: " + tabela + " com 0 registro(s)");
        esperado.push_back(rotulo + "inserir na tabela: " + tabela + " com " + std::to_string(n) +
                           " registro(s)");
        // Rows are numbered within their table: MOEDA logs "registro 1/2" and "registro 2/2".
        for (int i = 1; i <= n; ++i) {
            esperado.push_back(ciclo + " - " + rotulo + "inserir a tabela: " + tabela + " registro " +
                               std::to_string(i) + "/" + std::to_string(n));
        }
    }
    // The "Final.: " line carries its own time, so it is taken from the log here and checked only
    // by its prefix below.
    esperado.insert(esperado.end(),
                    {inicio, m[m.size() - 6], "Qtde de Erros...: 0", "Qtde de Updates.: 0",
                     "Qtde de Inserts.: 7", "Sicronizado 6 entidades!", "Update para evitar bugs!"});
    EXPECT_EQ(m, esperado);
    EXPECT_EQ(m[m.size() - 6].rfind("Final.: ", 0), 0u);
}

TEST_F(ReferenceCycle, KnownRowsGoOutAsUpdatesOnlyWhenTheyChange) {
    ArrangeRows();
    f.RunCycle();
    // Data requests must carry the same token that the general parameters hold, as a Bearer
    // header.
    const std::string token = f.dmAcesso->ParGeral("PARG_BALCORA_TOKEN");
    const auto posts = f.DataRequests();
    const auto& controle = posts.front();
    // RES_CONTROLE's creation body carries the local key, while MOEDA's, checked next, carries no
    // codmoeda at all.
    EXPECT_EQ(nlohmann::json::parse(controle.Body)["codcontrole"], 1);  // the local key travels on creation
    EXPECT_EQ(controle.Header("Content-Type"), "application/json");
    EXPECT_EQ(controle.Header("Accept"), "application/json");
    EXPECT_EQ(controle.Header("Authorization"), "Bearer " + token);
    EXPECT_FALSE(nlohmann::json::parse(posts[1].Body).contains("codmoeda"));

    // With nothing changed the second cycle sends nothing, and both counters read zero, so they
    // count one cycle and not the whole run.
    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(f.DataRequests().empty());
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates + f.dmIntegracao->QtdeInserts, 0);

    // These two changes are what the third cycle must find; RES_CONTROLE's update goes first
    // because of step order.
    f.db.Execute("UPDATE MOEDA SET MOE_PER_DESC = 3.75 WHERE CODMOEDA = 2");
    f.db.Execute("UPDATE RES_CONTROLE SET CON_STATUS = 'OCUPADO' WHERE CODCONTROLE = 1");
    f.ClearRequests();
    f.RunCycle();
    const auto puts = f.DataRequests();
    ASSERT_EQ(Paths(),
              (std::vector<std::string>{"PUT /rescontroles/" + std::to_string(RemoteId("RES_CONTROLE", 1)),
                                        "PUT /moedas/" + std::to_string(RemoteId("MOEDA", 2))}));
    // On an update the key field carries the service's identifier, not the local key that went out
    // on creation.
    EXPECT_EQ(nlohmann::json::parse(puts[0].Body)["codcontrole"], RemoteId("RES_CONTROLE", 1));
    const auto moeda = nlohmann::json::parse(puts[1].Body);
    EXPECT_FALSE(moeda.contains("codmoeda"));
    EXPECT_EQ(moeda["perDesc"], 3.75);
    // An update sends the whole row, 17 fields, not just the changed one.
    EXPECT_EQ(moeda.size(), 17u);
    // The body starts with descricao and a space after the colon, so key order and spacing are
    // part of what the service receives.
    EXPECT_EQ(puts[1].Body.rfind("{\"descricao\": ", 0), 0u);
    // Updates declare a charset in Content-Type; creations, checked above, send plain
    // "application/json".
    EXPECT_EQ(puts[1].Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 2);
}

TEST_F(ReferenceCycle, StatementsAsRunCarryTheWindowSeams) {
    // An empty debugsql.txt in the program folder makes the modules write each statement run to
    // sqlMonitor.txt in the current directory, here a temporary one.
    f.programFolder.WriteFile("debugsql.txt", "");
    test_support::TempDir cwd;
    test_support::ScopedCurrentDirectory here(cwd.Path());
    ArrangeRows();
    f.RunCycle();
    const std::string trace = test_support::ReadFile(cwd.File("sqlMonitor.txt"));
    // MOEDA's update query keeps only mapped rows and filters them by a lower bound on
    // QRV_MODIFICACAO.
    EXPECT_NE(trace.find("'MOEDA' AND INTEGRACAO.CODIGO IS NOT NULL) and ((MOEDA.QRV_MODIFICACAO >= "),
              std::string::npos);
    // The creation query has the same window filter after a constant "1 = 1" condition.
    EXPECT_NE(trace.find("WHERE 1 = 1  and ((MOEDA.QRV_MODIFICACAO >= "), std::string::npos);
    // The window's end is written to PAR_VENDA once the cycle ends.
    EXPECT_NE(trace.find("UPDATE PAR_VENDA SET PARV_DATA_INTEGRACAO = '"), std::string::npos);
    // The modules trace until they end: end them while the trace still goes to the test's folder.
    f.dmIntegracao.reset();
    f.dmAcesso.reset();
}

// A row with a NULL modification time never falls outside a window, so it goes out every cycle.
TEST_F(ReferenceCycle, RowsWithoutModificationTimeAndRowsMappedTwiceAreSentEveryTime) {
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (1, 'PIX', NULL)");
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (2, 'CHEQUE', '01.12.2026 "
        "10:00:00')");
    f.RunCycle();
    const int pix = RemoteId("MOEDA", 1);
    const int cheque = RemoteId("MOEDA", 2);
    // Maps CHEQUE's key to PIX's identifier as well, so row 2 now has two identifiers.
    f.db.Execute("INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('MOEDA', 2, " + std::to_string(pix) +
                 ")");
    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'CHEQUE PR\xC9' WHERE CODMOEDA = 2");

    // Cycle 0 sends the NULL row plus the changed CHEQUE row to both its identifiers; cycle 1
    // sends only the NULL row. The lists are sorted because order within a pass is not asserted.
    for (int ciclo = 0; ciclo < 2; ++ciclo) {
        f.ClearRequests();
        f.RunCycle();
        auto paths = Paths();
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> esperado{"PUT /moedas/" + std::to_string(pix)};  // the NULL row, every cycle
        if (ciclo == 0) {  // the changed row goes to both of its identifiers
            esperado.push_back("PUT /moedas/" + std::to_string(cheque));
            esperado.push_back("PUT /moedas/" + std::to_string(pix));
        }
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(paths, esperado) << "cycle " << ciclo;
        // Two rows updating the same identifier in one pass still raise no error.
        EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    }
}

TEST_F(ReferenceCycle, AFailedCreationIsLoggedHoldsTheWindowAndIsCreatedNextCycle) {
    ArrangeRows();
    // Skip = 1 lets the first MOEDA creation through and fails the second with 500.
    f.service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 500, .Skip = 1});
    f.RunCycle();

    EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
    // Six of the seven creations succeed; the failed one does not stop the later tables.
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 6);
    const auto m = f.log.Messages();
    const std::string legenda = "Sicronizar: 2/6 -- inserir a tabela: MOEDA registro 2/2";
    const auto at = std::find(m.begin(), m.end(), legenda);
    ASSERT_NE(at, m.end());
    // A failed creation logs four lines after its row line: the URL, the status, the service's
    // body and the JSON that was sent.
    ASSERT_GE(m.end() - at, 5);
    EXPECT_EQ(*(at + 1), f.service.BaseUrl() + "/moedas");
    EXPECT_EQ(*(at + 2), "Erro: HTTP Error: 500");
    EXPECT_EQ(*(at + 3), "ErrorMessage: {\"erro\":\"falha simulada\"}");
    EXPECT_EQ((at + 4)->rfind("jsonSendTemp: {\"descricao\": \"CART\xC3O D\xC9"
                              "BITO\", \"tipo\": \"\", ",
                              0),
              0u)
        << *(at + 4);
    // The logged body is the one that went out, so it too lacks codmoeda.
    EXPECT_EQ((at + 4)->find("codmoeda"), std::string::npos);
    // MOEDA keeps no time and PAR_VENDA stays empty after the error, while BANCO, which finished,
    // gets its time.
    EXPECT_TRUE(f.IntegrationTimes("MOEDA").empty());
    EXPECT_EQ(f.IntegrationTimes("BANCO").size(), 1u);
    EXPECT_EQ(ParvDataIntegracao(), "");
    EXPECT_EQ(Count(m, "Qtde de Erros...: 1"), 1);

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    // The held-back window offers its mapped row again as an update, and the failed one anew.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"PUT /moedas/" + std::to_string(RemoteId("MOEDA", 1)),
                                                 "POST /moedas"}));
    EXPECT_GE(RemoteId("MOEDA", 2), 1000);
    EXPECT_EQ(f.IntegrationTimes("MOEDA").size(), 1u);
    EXPECT_NE(ParvDataIntegracao(), "");
}

TEST_F(ReferenceCycle, AStoppedCycleEndsBetweenRowsAndTheUnfinishedTablesComeBackWhole) {
    ArrangeRows();
    // Stops the cycle once two data requests have been made, here while MOEDA's second row is due.
    const StopAfterRequests afterTwo(f, 2);
    f.RunCycle(&afterTwo);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /rescontroles", "POST /moedas"}));
    EXPECT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    const auto m = f.log.Messages();
    EXPECT_EQ(m.back(),
              "Integra\xE7\xE3o interrompida a pedido em etapa 2/6, inserir a tabela MOEDA, depois de 1 de 2 "
              "registro(s); as tabelas n\xE3o conclu\xED"
              "das voltam no pr\xF3ximo ciclo");
    // A stopped cycle writes no counter summary.
    EXPECT_EQ(Count(m, "Qtde de Erros...: 0"), 0);
    // The row whose exchange was answered is mapped; its table and the later ones keep no time.
    EXPECT_GE(RemoteId("MOEDA", 1), 1000);
    EXPECT_EQ(f.IntegrationTimes("RES_CONTROLE").size(), 1u);
    for (const char* tabela : {"MOEDA", "FORMAPAGAMENTO", "BANCO"}) {
        EXPECT_TRUE(f.IntegrationTimes(tabela).empty()) << tabela;
    }
    EXPECT_EQ(ParvDataIntegracao(), "");

    // A stop already requested when the cycle starts sends nothing.
    const StopAfterRequests atOnce(f, 0);
    f.ClearRequests();
    f.RunCycle(&atOnce);
    EXPECT_TRUE(f.DataRequests().empty());
    EXPECT_EQ(f.log.Messages().back(),
              "Integra\xE7\xE3o interrompida a pedido em etapa 1/6, antes da tabela RES_CONTROLE; as tabelas "
              "n\xE3o conclu\xED"
              "das voltam no pr\xF3ximo ciclo");

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    // Two MOEDA records and one RES_CONTROLE record: rows mapped before the stop were not created
    // twice.
    EXPECT_EQ(f.service.Records("moedas").size(), 2u);
    EXPECT_EQ(f.service.Records("rescontroles").size(), 1u);
    EXPECT_EQ(f.Mapping("MOEDA").at(1).size(), 1u);
    EXPECT_EQ(f.IntegrationTimes("BANCO").size(), 1u);
}

TEST_F(ReferenceCycle, AFailedUpdateHoldsTheWindowAndIsSentAgain) {
    ArrangeRows();
    f.RunCycle();
    const auto antes = f.IntegrationTimes("MOEDA");
    f.db.Execute("UPDATE MOEDA SET MOE_PER_DESC = 1 WHERE CODMOEDA = 1");
    // Fails the PUT of MOEDA's only changed row, CODMOEDA 1.
    f.service.InjectStatus({.Method = "PUT", .Resource = "moedas", .Status = 404});
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
    const auto m = f.log.Messages();
    // A failed update logs the status straight after its row line, with no URL line as a creation
    // has.
    const auto at =
        std::find(m.begin(), m.end(), "Sicronizar: 2/6 -- atualizar a tabela: MOEDA registro 1/1");
    ASSERT_NE(at, m.end());
    EXPECT_EQ(*(at + 1), "Erro: HTTP Error: 404");
    // The failed update leaves MOEDA's integration time as it was, so the next cycle sends the row
    // again.
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), antes);

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"PUT /moedas/" + std::to_string(RemoteId("MOEDA", 1))}));
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
}

TEST_F(ReferenceCycle, TokensExpiringMidPassAreRenewedAndNothingFails) {
    for (int i = 1; i <= 9; ++i) {
        f.ExecuteKeepingTimes("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (" +
                              std::to_string(i) + ", 'M', '01.12.2026 10:00:00')");
    }
    // Nine creations against tokens that last four requests each use three tokens (1-4, 5-8, 9):
    // three logins, two of them renewals.
    f.service.ExpireTokensAfter(4);
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 9);
    EXPECT_EQ(f.Mapping("MOEDA").size(), 9u);
    EXPECT_EQ(Count(f.log.Messages(), "TOKEN, REFAZENDO"), 2);  // a token serves four requests
    EXPECT_EQ(f.service.LoginCount(), 3);
}

// 402 is a refused token as 401 is: renewed on the spot and the row sent again, in both passes.
TEST(RefusedToken, ByA401OrA402IsRenewedAndTheRowSentAgain) {
    // Each status runs in a fresh fixture, so login counts and injected faults do not carry over.
    for (const int status : {401, 402}) {
        SCOPED_TRACE(status);
        SyncFixture g(catalogue::CatalogoReferencias());
        g.ExecuteKeepingTimes(
            "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (1, 'PIX', '01.12.2026 "
            "10:00:00')");
        g.RunCycle();
        g.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'PIX 2' WHERE CODMOEDA = 1");
        g.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'CHEQUE')");
        const int logins = g.service.LoginCount();
        // One refusal each for the update pass, CODMOEDA 1 changed, and the insert pass, new
        // CODMOEDA 2.
        g.service.InjectStatus({.Method = "PUT", .Resource = "moedas", .Status = status});
        g.service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = status});
        g.ClearRequests();
        g.RunCycle();

        EXPECT_EQ(g.dmIntegracao->QtdeErros, 0);
        EXPECT_EQ(g.dmIntegracao->QtdeUpdates, 1);
        EXPECT_EQ(g.dmIntegracao->QtdeInserts, 1);
        // Each pass renews once, yet only the insert pass writes the renewal line.
        EXPECT_EQ(g.service.LoginCount() - logins, 2);  // one renewal per pass
        const auto m = g.log.Messages();
        EXPECT_EQ(std::count(m.begin(), m.end(), "TOKEN, REFAZENDO"), 1);  // the insert pass logs it
        std::vector<std::string> answered;
        for (const auto& r : g.DataRequests()) answered.push_back(r.Method + " " + std::to_string(r.Status));
        // Each refused request is followed at once by its resend, and the update pass runs before
        // the insert pass.
        EXPECT_EQ(answered, (std::vector<std::string>{"PUT " + std::to_string(status), "PUT 200",
                                                      "POST " + std::to_string(status), "POST 201"}));
        EXPECT_EQ(g.service.Records("moedas").at(g.Mapping("MOEDA").at(1).front())["descricao"], "PIX 2");
        EXPECT_EQ(g.Mapping("MOEDA").at(2).size(), 1u);
    }
}

TEST_F(ReferenceCycle, AServiceRefusingEveryRequestCostsAtMostTwoLoginsPerPass) {
    ArrangeRows();
    f.RunCycle();  // everything mapped, so the next cycle's changes go through update passes
    // Updates both mapped MOEDA rows; the three NULL-time rows below are new and go through the
    // creation pass.
    f.db.Execute("UPDATE MOEDA SET MOE_PER_DESC = 9");
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (3, 'A', NULL)");
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (4, 'B', NULL)");
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (5, 'C', NULL)");
    const int logins = f.service.LoginCount();
    f.service.RejectAllData(true);
    f.RunCycle();
    // Every request refused: two updates and three creations fail.
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 5);        // two updates, three creations
    EXPECT_EQ(f.service.LoginCount() - logins, 4);  // two for each of MOEDA's passes
    // Four logins but only two renewal lines.
    EXPECT_EQ(Count(f.log.Messages(), "TOKEN, REFAZENDO"), 2);
    // A cycle counts as complete even with errors; only a stop or an abort leaves it incomplete.
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
}

TEST_F(ReferenceCycle, AFailedReloginEndsTheCycleAndTheNextOneStartsNormally) {
    ArrangeRows();
    f.RunCycle();
    f.db.Execute("UPDATE BANCO SET BAN_DESCRICAO = 'CAIXA ECON\xD4MICA'");
    f.service.RejectAllData(true);
    f.service.FailLogins(true);
    // With every data request refused and the login failing too, the cycle ends with SilentAbort
    // instead of returning.
    EXPECT_THROW(f.RunCycle(), common::SilentAbort);
    ASSERT_EQ(f.notices.Events.size(), 1u);
    // The service's own reason goes beside the status.
    EXPECT_EQ(f.notices.Events[0].rfind("error:HTTP Error: 401\r", 0), 0u) << f.notices.Events[0];
    EXPECT_NE(f.notices.Events[0].find("e-mail ou senha inv\xE1lidos"), std::string::npos);
    const auto m = f.log.Messages();
    // The aborted cycle writes no closing line.
    EXPECT_EQ(Count(m, "Update para evitar bugs!"), 0);
    EXPECT_FALSE(f.dmIntegracao->UltimoCicloCompleto());

    f.service.ResetFaults();
    f.ClearRequests();
    f.RunCycle();
    // BANCO's change was held back by the abort, so the next cycle sends it as an update.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"PUT /bancos/" + std::to_string(RemoteId("BANCO", 1))}));
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
}

TEST_F(ReferenceCycle, NothingIsLostWhileTheServiceIsUnreachable) {
    ArrangeRows();
    // The token is fetched while the URL still points at the service; after the switch no login
    // could succeed.
    f.Start();
    std::string token;
    f.dmAcesso->RequestSessionToken(f.service.BaseUrl(), SyncFixture::Login, SyncFixture::Senha, token);
    // Points the modules at a new URL: the parameter is changed in the database, reread, and the
    // saved token installed again.
    auto apontarPara = [&](const std::string& url) {
        f.db.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + url + "'");
        f.dmAcesso->ReabrirParametroGeral();
        f.dmAcesso->TrocarToken(token);
    };

    // Nothing answers there, so every request fails.
    apontarPara("http://127.0.0.1:1");
    f.RunCycle();
    // One error per row, all seven creations, and no mapping or time is kept anywhere.
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 7);
    for (const char* tabela : Tabelas) {
        EXPECT_TRUE(f.Mapping(tabela).empty()) << tabela;
        EXPECT_TRUE(f.IntegrationTimes(tabela).empty()) << tabela;
    }
    EXPECT_EQ(ParvDataIntegracao(), "");

    apontarPara(f.service.BaseUrl());
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 7);
    for (const char* tabela : Tabelas) EXPECT_EQ(f.Mapping(tabela).count(1), 1u) << tabela;
}

TEST_F(ReferenceCycle, AValueThatCannotBeSerialisedFailsOnlyItsRow) {
    ArrangeRows();
    // A 1e300 discount cannot be written as this row's JSON, so only this third MOEDA row fails.
    f.ExecuteKeepingTimes(
        "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_PER_DESC, QRV_MODIFICACAO) "
        "VALUES (3, 'ESTRANHA', 1e300, '01.12.2026 10:00:00')");
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
    // The other seven rows are still created, BANCO's included.
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 7);
    EXPECT_EQ(f.Mapping("MOEDA").count(3), 0u);
    const auto m = f.log.Messages();
    const auto at = std::find(m.begin(), m.end(), "Sicronizar: 2/6 -- inserir a tabela: MOEDA registro 3/3");
    ASSERT_NE(at, m.end());
    EXPECT_EQ((at + 1)->rfind("Erro: ", 0), 0u);
    EXPECT_EQ(f.Mapping("BANCO").size(), 1u);
}

TEST_F(ReferenceCycle, MissingWindowIndexesAreNamedOnceAndNothingElseChanges) {
    ArrangeRows();
    // Drops the window index on MOEDA and the mapping index on INTEGRACAO.
    f.db.Execute("DROP INDEX QRVMOD_MOEDA");
    f.db.Execute("DROP INDEX IDX_INTEGRACAO_TABELA_CODIGO");
    const std::string aviso =
        "Aviso: faltam \xEDndices no banco; sem eles cada ciclo l\xEA tabelas inteiras: "
        "MOEDA (QRV_MODIFICACAO), INTEGRACAO (TABELA, CODIGO)";

    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 7);
    const auto primeiro = f.log.Messages();
    EXPECT_EQ(Count(primeiro, aviso), 1);
    ASSERT_GE(primeiro.size(), 3u);
    EXPECT_EQ(primeiro[1], "Inicio da integra\xE7\xE3o");
    // The warning comes right after the start line and names both missing indexes.
    EXPECT_EQ(primeiro[2], aviso);

    // Once per module: the next cycle says nothing of it and still finds the change.
    f.db.Execute("UPDATE MOEDA SET MOE_PER_DESC = 3 WHERE CODMOEDA = 2");
    // No warning in the next cycle, and the change is still found.
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 1);
    EXPECT_EQ(Count(f.log.Messages(), aviso), 0);
}

TEST_F(ReferenceCycle, StaleMappingStatisticsAreNamedOnceWhileTheyLast) {
    ArrangeRows();
    // Ten thousand mappings of a table nobody synchronises: INTEGRACAO's index, made on the empty
    // table, still has no statistics.
    f.db.Execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 10000) DO BEGIN "
        "INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('ANTIGA', :I, :I); I = I + 1; END END");
    const std::string aviso =
        "Aviso: \xEDndices de INTEGRACAO com estat\xEDsticas desatualizadas; cada ciclo l\xEA todos os "
        "mapeamentos at\xE9 que sejam recalculadas (SET STATISTICS INDEX): IDX_INTEGRACAO_TABELA_CODIGO";

    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 7);
    EXPECT_EQ(Count(f.log.Messages(), aviso), 1);
    // The warning is given once per module, so the next cycle is silent.
    f.RunCycle();
    EXPECT_EQ(Count(f.log.Messages(), aviso), 0);

    // Computed again, they are current: a new module says nothing.
    f.db.Execute("SET STATISTICS INDEX IDX_INTEGRACAO_TABELA_CODIGO");
    // A new module after SET STATISTICS checks afresh and finds the statistics current.
    f.Start();
    f.RunCycle();
    EXPECT_EQ(Count(f.log.Messages(), aviso), 0);
}

}  // namespace
}  // namespace quorvel::integration
