// Cycles against a database an ERP terminal is writing to at the same time: a second
// attachment of the test's own opens transactions and commits them around the cycles.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "catalogue/catalogo.h"
#include "data/database_error.h"
#include "integration/cycle_lock.h"
#include "integration/cycle_preview.h"
#include "integration/next_cycle.h"
#include "tests/support/erp_user.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using test_support::ErpUser;
using test_support::SyncFixture;

class LiveDatabase : public ::testing::Test {
protected:
    LiveDatabase() : f(catalogue::CatalogoReferencias()) {}

    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : f.DataRequests()) paths.push_back(r.Method + " " + r.Path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    int RemoteId(const std::string& tabela, int codigo) {
        const auto mapa = f.Mapping(tabela);
        const auto it = mapa.find(codigo);
        return it == mapa.end() || it->second.empty() ? 0 : it->second.front();
    }

    // The log messages that begin with `inicio`.
    std::vector<std::string> Lines(const std::string& inicio) const {
        std::vector<std::string> found;
        for (const std::string& m : f.log.Messages()) {
            if (m.rfind(inicio, 0) == 0) found.push_back(m);
        }
        return found;
    }

    // The cycle time as the summary's "Inicio: " line shows it.
    std::string CycleTime() const {
        const auto inicio = Lines("Inicio: ");
        return inicio.empty() ? std::string() : inicio.front().substr(8);
    }

    // Transactions of the other attachments than the fixture's own and `besides`: the program's.
    std::string ProgramTransactions(long long besides = 0) {
        return f.db.Query(
            "select count(*) from MON$TRANSACTIONS T join MON$ATTACHMENTS A on A.MON$ATTACHMENT_ID = "
            "T.MON$ATTACHMENT_ID where A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and A.MON$SYSTEM_FLAG = 0 "
            "and A.MON$ATTACHMENT_ID <> " +
            std::to_string(besides))[0][0];
    }

    // The counts of the lines that say how many of the table's rows were passed over as delivered.
    std::vector<std::string> PassedOver(const std::string& tabela) const {
        const std::string antes = "atualizar a tabela: " + tabela + ": ";
        const std::string depois =
            " registro(s) j\xE1 enviado(s) sem altera\xE7\xE3o desde ent\xE3o, n\xE3o reenviado(s)";
        std::vector<std::string> found;
        for (const std::string& m : f.log.Messages()) {
            const auto at = m.find(antes);
            if (at == std::string::npos || m.size() < depois.size() ||
                m.compare(m.size() - depois.size(), depois.size(), depois) != 0)
                continue;
            found.push_back(m.substr(at + antes.size(), m.size() - depois.size() - at - antes.size()));
        }
        return found;
    }

    std::string ParvDataIntegracao() {
        return f.db.Query("SELECT PARV_DATA_INTEGRACAO FROM PAR_VENDA")[0][0];
    }

    SyncFixture f;
};

TEST_F(LiveDatabase, RowsWrittenByATransactionOpenDuringTheCycleReachTheNextCycle) {
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    // The closing statements move the sales tables' windows even when the cycle has no sales step.
    f.db.Execute(
        "INSERT INTO INTEGRACAO_TABELA (CODINTEGRACAOTABELA, TABELA, DATA_INTEGRACAO) "
        "VALUES (GEN_ID(GEN_INTEGRACAO_TABELA, 1), 'PEDVENDA', '01.01.2026')");
    f.RunCycle();
    const int dinheiro = RemoteId("MOEDA", 1);
    ASSERT_NE(dinheiro, 0);

    f.db.Execute("INSERT INTO BANCO (CODBANCO, BAN_DESCRICAO) VALUES (1, 'CAIXA')");
    SyncFixture::NextSecond();  // the terminal's transaction starts after that commit
    ErpUser terminal(f.db);
    terminal.Begin();
    terminal.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'DINHEIRO VIVO' WHERE CODMOEDA = 1");
    terminal.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /bancos"})) << "committed before the cycle: sent now";
    ASSERT_EQ(f.IntegrationTimes("MOEDA").size(), 1u);
    const std::string limite = f.IntegrationTimes("MOEDA")[0];
    EXPECT_NE(limite, CycleTime()) << "the log keeps the cycle time";
    EXPECT_EQ(Lines("Janela limitada"),
              (std::vector<std::string>{"Janela limitada a " + limite + ": transa\xE7\xE3o aberta desde " +
                                        limite}));
    EXPECT_EQ(f.IntegrationTimes("BANCO"), (std::vector<std::string>{limite}));
    EXPECT_EQ(f.IntegrationTimes("PEDVENDA"), (std::vector<std::string>{limite}));
    EXPECT_EQ(ParvDataIntegracao(), limite);

    terminal.Commit();
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas", "PUT /moedas/" + std::to_string(dinheiro)}));
    EXPECT_TRUE(Lines("Janela limitada").empty());
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty());
}

