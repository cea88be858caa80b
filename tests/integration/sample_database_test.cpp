// A cycle over a sample restaurant database of a few thousand rows per table.

#include <gtest/gtest.h>

#include "catalogue/catalogo.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "tests/support/recording_notices.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/sync_fixture.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::integration {
namespace {

// Both passes use the same dmIntegracao and the same service. The second pass is checked to send
// nothing after the first has delivered every row.
TEST(SampleDatabase, AFullCycleDeliversEverythingAndTheNextSendsNothing) {
    standin::StandinOptions options;
    options.Accounts.push_back({"gerente@restaurante.com.br", "cozinha"});
    standin::BalcoraStandin service(options);
    service.Start();

    // The folder is built from ERP_SAMPLE with 300 as given. It is pointed at the service's base
    // URL and at the account registered above, so the session request can log in.
    const test_support::SampleProgramFolder pasta(ERP_SAMPLE, 300, service.BaseUrl(),
                                                  "gerente@restaurante.com.br", "cozinha");

    test_support::RecordingNotices notices;
    data::TdmAcesso dmAcesso(pasta.Folder(), notices);
    TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    test_support::RecordingLog log;
    std::string token;
    // The URL, login and password come from the folder's general parameters. The token they yield
    // is handed to dmAcesso before any integration pass runs.
    dmAcesso.RequestSessionToken(dmAcesso.ParGeral("PARG_BALCORA_URL"),
                                 dmAcesso.ParGeral("PARG_BALCORA_LOGIN"),
                                 dmAcesso.ParGeral("PARG_BALCORA_SENHA"), token);
    dmAcesso.TrocarToken(token);

    dmIntegracao.ExecutarIntegracao(log, log);
    EXPECT_EQ(dmIntegracao.QtdeErros, 0);
    EXPECT_GT(dmIntegracao.QtdeInserts, 3000);
    EXPECT_EQ(dmIntegracao.QtdeUpdates, 0);
    EXPECT_TRUE(notices.Events.empty());
    EXPECT_GT(service.Counts("pedvendaitems").Created, 1000);
    EXPECT_EQ(service.Counts("pargerals").Created, 1);

    // ClearLog empties the request record, so the loop below sees only the second pass. Session
    // requests are not counted, so every other request must be absent.
    service.ClearLog();
    dmIntegracao.ExecutarIntegracao(log, log);
    EXPECT_EQ(dmIntegracao.QtdeErros, 0);
    EXPECT_EQ(dmIntegracao.QtdeInserts + dmIntegracao.QtdeUpdates, 0);
    std::size_t dados = 0;
    for (const auto& r : service.Requests()) dados += r.Path != "/sessions";
    EXPECT_EQ(dados, 0u);
}

}  // namespace
}  // namespace quorvel::integration
