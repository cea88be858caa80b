// The dry run on a sample restaurant database: what it counts is what the cycle after it sends,
// and it leaves the database as it found it.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "data/dm_acesso.h"
#include "data/sql_query.h"
#include "integration/cycle_preview.h"
#include "integration/dm_integracao.h"
#include "integration/next_cycle.h"
#include "tests/support/recording_notices.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/sync_fixture.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::integration {
namespace {

// Everything a cycle writes: the mapping and bookkeeping tables, the sales parameter and the
// modification times that the re-marking statements move.
std::vector<std::string> WhatACycleWrites(data::TdmAcesso& dm,
                                          const std::vector<EntityDescriptor>& entidades) {
    // The first three selects capture the mapping rows, each table's integration time and the
    // sales parameter. Their order by clauses make two captures comparable with ==.
    std::vector<std::string> selects = {
        "select TABELA, CODIGO, ID from INTEGRACAO order by TABELA, CODIGO, ID",
        "select TABELA, DATA_INTEGRACAO from INTEGRACAO_TABELA order by TABELA",
        "select PARV_DATA_INTEGRACAO from PAR_VENDA",
    };
    // For each entity table, the row count and the max and min of QRV_MODIFICACAO. The re-marking
    // statements move these values, so a dry run that ran them would change this row.
    for (const EntityDescriptor& e : entidades)
        selects.push_back("select count(*), max(QRV_MODIFICACAO), min(QRV_MODIFICACAO) from " + e.Tabela);
    std::vector<std::string> rows;
    data::SqlQuery q(dm.sqlCon, "teste");
    for (const std::string& select : selects) {
        q.SetCommandText(select);
        for (q.Open(); !q.Eof(); q.Next()) {
            std::string row;
            // Each result row becomes its field texts joined with "|", so a change in any column
            // changes the string.
            for (const data::Field& f : q.Fields()) row += f.AsString() + "|";
            rows.push_back(row);
        }
        q.Close();
    }
    return rows;
}

// Gives the codes that have a row in INTEGRACAO for the table. It is compared before and after the
// cycle to prove that each listed creation key was newly mapped.
std::set<int> Mapped(data::TdmAcesso& dm, const std::string& tabela) {
    std::set<int> codigos;
    data::SqlQuery q(dm.sqlCon, "teste");
    q.SetCommandText("select CODIGO from INTEGRACAO where TABELA = '" + tabela + "'");
    for (q.Open(); !q.Eof(); q.Next()) codigos.insert(q.Fields().front().AsInteger());
    return codigos;
}

TEST(CyclePreview, CountsWhatTheFollowingCycleSendsAndWritesNothing) {
    standin::StandinOptions options;
    options.Accounts.push_back({"gerente@restaurante.com.br", "cozinha"});
    standin::BalcoraStandin service(options);
    service.Start();
    const test_support::SampleProgramFolder pasta(ERP_SAMPLE, 50, service.BaseUrl(),
                                                  "gerente@restaurante.com.br", "cozinha");
    test_support::RecordingNotices notices;
    data::TdmAcesso dmAcesso(pasta.Folder(), notices);
    TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    const std::vector<EntityDescriptor>& entidades = dmIntegracao.Entidades();
    std::string token;
    dmAcesso.RequestSessionToken(dmAcesso.ParGeral("PARG_BALCORA_URL"),
                                 dmAcesso.ParGeral("PARG_BALCORA_LOGIN"),
                                 dmAcesso.ParGeral("PARG_BALCORA_SENHA"), token);
    dmAcesso.TrocarToken(token);
    // The token request is dropped from the log here, so the count at the end of each round covers
    // only the data requests.
    service.ClearLog();

    struct Round {
        const char* name;
        std::vector<std::string> changes;
        int updates;  // what the round sends, as arranged; -1: the whole sample
        int creations;
    };
    // The rounds run in order on the same database. The first sends the whole sample as creations,
    // checked only as more than 500 below. The second sends six updates (three products, two
    // people, one currency) and three creations (the order, its item and its closing). The third
    // sends nothing.
    const Round rounds[] = {
        {"first synchronisation", {}, 0, -1},
        {"a few changes, and an invoiced order with its item and closing",
         {"UPDATE PRODUTO SET PRO_DESCRICAO = 'NOVO' WHERE CODPRODUTO IN (1, 2, 3)",
          "UPDATE PESSOA SET PES_NOME = 'NOVO' WHERE CODPESSOA IN (1, 2)",
          "UPDATE MOEDA SET MOE_DESCRICAO = 'NOVO' WHERE CODMOEDA = 1",
          "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_DATA_ENTRADA, PEDV_STATUS) "
          "VALUES (9001, 1, '01.03.2025', 'Faturado')",
          "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_QTDE) VALUES (90010, "
          "9001, 1, 2)",
          "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, CODMOEDA, PEDF_VLR) "
          "VALUES (900100, 9001, 1, 10)"},
         6,
         3},
        {"nothing changed", {}, 0, 0},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        // The changes are committed before NextSecond, so they fall inside this round's windows
        // and not inside the previous cycle's.
        for (const std::string& sql : round.changes) dmAcesso.ExecutarSQL(sql);
        // Window bounds are whole seconds: the changes belong to this round's windows.
        test_support::SyncFixture::NextSecond();

        const std::vector<std::string> before = WhatACycleWrites(dmAcesso, entidades);
        std::map<std::string, std::set<int>> mappedBefore;
        for (const EntityDescriptor& e : entidades) mappedBefore[e.Tabela] = Mapped(dmAcesso, e.Tabela);
        PrevisaoCiclo previsao;
        {
            ProximoCiclo ciclo(dmAcesso, dmIntegracao);
            previsao = PreverCiclo(ciclo);
        }
        EXPECT_EQ(WhatACycleWrites(dmAcesso, entidades), before);
        // The preview must not have reached the service at all.
        EXPECT_TRUE(service.Requests().empty());

        test_support::RecordingLog log;
        dmIntegracao.ExecutarIntegracao(log, log);
        ASSERT_EQ(dmIntegracao.QtdeErros, 0);
        std::map<std::string, int> posts;
        std::map<std::string, int> puts;
        for (const auto& r : service.Requests()) {
            // The resource is the first path segment. "/moedas/12" gives "moedas". For "/bancos",
            // find returns npos, so substr takes the rest and gives "bancos".
            const std::string resource = r.Path.substr(1, r.Path.find('/', 1) - 1);
            // A POST counts as a creation, and any other method counts as an update.
            ++(r.Method == "POST" ? posts : puts)[resource];
        }
        // previsao.Tabelas is expected in the same order as entidades, and it is checked index by
        // index.
        ASSERT_EQ(previsao.Tabelas.size(), entidades.size());
        std::size_t updates = 0;
        std::size_t creations = 0;
        for (std::size_t i = 0; i < entidades.size(); ++i) {
            const EntityDescriptor& e = entidades[i];
            const PrevisaoTabela& t = previsao.Tabelas[i];
            SCOPED_TRACE(e.Tabela);
            EXPECT_EQ(t.Tabela, e.Tabela);
            // posts[e.Resource] inserts zero for a resource that received no requests, so tables
            // the cycle left alone must preview zero.
            EXPECT_EQ(t.Criar.Quantidade, static_cast<std::size_t>(posts[e.Resource]));
            EXPECT_EQ(t.Atualizar.Quantidade, static_cast<std::size_t>(puts[e.Resource]));
            // The keys listed are the records the cycle mapped.
            const std::set<int> mappedAfter = Mapped(dmAcesso, e.Tabela);
            // Primeiras holds keys as text. Each one must have been unmapped before the cycle and
            // mapped after it.
            for (const std::string& key : t.Criar.Primeiras) {
                EXPECT_EQ(mappedBefore[e.Tabela].count(std::stoi(key)), 0u) << key;
                EXPECT_EQ(mappedAfter.count(std::stoi(key)), 1u) << key;
            }
            updates += t.Atualizar.Quantidade;
            creations += t.Criar.Quantidade;
        }
        // Every request the service received must be a creation or an update of some previewed
        // table.
        EXPECT_EQ(updates + creations, service.Requests().size());
        EXPECT_EQ(updates, static_cast<std::size_t>(round.updates));
        if (round.creations >= 0)
            EXPECT_EQ(creations, static_cast<std::size_t>(round.creations));
        else
            EXPECT_GT(creations, 500u);
        // The log is cleared so the next round counts only its own requests.
        service.ClearLog();
    }
}

}  // namespace
}  // namespace quorvel::integration