// A read-write transaction may yet write rows stamped before the cycle time (a statement waiting
// on a lock, a procedure that reads first), so it holds the recorded bound back before it writes;
// a read-only one never writes.
TEST_F(LiveDatabase, AReadWriteTransactionHoldsTheRecordedBoundBackBeforeItWritesAReadOnlyOneNever) {
    f.RunCycle();
    ErpUser relatorio(f.db);
    relatorio.BeginReadOnly();
    relatorio.Execute("SELECT * FROM BANCO");
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (3, 'CHEQUE')");
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));
    EXPECT_TRUE(Lines("Janela limitada").empty());
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));
    EXPECT_EQ(ParvDataIntegracao(), CycleTime());

    SyncFixture::NextSecond();
    ErpUser formulario(f.db);
    formulario.Begin();
    formulario.Execute("SELECT * FROM MOEDA");
    SyncFixture::NextSecond();
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (4, 'VALE')");
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"})) << "sent at once all the same";
    ASSERT_EQ(Lines("Janela limitada").size(), 1u);
    const std::string limite = f.IntegrationTimes("MOEDA").at(0);
    EXPECT_LT(limite, CycleTime());
    EXPECT_EQ(ParvDataIntegracao(), limite);
}

TEST_F(LiveDatabase, ATransactionOpenLongerThanTheCutOffIsPassedOverAndLoggedOnce) {
    f.Start();
    f.dmIntegracao->LimiteTransacaoLonga = std::chrono::minutes(0);
    ErpUser formulario(f.db);
    formulario.Begin();
    formulario.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (4, 'VALE')");

    f.RunCycle();
    EXPECT_TRUE(Lines("Janela limitada").empty());
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));
    const auto avisos = Lines("Transa\xE7\xE3o aberta desde ");
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find(" h\xE1 mais de 0 minutos: n\xE3o limita a janela"), std::string::npos)
        << avisos[0];

    f.RunCycle();
    EXPECT_TRUE(Lines("Transa\xE7\xE3o aberta desde ").empty()) << "logged the first time only";
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));
}

TEST_F(LiveDatabase, AfterACycleTheProgramHoldsNoTransactionOnTheDatabase) {
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");
    f.RunCycle();
    ASSERT_EQ(f.dmIntegracao->QtdeErros, 0);
    ASSERT_EQ(f.db.Query("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                         "and MON$SYSTEM_FLAG = 0")[0][0],
              "1")
        << "the program stays attached between cycles";
    EXPECT_EQ(ProgramTransactions(), "0");

    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'PIX QR' WHERE CODMOEDA = 2");
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 1);
    EXPECT_EQ(ProgramTransactions(), "0");
}

TEST_F(LiveDatabase, ARecordLockedByATerminalFailsItsStatementAfterTheLockTimeout) {
    f.Start();
    f.dmAcesso->sqlCon.SetLockTimeout(1);
    ErpUser caixa(f.db);
    caixa.Begin();
    caixa.Execute("UPDATE PAR_VENDA SET PARV_ECF_PORTA = 'COM3'");
    try {
        f.RunCycle();
        ADD_FAILURE() << "the cycle ended normally although PAR_VENDA is locked";
    } catch (const data::DatabaseError& error) {
        EXPECT_NE(error.Message().find("update conflicts with concurrent update"), std::string::npos)
            << error.Message();
    }
    EXPECT_EQ(ParvDataIntegracao(), "");
    caixa.Commit();
    EXPECT_EQ(f.db.Query("SELECT PARV_ECF_PORTA FROM PAR_VENDA")[0][0], "COM3")
        << "the terminal lost its change";

    f.RunCycle();
    EXPECT_EQ(ParvDataIntegracao(), CycleTime());
}

TEST_F(LiveDatabase, AfterItsAttachmentIsKilledTheNextCycleRunsNormally) {
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    f.RunCycle();
    ASSERT_EQ(f.Mapping("MOEDA").size(), 1u);

    // As a database administrator (or a server restart) does to the program's attachment.
    f.db.Execute(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
    EXPECT_THROW(f.dmAcesso->DataHoraServidor(), data::DatabaseError) << "the attachment is gone";

    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));
    EXPECT_EQ(f.Mapping("MOEDA").size(), 2u);
}

