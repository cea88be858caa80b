// Cycles that keep several requests in flight: what the service holds, the mapping rows, the
// counters and the log are those of one request at a time; only the arrival order may differ.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "common/exception.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using standin::InjectedFault;
using standin::RecordedRequest;
using test_support::StopAfterRequests;
using test_support::SyncFixture;

// Rows of four reference tables, none of whose bodies carries another record's identifier.
void ArrangeRows(SyncFixture& f, int moedas, int garcons, int centros, int bancos) {
    const auto bloco = [&f](int quantos, const std::string& insert) {
        f.ExecuteKeepingTimes("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
                              std::to_string(quantos) + ") DO BEGIN " + insert + "; I = I + 1; END END");
    };
    bloco(moedas,
          "INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_PER_DESC, QRV_MODIFICACAO) VALUES (:I, 'MOEDA ' "
          "|| :I, "
          ":I / 8.0, '01.12.2026 10:00:00')");
    bloco(garcons,
          "INSERT INTO RES_GARCON (CODGARCON, GAR_NOME, QRV_MODIFICACAO) VALUES (:I, 'GAR\xC7OM ' || :I, "
          "'01.12.2026 10:00:00')");
    bloco(centros,
          "INSERT INTO CENTCUSTO (CODCENTCUSTO, CEN_DESCRICAO, QRV_MODIFICACAO) VALUES (:I, 'CENTRO ' || :I, "
          "'01.12.2026 10:00:00')");
    bloco(bancos,
          "INSERT INTO BANCO (CODBANCO, BAN_DESCRICAO, QRV_MODIFICACAO) VALUES (:I, 'BANCO ' || :I, "
          "'01.12.2026 10:00:00')");
}

struct Tabela {
    const char* Nome;
    const char* Recurso;
    const char* Chave;
};
const Tabela Tabelas[] = {{"MOEDA", "moedas", "codmoeda"},
                          {"RES_GARCON", "resgarcons", "codgarcon"},
                          {"CENTCUSTO", "centcustos", "codcentcusto"},
                          {"BANCO", "bancos", "codbanco"}};

// What a cycle left behind, with the service's identifiers replaced by the local keys they map:
// the service numbers records in the order their creations arrive.
struct Resultado {
    std::vector<std::string> log;  // lines with their times blanked
    std::vector<std::string> contadores;
    std::map<std::string, std::map<int, std::vector<nlohmann::json>>> registros;  // per table, per key
    std::vector<std::string> pedidos;  // in the order the service answered them
    std::vector<std::string> passos;   // method and resource of the requests, repeats collapsed
    int maisSimultaneas = 0;           // the most requests the service served at once

