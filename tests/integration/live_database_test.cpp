// Cycles against a database an ERP terminal is writing to at the same time: a second
// attachment of the test's own opens transactions and commits them around the cycles.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "catalogue/catalogo.h"
#include "data/database_error.h"
#include "integration/cycle_lock.h"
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

TEST_F(LiveDatabase, TransactionsThatWroteNothingDoNotHoldTheWindowBack) {
    f.RunCycle();
    ErpUser formulario(f.db);
    formulario.Begin();
    formulario.Execute("SELECT * FROM MOEDA");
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

}  // namespace
}  // namespace quorvel::integration
