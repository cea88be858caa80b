// Cycles against a service that redirects, trickles or answers without end: nothing counts as
// delivered that the service does not hold, and the cycle goes on past such rows.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "common/exception.h"
#include "rest/http_connection_win_http.h"
#include "rest/url_parts.h"
#include "tests/support/sync_fixture.h"

namespace quorvel::integration {
namespace {

using standin::InjectedFault;
using test_support::SyncFixture;

// Drives whole sync cycles through SyncFixture against a local service whose answers are rigged
// with InjectStatus. The faults covered are redirects that keep the method, a 302 redirect to
// another path, a trickled body, an endless body and a base address that is not HTTP. The helpers
// turn recorded data requests into "METHOD path status" lines, read back the one currency record
// the service holds, and look for an exact log message. Each test arranges MOEDA rows, usually
// runs a first cycle, injects the fault and runs again. It then checks counters, requests and
// service state, and in several tests runs another cycle in which the failed rows do get
// delivered.
class MisbehavingService : public ::testing::Test {
protected:
    // Each test gets a fresh fixture built over the catalogue returned by CatalogoReferencias.
    MisbehavingService() : f(catalogue::CatalogoReferencias()) {}

    void ArrangeMoeda(int codigo, const std::string& descricao) {
        // The row carries an explicit QRV_MODIFICACAO and goes through ExecuteKeepingTimes, unlike
        // the plain db.Execute updates the tests make later.
        f.ExecuteKeepingTimes("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (" +
                              std::to_string(codigo) + ", '" + descricao + "', '01.12.2026 10:00:00')");
    }

    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        // A redirected update becomes, for example, "PUT /moedas/7 307", so whole request
        // sequences compare as vectors.
        for (const auto& r : f.DataRequests())
            lines.push_back(r.Method + " " + r.Path + " " + std::to_string(r.Status));
        return lines;
    }

    // The description the service holds for the only currency.
    std::string DescricaoNoServico() {
        const auto records = f.service.Records("moedas");
        // Any count other than one yields text such as "(0 records)", so a failed comparison shows
        // how many records the service holds.
        return records.size() == 1 ? records.begin()->second.value("descricao", "")
                                   : "(" + std::to_string(records.size()) + " records)";
    }

    bool Logged(const std::string& message) const {
        const auto m = f.log.Messages();
        // Matches whole messages only, not substrings.
        return std::find(m.begin(), m.end(), message) != m.end();
    }

    SyncFixture f;
};

TEST_F(MisbehavingService, AnUpdateRedirectedWithItsMethodIsDeliveredWhereTheRedirectPoints) {
    ArrangeMoeda(1, "DINHEIRO");
    // This first cycle creates the currency, so every later change goes out as a PUT to its mapped
    // id.
    f.RunCycle();
    // The redirect targets under /v2 exist only because the service also answers there.
    f.service.ServeAlsoUnder("v2");
    // Uses the first service id mapped to CODMOEDA 1.
    const std::string caminho = "/moedas/" + std::to_string(f.Mapping("MOEDA").at(1).front());
    // Each pass writes a new description, so each cycle has exactly one fresh update to send.
    for (const int status : {307, 308}) {
        SCOPED_TRACE(status);
        const std::string descricao = "PIX " + std::to_string(status);
        f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = '" + descricao + "' WHERE CODMOEDA = 1");
        // With the request path "/moedas/7", the Location "/v2{path}" points to "/v2/moedas/7",
        // which is the second request expected below.
        f.service.InjectStatus(
            {.Method = "PUT", .Resource = "moedas", .Status = status, .Location = "/v2{path}"});
        f.ClearRequests();
        f.RunCycle();
        EXPECT_EQ(Requests(), (std::vector<std::string>{"PUT " + caminho + " " + std::to_string(status),
                                                        "PUT /v2" + caminho + " 200"}));
        // A redirect the client followed counts as one update and no error.
        EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
        EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 1);
        EXPECT_EQ(DescricaoNoServico(), descricao);
    }
}

TEST_F(MisbehavingService, AnUpdateRedirectedToAPageIsAnErrorAndTheNextCycleDeliversIt) {
    ArrangeMoeda(1, "DINHEIRO");
    f.RunCycle();
    // The integration times before the failing cycle; they must stay the same so the row is still
    // selected next time.
    const auto janela = f.IntegrationTimes("MOEDA");
    f.db.Execute("UPDATE MOEDA SET MOE_DESCRICAO = 'PIX' WHERE CODMOEDA = 1");
    // Unlike 307 and 308 above, this 302 answer is expected to fail the row instead of being
    // followed.
    f.service.InjectStatus({.Method = "PUT", .Resource = "moedas", .Status = 302, .Location = "/painel"});
    f.ClearRequests();
    f.RunCycle();

    EXPECT_EQ(f.dmIntegracao->QtdeErros, 1);
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 0);
    EXPECT_TRUE(Logged("Erro: HTTP Error: 302"));
    EXPECT_EQ(Requests().size(), 1u);  // the page is never asked for
    EXPECT_EQ(DescricaoNoServico(), "DINHEIRO");
    // The window did not advance past the row that failed.
    EXPECT_EQ(f.IntegrationTimes("MOEDA"), janela);

    // Nothing is injected for this cycle, and the pending change is delivered.
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.dmIntegracao->QtdeUpdates, 1);
    EXPECT_EQ(DescricaoNoServico(), "PIX");
}