    static Resultado De(SyncFixture& f) {
        Resultado r;
        static const std::regex hora("[0-9]{2}/[0-9]{2}/[0-9]{4}( [0-9]{2}:[0-9]{2}:[0-9]{2})?");
        for (const std::string& linha : f.log.Lines)
            r.log.push_back(std::regex_replace(linha, hora, "<hora>"));
        const TdmIntegracao& dm = *f.dmIntegracao;
        r.contadores.push_back(std::to_string(dm.QtdeInserts) + " " + std::to_string(dm.QtdeUpdates) + " " +
                               std::to_string(dm.QtdeErros));
        for (const auto& t : dm.QtdePorTabela)
            r.contadores.push_back(t.Tabela + " " + std::to_string(t.Enviados) + " " +
                                   std::to_string(t.Erros));

        std::map<std::string, std::map<int, int>> local;  // per resource: identifier -> local key
        for (const Tabela& t : Tabelas) {
            const auto guardados = f.service.Records(t.Recurso);
            std::size_t mapeados = 0;
            for (const auto& [codigo, ids] : f.Mapping(t.Nome)) {
                for (const int id : ids) {
                    local[t.Recurso][id] = codigo;
                    nlohmann::json registro =
                        guardados.count(id) ? guardados.at(id) : nlohmann::json("ausente");
                    if (registro.is_object()) registro.erase(t.Chave);
                    r.registros[t.Nome][codigo].push_back(registro);
                    mapeados += guardados.count(id);
                }
            }
            EXPECT_EQ(guardados.size(), mapeados) << t.Recurso << ": a record the mapping does not know";
        }

        for (const RecordedRequest& pedido : f.DataRequests()) {
            r.maisSimultaneas = std::max(r.maisSimultaneas, pedido.InFlight);
            const std::string recurso = pedido.Path.substr(1, pedido.Path.find('/', 1) - 1);
            std::string caminho = "/" + recurso;
            if (pedido.Path.size() > caminho.size()) {
                const int id = std::stoi(pedido.Path.substr(caminho.size() + 1));
                const auto codigo = local[recurso].find(id);
                caminho += codigo == local[recurso].end() ? "/id " + std::to_string(id)
                                                          : "/local " + std::to_string(codigo->second);
            }
            std::string texto = pedido.Method + " " + caminho + "\n";
            for (const auto& [nome, valor] : pedido.Headers) {
                if (nome == "Host") continue;  // the service's port
                texto +=
                    nome + ": " + (nome == "Authorization" ? valor.substr(0, 7) + "<token>" : valor) + "\n";
            }
            r.pedidos.push_back(texto + pedido.Body);
            const std::string passo = pedido.Method + " " + recurso;
            if (r.passos.empty() || r.passos.back() != passo) r.passos.push_back(passo);
        }
        return r;
    }
};

long Count(const std::vector<std::string>& linhas, const std::string& m) {
    return std::count(linhas.begin(), linhas.end(), m);
}

// A fixture whose passes keep `simultaneas` requests in flight, against a service that holds
// each answer back a little, so that requests out at once overlap there.
class EmVoo : public SyncFixture {
public:
    explicit EmVoo(int simultaneas) : SyncFixture(catalogue::CatalogoReferencias()) {
        Start();
        dmIntegracao->RequisicoesSimultaneas = simultaneas;
        service.DelayAnswers(std::chrono::milliseconds(2));
    }
};

void ExpectSameAsOneAtATime(const Resultado& um, const Resultado& oito) {
    EXPECT_EQ(oito.log, um.log);
    EXPECT_EQ(oito.contadores, um.contadores);
    EXPECT_EQ(oito.registros, um.registros);
    EXPECT_EQ(oito.passos, um.passos);  // each table's passes end before the next starts
    std::vector<std::string> pedidosUm = um.pedidos;
    std::vector<std::string> pedidosOito = oito.pedidos;
    std::sort(pedidosUm.begin(), pedidosUm.end());
    std::sort(pedidosOito.begin(), pedidosOito.end());
    EXPECT_EQ(pedidosOito, pedidosUm);
    EXPECT_EQ(um.maisSimultaneas, 1);
    EXPECT_GT(oito.maisSimultaneas, 1) << "the requests did not overlap";
    EXPECT_LE(oito.maisSimultaneas, 8);
}

