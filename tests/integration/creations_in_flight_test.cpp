// The journal of creations in flight: what an abrupt end leaves unmapped is named by the next
// cycle, and a record whose mapping row the database refused is never created again.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "catalogue/catalogo.h"
#include "integration/creation_journal.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using test_support::SyncFixture;

class CreationsInFlight : public ::testing::Test {
protected:
    CreationsInFlight() : f(catalogue::CatalogoReferencias()) {}

    void Start() {
        f.Start();
        f.dmIntegracao->DiarioCriacoes = Journal();
        f.dmIntegracao->AoNomearDuplicidades = [this](const std::vector<CriacaoPendente>& criacoes) {
            named.insert(named.end(), criacoes.begin(), criacoes.end());
        };
    }
    std::string Journal() const { return f.programFolder.File("creations-in-flight.txt"); }
    bool JournalExists() const { return ::access(Journal().c_str(), F_OK) == 0; }

    void AddMoedas(int from, int to) {
        for (int code = from; code <= to; ++code)
            f.db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO) VALUES (" + std::to_string(code) +
                         ", 'M" + std::to_string(code) + "')");
    }
    std::size_t Posts(const std::string& path) const {
        const auto requests = f.DataRequests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
            return r.Method == "POST" && r.Path == path;
        }));
    }
    std::vector<std::string> Lines(const std::string& inicio) const {
        std::vector<std::string> found;
        for (const std::string& m : f.log.Messages())
            if (m.rfind(inicio, 0) == 0) found.push_back(m);
        return found;
    }

    SyncFixture f;
    std::vector<CriacaoPendente> named;  // handed over by the cycles
};

std::string LocalTimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &tm);
    return text;
}

// Every creation is in the journal before its request goes out: a kill at any moment leaves a
// line for each record the service may hold without its mapping.
struct JournalWatch : CycleStop {
    JournalWatch(const SyncFixture& fixture, std::string path) : f(fixture), journal(std::move(path)) {}
    // Called by the pass between rows, before the next request goes out. Inside MOEDA's insert
    // pass the journal holds a line for every creation that went out (the pass drops the file
    // when it is done).
    bool Requested() const override {
        if (::access(journal.c_str(), F_OK) != 0) return false;
        std::size_t posts = 0;
        for (const auto& r : f.DataRequests()) posts += r.Method == "POST" && r.Path == "/moedas";
        std::size_t lines = 0;
        for (const CriacaoPendente& c : CreationJournal(journal).Ler()) lines += c.Tabela == "MOEDA";
        if (posts > 0) ++observed;
        if (lines < posts) ++unjournaled;
        return false;
    }
    const SyncFixture& f;
    std::string journal;
    mutable int observed = 0;
    mutable int unjournaled = 0;
};

TEST_F(CreationsInFlight, EveryCreationIsJournaledBeforeItGoesOutAndTheJournalIsGoneAfterACleanCycle) {
    Start();
    std::size_t created = 0;
    for (const int inFlight : {1, 3}) {
        SCOPED_TRACE(inFlight);
        AddMoedas(static_cast<int>(created) + 1, static_cast<int>(created) + 5);
        created += 5;
        f.dmIntegracao->RequisicoesSimultaneas = inFlight;
        const JournalWatch watch(f, Journal());
        f.ClearRequests();
        f.RunCycle(&watch);
        EXPECT_GT(watch.observed, 0);
        EXPECT_EQ(watch.unjournaled, 0);
        EXPECT_EQ(f.Mapping("MOEDA").size(), created);
        EXPECT_FALSE(JournalExists());
    }
    EXPECT_TRUE(named.empty());
}

// An abrupt end between a creation's answer and its mapping row's commit leaves its line behind
// and no mapping: the next cycle names it (once) and creates it again, as it must.
TEST_F(CreationsInFlight, AJournalLeftByAnAbruptEndNamesTheCreationsLeftUnmappedOnce) {
    AddMoedas(1, 2);
    Start();
    f.RunCycle();
    ASSERT_EQ(f.Mapping("MOEDA").size(), 2u);
    // MOEDA 2's mapping commit did not happen; 3 was read ahead and never sent; 1 was mapped.
    f.db.Execute("DELETE FROM INTEGRACAO WHERE TABELA = 'MOEDA' AND CODIGO = 2");
    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'M2' WHERE CODMOEDA = 2");
    AddMoedas(3, 3);
    std::ofstream(Journal()) << "MOEDA\t3\t1800000124\nMOEDA\t1\t1800000100\nMOEDA\t2\t1800000123\n";

    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(
        Lines("Poss\xEDvel"),
        (std::vector<std::string>{"Poss\xEDvel duplicidade no Balcora: MOEDA 2 (envio interrompido em " +
                                      LocalTimeText(1800000123) + ")",
                                  "Poss\xEDvel duplicidade no Balcora: MOEDA 3 (envio interrompido em " +
                                      LocalTimeText(1800000124) + ")"}));
    EXPECT_EQ(named, (std::vector<CriacaoPendente>{{"MOEDA", 2, 1800000123, std::nullopt},
                                                   {"MOEDA", 3, 1800000124, std::nullopt}}));
    EXPECT_EQ(Posts("/moedas"), 2u);
    EXPECT_FALSE(JournalExists());

    f.RunCycle();
    EXPECT_TRUE(Lines("Poss\xEDvel").empty());
    EXPECT_EQ(named.size(), 2u) << "named once";
}