// Another instance's cycle holds the reserved row locked from its own attachment, as the ERP
// user's connection does here.
TEST_F(LiveDatabase, WhileAnotherInstancesCycleRunsACycleIsSkippedWithOneLine) {
    f.RunCycle();
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    ErpUser outraInstancia(f.db);
    outraInstancia.Begin();
    outraInstancia.Execute(std::string("SELECT * FROM INTEGRACAO_TABELA WHERE TABELA = '") +
                           CycleLock::ReservedTable + "' WITH LOCK");

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(f.log.Messages(),
              (std::vector<std::string>{"Outra inst\xE2ncia est\xE1 sincronizando este banco de "
                                        "dados; ciclo ignorado"}));
    EXPECT_TRUE(f.dmIntegracao->OutraInstanciaSincronizando());
    EXPECT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    EXPECT_TRUE(Paths().empty());
    EXPECT_TRUE(f.Mapping("MOEDA").empty());
    EXPECT_EQ(ProgramTransactions(outraInstancia.AttachmentId()), "0")
        << "the failed attempt holds nothing either";

    outraInstancia.Rollback();
    f.RunCycle();
    EXPECT_FALSE(f.dmIntegracao->OutraInstanciaSincronizando());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));
    EXPECT_EQ(ProgramTransactions(), "0");
}

// A user that is neither SYSDBA, nor the database's owner, nor in RDB$ADMIN sees only its own
// attachment in the monitoring tables: the window cannot wait for other connections' commits.
TEST_F(LiveDatabase, AUserWhoCannotSeeOtherConnectionsIsToldOncePerRunThatLateCommitsAreNotGuarded) {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    if (server == nullptr || *server == '\0') GTEST_SKIP() << "users are made through a Firebird server";
    const std::string usuario = "QRV_CAIXA_" + std::to_string(getpid());
    f.db.Execute("CREATE USER " + usuario + " PASSWORD 'caixa1'");
    // The program's attachment ends before its user goes.
    struct SemUsuario {
        SyncFixture& f;
        const std::string& usuario;
        ~SemUsuario() {
            f.dmIntegracao.reset();
            f.dmAcesso.reset();
            try {
                f.db.Execute("DROP USER " + usuario);
            } catch (const common::Exception& error) {
                ADD_FAILURE() << "the user " << usuario << " stays on the server: " << error.Message();
            }
        }
    } semUsuario{f, usuario};
    for (const auto& tabela :
         f.db.Query("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0"))
        f.db.Execute("GRANT ALL ON " + tabela[0] + " TO " + usuario);
    for (const auto& gerador :
         f.db.Query("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0"))
        f.db.Execute("GRANT USAGE ON GENERATOR " + gerador[0] + " TO " + usuario);
    std::string ini;
    for (const std::string& linha : f.db.DatabaseIniLines()) {
        if (linha.rfind("User_Name=", 0) == 0)
            ini += "User_Name=" + usuario + "\r\n";
        else if (linha.rfind("Password=", 0) == 0)
            ini += "Password=caixa1\r\n";
        else
            ini += linha + "\r\n";
    }
    f.programFolder.WriteFile("database.ini", ini);

    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    SyncFixture::NextSecond();
    ErpUser terminal(f.db);
    terminal.Begin();
    terminal.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");

    f.RunCycle();
    EXPECT_EQ(Lines("Grava"), (std::vector<std::string>{"Grava\xE7\xF5"
                                                        "es ainda n\xE3o confirmadas por outras conex\xF5"
                                                        "es n\xE3o limitam a janela: o usu\xE1rio " +
                                                        usuario +
                                                        " n\xE3o v\xEA as outras conex\xF5"
                                                        "es no monitoramento"}));
    EXPECT_TRUE(Lines("Janela limitada").empty()) << "the terminal's transaction is out of its sight";
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));

    f.RunCycle();
    EXPECT_TRUE(Lines("Grava").empty()) << "once per run";
    terminal.Rollback();
}