TEST(RequestsInFlight, EightGiveTheSameRecordsMappingCountersAndLogAsOne) {
    EmVoo um(1);
    EmVoo oito(8);
    for (EmVoo* f : {&um, &oito}) ArrangeRows(*f, 150, 120, 100, 80);
    for (EmVoo* f : {&um, &oito}) f->RunCycle();
    {
        SCOPED_TRACE("first cycle");
        const Resultado primeiro = Resultado::De(um);
        EXPECT_EQ(primeiro.contadores.front(), "450 0 0");
        ExpectSameAsOneAtATime(primeiro, Resultado::De(oito));
    }

    // Every currency changed, new cost centres, and banks mapped to records the service lacks:
    // updates, creations and failed updates with their log lines.
    for (EmVoo* f : {&um, &oito}) {
        f->db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = MOE_DESCRICAO || ' *'");
        f->db.Execute(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 150) DO BEGIN INSERT INTO CENTCUSTO "
            "(CODCENTCUSTO, CEN_DESCRICAO) VALUES (:I, 'CENTRO ' || :I); I = I + 1; END END");
        f->db.Execute(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1001; BEGIN WHILE (I <= 1010) DO BEGIN INSERT INTO BANCO "
            "(CODBANCO, BAN_DESCRICAO) VALUES (:I, 'BANCO ' || :I); INSERT INTO INTEGRACAO (TABELA, CODIGO, "
            "ID) "
            "VALUES ('BANCO', :I, 900000 + :I); I = I + 1; END END");
        f->ClearRequests();
        f->RunCycle();
    }
    SCOPED_TRACE("second cycle");
    const Resultado segundo = Resultado::De(um);
    EXPECT_EQ(segundo.contadores.front(), "50 150 10");
    EXPECT_EQ(Count(segundo.log, "<hora> - Erro: HTTP Error: 404"), 10);
    ExpectSameAsOneAtATime(segundo, Resultado::De(oito));
}

TEST(RequestsInFlight, ARefusedTokenIsRenewedOnceAndTheRowsOutWithTheOldOneAreSentAgain) {
    EmVoo oito(8);
    ArrangeRows(oito, 100, 0, 0, 0);
    oito.service.ExpireTokensAfter(40);
    oito.RunCycle();
    EXPECT_EQ(oito.dmIntegracao->QtdeInserts, 100);
    EXPECT_EQ(oito.dmIntegracao->QtdeErros, 0);
    // As one at a time: a login per token used up, a log line per renewal.
    EXPECT_EQ(oito.service.LoginCount(), 3);
    EXPECT_EQ(Count(oito.log.Messages(), "TOKEN, REFAZENDO"), 2);
    // Every refused creation went out again with a newer token and was created once.
    const auto pedidos = oito.DataRequests();
    std::map<std::string, std::vector<const RecordedRequest*>> porCorpo;
    for (const RecordedRequest& p : pedidos) porCorpo[p.Body].push_back(&p);
    ASSERT_EQ(porCorpo.size(), 100u);
    int recusados = 0;
    for (const auto& [corpo, envios] : porCorpo) {
        ASSERT_EQ(envios.back()->Status, 201) << corpo;
        for (std::size_t i = 0; i + 1 < envios.size(); ++i) {
            EXPECT_EQ(envios[i]->Status, 401) << corpo;
            EXPECT_NE(envios[i]->Header("Authorization"), envios.back()->Header("Authorization")) << corpo;
            ++recusados;
        }
    }
    EXPECT_GE(recusados, 2);
    EXPECT_LE(recusados, 2 * 8);  // at most the requests in flight with each used-up token
    EXPECT_EQ(oito.service.Records("moedas").size(), 100u);
    for (const auto& [codigo, ids] : oito.Mapping("MOEDA")) EXPECT_EQ(ids.size(), 1u) << codigo;

    // A service that refuses every request still gets two futile renewals and no more.
    oito.service.ResetFaults();
    oito.service.RejectAllData(true);
    oito.db.Execute("UPDATE MOEDA SET MOE_PER_DESC = 1");
    oito.RunCycle();
    EXPECT_EQ(oito.service.LoginCount(), 5);
    EXPECT_EQ(oito.dmIntegracao->QtdeErros, 100);
    EXPECT_EQ(Count(oito.log.Messages(), "Erro: HTTP Error: 401"), 100);
}

// The refused requests of one burst, and the sends of the same rows that followed them.
struct Recusas {
    std::vector<const RecordedRequest*> recusados;
    std::vector<const RecordedRequest*> reenvios;

    Recusas(const std::vector<RecordedRequest>& pedidos, int status) {
        std::map<std::string, int> recusasPorCorpo;
        for (const RecordedRequest& p : pedidos) {
            if (recusasPorCorpo.count(p.Body)) reenvios.push_back(&p);
            if (p.Status == status) {
                recusados.push_back(&p);
                ++recusasPorCorpo[p.Body];
            }
        }
    }
};