TEST_F(MisbehavingService, ALoginRedirectedToTheRealEndpointLogsIn) {
    ArrangeMoeda(1, "DINHEIRO");
    f.service.ServeAlsoUnder("v2");
    // Only the login POST to "sessions" is redirected, with 308 to the path the service also
    // serves under /v2.
    f.service.InjectStatus(
        {.Method = "POST", .Resource = "sessions", .Status = 308, .Location = "/v2/sessions"});
    f.RunCycle();
    // One login, and no notice raised for the redirect.
    EXPECT_EQ(f.service.LoginCount(), 1);
    EXPECT_TRUE(f.notices.Events.empty());
    EXPECT_EQ(f.dmIntegracao->QtdeInserts, 1);
    EXPECT_EQ(DescricaoNoServico(), "DINHEIRO");
}

// The program's limits are minutes and megabytes; the cycle here gets seconds and one megabyte.
TEST_F(MisbehavingService, TricklingAndEndlessAnswersFailTheirRowsWithinTheLimitsAndTheCycleGoesOn) {
    for (int codigo = 1; codigo <= 3; ++codigo) ArrangeMoeda(codigo, "MOEDA " + std::to_string(codigo));
    // Start comes first so that dmIntegracao exists when its RestClient is configured below.
    f.Start();
    // Every connection the client asks for is a WinHttp connection limited to 2 seconds and 1 <<
    // 20 = 1,048,576 bytes per exchange.
    f.dmIntegracao->RestClient.SetOnCustomCreateConnection(
        [](rest::TRestClient&, rest::THttpConnectionType,
           std::shared_ptr<rest::IHttpConnection>& connection) {
            auto limited = std::make_shared<rest::THttpConnectionWinHttp>();
            limited->SetExchangeLimits({std::chrono::seconds(2), std::size_t{1} << 20});
            connection = limited;
        });
    // Without the custom type the callback above would not be used.
    f.dmIntegracao->RestClient.SetConnectionType(rest::THttpConnectionType::hctCustom);
    // The first injected POST sends a truncated JSON body slowly, and the second sends a body with
    // no end. The third row's POST gets a normal answer.
    f.service.InjectStatus({.Method = "POST",
                            .Resource = "moedas",
                            .Status = 201,
                            .Body = "{\"codmoeda\": 1",
                            .Delivery = InjectedFault::BodyDelivery::Trickle});
    f.service.InjectStatus({.Method = "POST",
                            .Resource = "moedas",
                            .Status = 201,
                            .Delivery = InjectedFault::BodyDelivery::Endless});
    f.RunCycle();

    // Two failed rows still leave the cycle counted as complete.
    EXPECT_TRUE(f.dmIntegracao->UltimoCicloCompleto());
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 2);
    EXPECT_TRUE(Logged("Erro: The operation timed out (12002)"));
    EXPECT_TRUE(Logged("Erro: The server's answer is larger than 1 MB; the exchange was abandoned"));
    // Only the third currency was mapped in this cycle.
    EXPECT_EQ(f.Mapping("MOEDA").size(), 1u);
    EXPECT_EQ(f.IntegrationTimes("BANCO").size(), 1u) << "the steps after the failed rows ran";

    // With no faults left, both rows that failed are delivered, giving three mappings.
    f.RunCycle();
    EXPECT_EQ(f.dmIntegracao->QtdeErros, 0);
    EXPECT_EQ(f.Mapping("MOEDA").size(), 3u);
}

TEST_F(MisbehavingService, AnAddressThatIsNotHttpIsRefusedBeforeAnythingIsSent) {
    ArrangeMoeda(1, "DINHEIRO");
    // The ftp address uses the service's own port, so anything that was sent would show up in its
    // requests.
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(f.service.Port());
    f.db.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + ftp + "'");
    // The refusal stops the cycle with SilentAbort and raises exactly one error notice.
    EXPECT_THROW(f.RunCycle(), common::SilentAbort);
    EXPECT_EQ(f.notices.Events, std::vector<std::string>{"error:" + rest::UrlSchemeNotice(ftp)});

    // With a token from earlier the login is skipped, and the cycle stops before its first request.
    f.db.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_TOKEN = 'eyJ.antigo'");
    // Both data modules are dropped so the next RunCycle builds them again and reads the changed
    // parameters.
    f.dmIntegracao.reset();
    f.dmAcesso.reset();
    f.RunCycle();
    EXPECT_FALSE(f.dmIntegracao->UltimoCicloCompleto());
    EXPECT_TRUE(Logged(rest::UrlSchemeNotice(ftp)));
    // The scheme check happens before any request reaches the service.
    EXPECT_TRUE(f.service.Requests().empty());
}

}  // namespace
}  // namespace quorvel::integration