// Other terminals keep committing while one keeps its transaction open: what they commit goes out
// in the cycle that sees it, what the open transaction writes goes out after its commit, and a row
// read again by the window held back is not sent a second time unchanged, also by another run.
TEST_F(LiveDatabase, ChangesCommittedBesideAnOpenTransactionGoOutAtOnceAndOnlyOnce) {
    f.Start();
    const std::string arquivo = f.programFolder.File("linhas-entregues.txt");
    f.dmIntegracao->ArquivoLinhasEntregues = arquivo;
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    f.RunCycle();
    const int dinheiro = RemoteId("MOEDA", 1);
    ASSERT_NE(dinheiro, 0);

    SyncFixture::NextSecond();
    ErpUser terminal(f.db);
    terminal.Begin();
    terminal.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");
    SyncFixture::NextSecond();  // the other commits are stamped after the terminal's start
    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'DINHEIRO VIVO' WHERE CODMOEDA = 1");
    f.db.Execute("INSERT INTO BANCO (CODBANCO, BAN_DESCRICAO) VALUES (1, 'CAIXA')");

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /bancos", "PUT /moedas/" + std::to_string(dinheiro)}));
    const std::string limite = f.IntegrationTimes("MOEDA").at(0);
    EXPECT_EQ(Lines("Janela limitada"),
              (std::vector<std::string>{"Janela limitada a " + limite + ": transa\xE7\xE3o aberta desde " +
                                        limite}));
    EXPECT_EQ(f.IntegrationTimes("BANCO"), (std::vector<std::string>{limite}));
    EXPECT_EQ(ParvDataIntegracao(), limite);
    EXPECT_TRUE(std::filesystem::exists(arquivo));

    // Another run of the program: it knows only what the file says.
    f.dmIntegracao = std::make_unique<TdmIntegracao>(*f.dmAcesso, f.entidades);
    f.dmIntegracao->ArquivoLinhasEntregues = arquivo;
    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty()) << "read again, not sent again";
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{limite})) << "still held back";
    EXPECT_EQ(PassedOver("MOEDA"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(PassedOver("BANCO"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 0);

    terminal.Commit();
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));
    EXPECT_TRUE(Lines("Janela limitada").empty());
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty());
    EXPECT_TRUE(PassedOver("MOEDA").empty()) << "forgotten once the recorded bound passed them";
}

