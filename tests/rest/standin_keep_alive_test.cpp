/*
 * Runs a long series of authenticated updates through one loaded REST client against the
 * in-process service. It checks that plain HTTP and TLS each use a single connection for the whole
 * run. The helper starts the service, logs in through RequestSessionToken, and creates one record.
 * It then updates that record ten thousand times and compares the service's counters.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/notices.h"
#include "rest/json/json_object.h"
#include "rest/session_login.h"
#include "rest_test_support.h"
#include "tests/support/test_certificates.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::rest {
namespace {

using test_support::ServerCertificate;
using test_support::TestCertificates;

// Any notice fails the test, because this run expects every request to succeed.
class SilentNotices : public common::Notices {
public:
    void ShowWarningBox(const std::string& message) override { ADD_FAILURE() << message; }
    void ShowErrorBox(const std::string& message) override { ADD_FAILURE() << message; }
    void ShowMessage(const std::string& message) override { ADD_FAILURE() << message; }
    void RequestTermination() override { ADD_FAILURE() << "termination requested"; }
};

// Ten thousand sequential updates through one client must all travel over the one connection
// opened by the login: a transport that reconnected per request would show up in the count.
void RunTenThousandPuts(standin::StandinOptions options) {
    // The options are taken by value, so adding the account does not touch the caller's options.
    options.Accounts = {{"loja@exemplo.com", "segredo"}};
    standin::BalcoraStandin service(options);
    service.Start();
    const std::string baseUrl = service.BaseUrl();

    auto client = LoadedClient();
    SilentNotices notices;
    common::TzynFuncoesWin win(notices);
    std::string token;
    rest::RequestSessionToken(*client, win, baseUrl, baseUrl, "loja@exemplo.com", "segredo", token);
    ASSERT_FALSE(token.empty());

    const std::string created = client->CreateResource(baseUrl + "/moedas")
                                    .AddAcceptType("application/json")
                                    .AddHeader("Authorization", "Bearer " + token)
                                    .SetContentType("application/json")
                                    .PostContent("{\"descricao\":\"Real\"}\r\n");
    // The identifier the service assigned is read from the create answer and used in every update
    // path.
    const std::string id = rest::ParseObject(created)->MemberText("codmoeda");

    for (int i = 0; i < 10000; ++i) {
        client->CreateResource(baseUrl + "/moedas/" + id)
            .AddAcceptType("application/json")
            .AddHeader("Authorization", "Bearer " + token)
            .SetContentType("application/json;charset=UTF-8")
            .PutContent("{\"descricao\":\"Real " + std::to_string(i) + "\"}\r\n");
    }
    EXPECT_EQ(service.Counts("moedas").Updated, 10000);
    // The login, the create and all the updates count as one connection only if the client kept it
    // alive throughout.
    EXPECT_EQ(service.ConnectionCount(), 1u);
    EXPECT_EQ(client->PendingResources(), 0u);
    service.Stop();
}

TEST(StandinKeepAlive, TenThousandPutsOverOneHttpConnection) {
    RunTenThousandPuts({});
}

TEST(StandinKeepAlive, TenThousandPutsOverOneHttpsConnection) {
    TestCertificates certificates;
    const ServerCertificate certificate = certificates.Valid();
    // The client is pointed at the test CA through CURL_CA_BUNDLE, overwriting any earlier value.
    // The variable is unset afterwards even when an assertion in the helper returns early.
    setenv("CURL_CA_BUNDLE", certificates.CaFile().c_str(), 1);
    standin::StandinOptions options;
    options.CertFile = certificate.certificateFile.string();
    options.KeyFile = certificate.keyFile.string();
    RunTenThousandPuts(options);
    unsetenv("CURL_CA_BUNDLE");
}

}  // namespace
}  // namespace quorvel::rest