TEST(RequestsInFlight, ABurstOfOverloadedAnswersHalvesOnceHoldsAsAskedAndSendsTheRowsAgain) {
    for (const int status : {429, 503}) {
        SCOPED_TRACE(status);
        EmVoo f(8);
        // Slow enough that the requests in flight, not the mapping rows' commits, set the pace.
        f.service.DelayAnswers(std::chrono::milliseconds(20));
        ArrangeRows(f, 300, 0, 0, 0);
        // Three answers to requests out at once: one episode.
        f.service.InjectStatus({.Method = "POST",
                                .Resource = "moedas",
                                .Status = status,
                                .Skip = 40,
                                .Times = 3,
                                .RetryAfter = "1"});
        f.RunCycle();
        EXPECT_EQ(f.dmIntegracao->QtdeInserts, 300);
        EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
        EXPECT_EQ(f.service.Records("moedas").size(), 300u);
        for (const auto& [codigo, ids] : f.Mapping("MOEDA")) EXPECT_EQ(ids.size(), 1u) << codigo;

        const auto pedidos = f.DataRequests();
        const Recusas r(pedidos, status);
        ASSERT_EQ(r.recusados.size(), 3u);
        ASSERT_EQ(r.reenvios.size(), 3u);
        const auto retomada = r.recusados.front()->Arrived + std::chrono::seconds(1);
        int depois = 0;  // the most requests out at once after the hold
        for (const RecordedRequest& p : pedidos) {
            if (p.Arrived >= retomada) depois = std::max(depois, p.InFlight);
        }
        for (const RecordedRequest* p : r.reenvios) {
            EXPECT_EQ(p->Status, 201);
            EXPECT_GE(p->Arrived, retomada) << "sent again before the service's hold was over";
        }
        // Halved once, from 8 to 4: not down to 2 or 1 by each answer of the burst.
        EXPECT_LE(depois, 4);
        EXPECT_GT(depois, 2);
    }
}

TEST(RequestsInFlight, OneAtATimeAnOverloadedAnswerFailsItsRowAtOnceAsEver) {
    EmVoo um(1);
    ArrangeRows(um, 60, 0, 0, 0);
    um.service.InjectStatus(
        {.Method = "POST", .Resource = "moedas", .Status = 429, .Skip = 10, .Times = 2, .RetryAfter = "60"});
    const auto inicio = std::chrono::steady_clock::now();
    um.RunCycle();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
    EXPECT_EQ(um.dmIntegracao->QtdeInserts, 58);
    EXPECT_EQ(um.dmIntegracao->QtdeErros, 2);
    EXPECT_EQ(um.DataRequests().size(), 60u);
    EXPECT_EQ(Count(um.log.Messages(), "Erro: HTTP Error: 429"), 2);
}

// A row that stays refused through its resends fails; a stop does not sit out the hold.
TEST(RequestsInFlight, ARowRefusedOnAndOnFailsAndAStopEndsTheHold) {
    EmVoo oito(8);
    ArrangeRows(oito, 40, 0, 0, 0);
    oito.service.InjectStatus(
        {.Method = "POST", .Resource = "moedas", .Status = 503, .Skip = 0, .Times = 1000, .RetryAfter = "0"});
    oito.RunCycle();
    EXPECT_EQ(oito.dmIntegracao->QtdeInserts, 0);
    EXPECT_EQ(oito.dmIntegracao->QtdeErros, 40);
    EXPECT_EQ(oito.DataRequests().size(), 40u * 4u);  // each row sent and then three times again
    EXPECT_EQ(Count(oito.log.Messages(), "Erro: HTTP Error: 503"), 40);

    oito.service.ResetFaults();
    oito.service.InjectStatus(
        {.Method = "POST", .Resource = "moedas", .Status = 429, .Skip = 10, .Times = 1, .RetryAfter = "60"});
    oito.ClearRequests();
    const StopAfterRequests depoisDaRecusa(oito, 11);
    const auto inicio = std::chrono::steady_clock::now();
    oito.RunCycle(&depoisDaRecusa);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
    EXPECT_FALSE(oito.dmIntegracao->UltimoCicloCompleto());

    oito.RunCycle();
    EXPECT_EQ(oito.service.Records("moedas").size(), 40u);
    for (const auto& [codigo, ids] : oito.Mapping("MOEDA")) EXPECT_EQ(ids.size(), 1u) << codigo;
}