// A stop lets the requests out finish and map; the rows read ahead never went out. Nothing is
// named, and nothing is created twice.
TEST_F(CreationsInFlight, AStopInThePassNamesNothing) {
    AddMoedas(1, 12);
    Start();
    f.dmIntegracao->RequisicoesSimultaneas = 4;
    const test_support::StopAfterRequests depoisDeCinco(f, 5);
    f.RunCycle(&depoisDeCinco);
    ASSERT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    ASSERT_LT(f.Mapping("MOEDA").size(), 12u);
    EXPECT_FALSE(JournalExists());

    f.RunCycle();
    EXPECT_TRUE(Lines("Poss\xEDvel").empty());
    EXPECT_EQ(f.Mapping("MOEDA").size(), 12u);
    EXPECT_EQ(f.service.Records("moedas").size(), 12u);
}

// A mapping row the database refuses for a passing reason (here a trigger; a lock time-out or
// a lost connection alike) fails the row but keeps what the service answered: the next cycle
// writes that mapping before anything else and never creates the record again.
TEST_F(CreationsInFlight, AMappingRowTheDatabaseRefusedIsWrittenByTheNextCycleWithoutANewCreation) {
    AddMoedas(1, 2);
    f.db.Execute("CREATE EXCEPTION QRV_RECUSA 'mapeamento recusado'");
    f.db.Execute(
        "CREATE TRIGGER QRV_RECUSA_MAPEAMENTO FOR INTEGRACAO BEFORE INSERT AS BEGIN "
        "IF (NEW.TABELA = 'MOEDA') THEN EXCEPTION QRV_RECUSA; END");
    Start();
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 2);
    EXPECT_EQ(Posts("/moedas"), 2u);
    EXPECT_TRUE(f.Mapping("MOEDA").empty());
    const auto created = f.service.Records("moedas");
    ASSERT_EQ(created.size(), 2u);

    f.db.Execute("DROP TRIGGER QRV_RECUSA_MAPEAMENTO");
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Posts("/moedas"), 0u) << "never created again";
    std::vector<int> ids;
    for (const auto& [codigo, mapeados] : f.Mapping("MOEDA"))
        ids.insert(ids.end(), mapeados.begin(), mapeados.end());
    std::vector<int> remote;
    for (const auto& [id, record] : created) remote.push_back(id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, remote) << "the identifiers the service answered";
    EXPECT_EQ(Lines("Mapeamento gravado").size(), 2u);
    EXPECT_TRUE(Lines("Poss\xEDvel").empty());
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_FALSE(JournalExists());
}

const char* const SemDireito =
    "O usu\xE1rio do banco de dados n\xE3o tem permiss\xE3o de INSERT na tabela INTEGRACAO: os registros "
    "criados no Balcora n\xE3o podem ser mapeados, e o ciclo para antes de criar outros. Conceda a "
    "permiss\xE3o (GRANT INSERT ON INTEGRACAO TO <usu\xE1rio do database.ini>); o pr\xF3ximo ciclo grava "
    "primeiro os mapeamentos guardados.";

// A program user without INSERT on INTEGRACAO: the first creation's mapping is refused and the
// cycle ends there, every run, until the right is granted; then the kept mapping arrives and
// the service holds each record once.
TEST_F(CreationsInFlight, WithoutTheRightToMapTheCycleEndsAfterOneCreationAndTheMappingArrivesOnceGranted) {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    if (server == nullptr || *server == '\0') GTEST_SKIP() << "users are made through a Firebird server";
    const std::string usuario = "QRV_SEM_MAPA_" + std::to_string(getpid());
    f.db.Execute("CREATE USER " + usuario + " PASSWORD 'caixa1'");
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
    f.db.Execute("REVOKE INSERT ON INTEGRACAO FROM " + usuario);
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
    AddMoedas(1, 3);
    Start();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_THROW_MESSAGE(f.RunCycle(), common::Exception, SemDireito);
        EXPECT_EQ(Posts("/moedas"), 1u) << "no creation beyond the first, whose mapping is kept";
        EXPECT_TRUE(f.Mapping("MOEDA").empty());
    }
    const auto created = f.service.Records("moedas");
    ASSERT_EQ(created.size(), 1u);

    f.db.Execute("GRANT INSERT ON INTEGRACAO TO " + usuario);
    f.ClearRequests();
    f.RunCycle();
    EXPECT_EQ(Posts("/moedas"), 2u) << "the two records never created";
    EXPECT_EQ(f.service.Records("moedas").size(), 3u);
    const auto mapping = f.Mapping("MOEDA");
    ASSERT_EQ(mapping.size(), 3u);
    int mappedFirst = 0;
    for (const auto& [codigo, ids] : mapping) {
        EXPECT_EQ(ids.size(), 1u) << codigo;
        if (std::find(ids.begin(), ids.end(), created.begin()->first) != ids.end()) mappedFirst = codigo;
    }
    EXPECT_NE(mappedFirst, 0)
        << "the record created without its mapping is mapped to what the service answered";
    EXPECT_EQ(Lines("Mapeamento gravado").size(), 1u);
}

}  // namespace
}  // namespace quorvel::integration