// Without the memory of what went out, the rows read again are sent again: the same bodies, so
// nothing is lost and the cycle ends as usual.
TEST_F(LiveDatabase, WithoutTheFileOfDeliveredRowsTheRowsReadAgainAreSentAgain) {
    const struct {
        const char* caso;
        const char* conteudo;  // nullptr: no file
        bool avisado;
    } casos[] = {
        {"missing", nullptr, false},
        {"garbage", "\x01\x02 not a list\n", true},
        {"cut short", "quorvel linhas entregues 1\nMOEDA\t7", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        SyncFixture g(catalogue::CatalogoReferencias());
        g.Start();
        const std::string arquivo = g.programFolder.File("linhas-entregues.txt");
        g.dmIntegracao->ArquivoLinhasEntregues = arquivo;
        g.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
        g.RunCycle();
        SyncFixture::NextSecond();
        ErpUser terminal(g.db);
        terminal.Begin();
        SyncFixture::NextSecond();
        g.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'DINHEIRO VIVO' WHERE CODMOEDA = 1");
        g.RunCycle();
        ASSERT_EQ(g.dmIntegracao->QtdeUpdates, 1);

        std::filesystem::remove(arquivo);
        if (caso.conteudo != nullptr) g.programFolder.WriteFile("linhas-entregues.txt", caso.conteudo);
        g.ClearRequests();
        g.log.Lines.clear();
        g.RunCycle();
        std::vector<std::string> paths;
        for (const auto& r : g.DataRequests()) paths.push_back(r.Method + " " + r.Path);
        EXPECT_EQ(paths, (std::vector<std::string>{"PUT /moedas/" +
                                                   std::to_string(g.Mapping("MOEDA").at(1).at(0))}));
        EXPECT_EQ(g.dmIntegracao->QtdeErros, 0);
        EXPECT_TRUE(g.dmIntegracao->UltimoCicloCompleto());
        bool avisou = false;
        for (const std::string& linha : g.log.Messages())
            avisou = avisou || linha.rfind("Registros j\xE1 enviados n\xE3o lidos (" + arquivo, 0) == 0;
        EXPECT_EQ(avisou, caso.avisado);

        g.ClearRequests();
        g.RunCycle();
        EXPECT_TRUE(g.DataRequests().empty()) << "remembered again from then on";
        terminal.Rollback();
    }
}

// An UPDATE stamps its rows when its statement starts. One that waits on a row a form holds
// locked, from before the cycle time until after the cycle read the table, commits a row stamped
// inside a window already read; neither transaction had written when the cycle looked.
TEST_F(LiveDatabase, AnUpdateThatWaitsOnALockAcrossTheCycleTimeIsDeliveredByTheNextCycle) {
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    f.RunCycle();
    const int dinheiro = RemoteId("MOEDA", 1);
    ASSERT_NE(dinheiro, 0);

    SyncFixture::NextSecond();
    ErpUser formulario(f.db);
    formulario.Begin();
    formulario.Execute("SELECT * FROM MOEDA WHERE CODMOEDA = 1 WITH LOCK");
    ErpUser caixa(f.db);
    caixa.Begin();
    const long long anexoCaixa = caixa.AttachmentId();
    std::thread espera([&caixa] {
        caixa.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'ESPECIE' WHERE CODMOEDA = 1");
        caixa.Commit();
    });
    // The update is stamped once it runs; the cycle time then lies in a later second.
    for (int i = 0; i < 500 && f.db.Query("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                          "MON$ATTACHMENT_ID = " +
                                          std::to_string(anexoCaixa))[0][0] == "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SyncFixture::NextSecond();

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty()) << "the update has not happened yet";
    formulario.Rollback();
    espera.join();
    ASSERT_EQ(f.db.Query("SELECT MOE_DESCRICAO FROM MOEDA WHERE CODMOEDA = 1")[0][0], "ESPECIE");

    f.ClearRequests();
    f.RunCycle();
    ASSERT_EQ(Paths(), (std::vector<std::string>{"PUT /moedas/" + std::to_string(dinheiro)}));
    EXPECT_NE(f.DataRequests()[0].Body.find("ESPECIE"), std::string::npos);
}

// Commit retaining keeps the transaction, and with it its start: rows it writes after each save
// are stamped after that start, so the recorded bound stays there until the transaction ends.
TEST_F(LiveDatabase, ATransactionThatCommitsRetainingKeepsHoldingTheRecordedBoundAtItsStart) {
    f.RunCycle();
    SyncFixture::NextSecond();
    ErpUser formulario(f.db);
    formulario.Begin();
    formulario.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    formulario.CommitRetaining();
    SyncFixture::NextSecond();

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"})) << "saved: visible to the cycle";
    ASSERT_EQ(Lines("Janela limitada").size(), 1u) << "the transaction goes on";
    const std::string inicio = f.IntegrationTimes("MOEDA").at(0);
    EXPECT_LT(inicio, CycleTime());

    formulario.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (2, 'PIX')");
    formulario.CommitRetaining();
    SyncFixture::NextSecond();
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /moedas"}));
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{inicio}))
        << "the same start after a save";
    formulario.Commit();

    f.ClearRequests();
    f.RunCycle();
    EXPECT_TRUE(Paths().empty()) << "both rows delivered once";
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), (std::vector<std::string>{CycleTime()}));
}

// What the next cycle would send is read from the windows the cycle reads, up to the cycle time;
// only what it would record is held back.
TEST_F(LiveDatabase, TheDryRunListsWhatWasCommittedBesideAnOpenTransaction) {
    f.RunCycle();
    SyncFixture::NextSecond();
    ErpUser terminal(f.db);
    terminal.Begin();
    SyncFixture::NextSecond();
    f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (1, 'DINHEIRO')");
    SyncFixture::NextSecond();  // a cycle starting in the same second would leave it to the next

    ProximoCiclo ciclo(*f.dmAcesso, *f.dmIntegracao);
    const PrevisaoCiclo previsao = PreverCiclo(ciclo);
    EXPECT_EQ(previsao.FimJanela, previsao.DataCiclo);
    ASSERT_EQ(previsao.Avisos.size(), 1u);
    EXPECT_NE(previsao.Avisos[0].find("Janela limitada a "), std::string::npos) << previsao.Avisos[0];
    const auto moeda = std::find_if(previsao.Tabelas.begin(), previsao.Tabelas.end(),
                                    [](const PrevisaoTabela& t) { return t.Tabela == "MOEDA"; });
    ASSERT_NE(moeda, previsao.Tabelas.end());
    EXPECT_EQ(moeda->Criar.Primeiras, (std::vector<std::string>{"1"}));
    terminal.Rollback();
}

}  // namespace
}  // namespace quorvel::integration