TEST(RequestsInFlight, AStopLetsTheRequestsOutFinishAndMapsEveryCreatedRecord) {
    EmVoo oito(8);
    ArrangeRows(oito, 100, 0, 0, 0);
    const StopAfterRequests depoisDeVinte(oito, 20);
    oito.RunCycle(&depoisDeVinte);
    EXPECT_FALSE(oito.dmIntegracao->UltimoCicloCompleto());
    const std::size_t criados = oito.service.Records("moedas").size();
    EXPECT_GE(criados, 20u);
    EXPECT_LE(criados, 20u + 8u);
    EXPECT_EQ(oito.Mapping("MOEDA").size(), criados);
    EXPECT_EQ(oito.dmIntegracao->QtdeInserts, static_cast<int>(criados));
    EXPECT_EQ(oito.log.Messages().back(),
              "Integra\xE7\xE3o interrompida a pedido em etapa 2/6, inserir a tabela MOEDA, depois de " +
                  std::to_string(criados) +
                  " de 100 registro(s); as tabelas n\xE3o conclu\xED"
                  "das voltam no pr\xF3ximo ciclo");

    oito.RunCycle();
    EXPECT_EQ(oito.dmIntegracao->QtdeInserts, static_cast<int>(100 - criados));
    EXPECT_EQ(oito.service.Records("moedas").size(), 100u);
    for (const auto& [codigo, ids] : oito.Mapping("MOEDA")) EXPECT_EQ(ids.size(), 1u) << codigo;
}

// A renewal the service refuses ends the cycle while the creations after the refused one are
// still out: the ones it answered are mapped all the same, so that the next cycle creates none of
// them again.
TEST(RequestsInFlight, AnErrorEndingTheCycleStillMapsEveryCreatedRecord) {
    EmVoo oito(8);
    ArrangeRows(oito, 100, 0, 0, 0);
    std::string token;
    oito.dmAcesso->RequestSessionToken(oito.dmAcesso->ParGeral("PARG_BALCORA_URL"), SyncFixture::Login,
                                       SyncFixture::Senha, token);
    oito.dmAcesso->TrocarToken(token);
    oito.service.InjectStatus({.Method = "POST", .Resource = "moedas", .Status = 401, .Skip = 20});
    oito.service.FailLogins(true);
    EXPECT_THROW(oito.RunCycle(), common::SilentAbort);
    EXPECT_FALSE(oito.dmIntegracao->UltimoCicloCompleto());
    const auto mapa = oito.Mapping("MOEDA");
    std::set<int> mapeados;
    for (const auto& [codigo, ids] : mapa) mapeados.insert(ids.begin(), ids.end());
    std::set<int> criados;
    for (const auto& [id, registro] : oito.service.Records("moedas")) criados.insert(id);
    EXPECT_GT(criados.size(), 20u) << "creations after the refused one were out";
    EXPECT_EQ(mapa.size(), criados.size());
    EXPECT_EQ(mapeados, criados);

    oito.service.ResetFaults();
    oito.RunCycle();
    EXPECT_EQ(oito.dmIntegracao->QtdeInserts, static_cast<int>(100 - criados.size()));
    EXPECT_EQ(oito.service.Records("moedas").size(), 100u);
    for (const auto& [codigo, ids] : oito.Mapping("MOEDA")) EXPECT_EQ(ids.size(), 1u) << codigo;
}

}  // namespace
}  // namespace quorvel::integration
