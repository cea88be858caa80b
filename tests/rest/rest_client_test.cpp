#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/version.h"
#include "rest/http_connection_win_http.h"
#include "rest/rest_client.h"
#include "rest_test_support.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/raw_http_server.h"

namespace quorvel::rest {
namespace {

using test_support::ClosedPort;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;

TEST(RestClientWire, SendsExactlyTheHeadersAndBodyItWasGiven) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "{}"); });
    auto client = LoadedClient();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port());
    const std::string userAgent = std::string("User-Agent: Quorvel-Integracao/") + common::ProgramVersion;

    client->CreateResource(server.Url("/moedas/7"))
        .AddAcceptType("application/json")
        .AddHeader("Authorization", "Bearer abc")
        .AddHeader("X-Empty", "")
        .SetContentType("text/plain")
        .SetContentType("application/json;charset=UTF-8")
        .PutContent("{\"a\":1}\r\n");
    client->CreateResource(server.Url("/sessions")).PostContent("");
    client->CreateResource(server.Url("/x")).AddAcceptType("a/b").AddAcceptType("c/d").PostContent("z");

    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].RequestLine(), "PUT /moedas/7 HTTP/1.1");
    EXPECT_EQ(requests[0].HeaderLines(),
              (std::vector<std::string>{host, userAgent, "Accept: application/json",
                                        "Content-Type: application/json;charset=UTF-8",
                                        "Authorization: Bearer abc", "X-Empty:", "Content-Length: 9"}));
    EXPECT_EQ(requests[0].body, "{\"a\":1}\r\n");

    // Empty accept types and content type: no such headers at all, not even libcurl's defaults.
    EXPECT_EQ(requests[1].RequestLine(), "POST /sessions HTTP/1.1");
    EXPECT_EQ(requests[1].HeaderLines(), (std::vector<std::string>{host, userAgent, "Content-Length: 0"}));
    EXPECT_EQ(requests[1].body, "");

    EXPECT_EQ(requests[2].Header("Accept"), "a/b,c/d");
}

struct StatusCase {
    int status;
    std::string body;      // UTF-8 bytes on the wire
    std::string expected;  // Windows-1252 text
    bool raises;
};

class RestClientStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(RestClientStatus, DecodesTheBodyAndRaisesForAnythingButTwoHundreds) {
    const StatusCase& c = GetParam();
    RawHttpServer server([&c](const RawRequest&) { return HttpResponse(c.status, c.body); });
    auto client = LoadedClient();
    try {
        const std::string text = client->CreateResource(server.Url("/r")).PostContent("x");
        EXPECT_FALSE(c.raises);
        EXPECT_EQ(text, c.expected);
    } catch (const EHTTPError& error) {
        EXPECT_TRUE(c.raises);
        EXPECT_EQ(error.Message(), "HTTP Error: " + std::to_string(c.status));
        EXPECT_EQ(error.StatusCode, c.status);
        EXPECT_EQ(error.ErrorMessage, c.expected);
    }
    EXPECT_EQ(client->PendingResources(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestClientStatus,
    testing::Values(StatusCase{204, "", "", false},
                    StatusCase{200, "Integra\xC3\xA7\xC3\xA3o \xE2\x82\xAC", "Integra\xE7\xE3o \x80", false},
                    StatusCase{200, "\xC3\x28 bad", "", false}, StatusCase{200, "\xE4\xB8\xAD", "?", false},
                    StatusCase{299, "odd", "odd", false}, StatusCase{302, "movido", "movido", true},
                    StatusCase{399, "odd", "odd", true},
                    StatusCase{400, "{\"erro\":\"inv\xC3\xA1lido\"}", "{\"erro\":\"inv\xE1lido\"}", true},
                    StatusCase{401, "", "", true}, StatusCase{500, "falhou", "falhou", true}));

TEST(RestClientLifecycle, ResourceIsDestroyedByItsSendWhateverTheOutcome) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(404, "nope"); });
    auto client = LoadedClient();
    client->CreateResource(server.Url("/a"));  // never sent: stays until the client goes
    EXPECT_THROW(client->CreateResource(server.Url("/b")).PostContent("x"), EHTTPError);
    EXPECT_THROW(
        client->CreateResource("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/c").PutContent("x"),
        common::Exception);
    EXPECT_EQ(client->PendingResources(), 1u);
}

TEST(RestClientLifecycle, ClientWithoutConnectionRaisesInactiveAndKeepsTheResource) {
    TRestClient client("RestClient");
    EXPECT_THROW_MESSAGE(client.CreateResource("http://127.0.0.1:1/x").PostContent("x"),
                         rest::EInactiveConnection, "RestClient: Connection is not active.");
    EXPECT_EQ(client.PendingResources(), 1u);
}

TEST(RestClientLifecycle, ConnectionTypeErrors) {
    auto client = LoadedClient();
    EXPECT_THROW_MESSAGE(client->SetConnectionType(THttpConnectionType::hctUnknown), common::Exception,
                         "Connection Type \"hctUnknown\" is not supported.");

    TRestClient custom("Custom");
    EXPECT_THROW(custom.SetConnectionType(THttpConnectionType::hctCustom),
                 rest::EInvalidHttpConnectionConfiguration);
    custom.SetOnCustomCreateConnection(
        [](TRestClient&, THttpConnectionType, std::shared_ptr<rest::IHttpConnection>&) {});
    EXPECT_THROW(custom.Loaded(), rest::ECustomCreateConnectionException);
}

// A client that shares another's settings follows what is changed through that one later.
TEST(RestClientLifecycle, AClientSharingSettingsFollowsTheirLaterChanges) {
    // Longer than the shortened time-out, and short enough that the second request, which the
    // server takes only once it has answered the first, ends well within the restored 5 s.
    RawHttpServer server([](const RawRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return HttpResponse(200, "tarde");
    });
    auto main = LoadedClient();  // 5 s time-outs
    TRestClient extra("RestClient2");
    extra.UseSettingsOf(*main);

    main->TimeOut() = TTimeOut{1000, 1000, 1000};
    try {
        extra.CreateResource(server.Url("/lento")).PostContent("x");
        ADD_FAILURE() << "the shortened time-out did not reach the other client";
    } catch (const common::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }

    std::vector<std::string> madeFor;
    main->SetOnCustomCreateConnection(
        [&madeFor](TRestClient& sender, THttpConnectionType, std::shared_ptr<IHttpConnection>& connection) {
            madeFor.push_back(sender.Name());
            connection = std::make_shared<THttpConnectionWinHttp>();
        });
    main->SetConnectionType(THttpConnectionType::hctCustom);
    main->TimeOut() = TTimeOut{5000, 5000, 5000};
    EXPECT_EQ(extra.CreateResource(server.Url("/lento")).PostContent("x"), "tarde");
    EXPECT_EQ(madeFor, (std::vector<std::string>{"RestClient", "RestClient2"}));
}

TEST(RestClientHooks, ErrorHookCanRetryOrIgnoreAndHooksSeeTheExchange) {
    int calls = 0;
    RawHttpServer server([&calls](const RawRequest&) {
        return ++calls == 1 ? HttpResponse(401, "expired") : HttpResponse(200, "ok");
    });
    auto client = LoadedClient();
    std::vector<std::string> seen;
    client->BeforeRequestHook = [&seen](TRestClient&, rest::TResource& r, rest::TRestRequestMethod) {
        seen.push_back("before " + r.Url());
    };
    client->ResponseHook = [&seen](TRestClient&, int status, const std::string& text) {
        seen.push_back(std::to_string(status) + " " + text);
    };
    client->AfterRequestHook = [&seen](TRestClient&, rest::TResource&, rest::TRestRequestMethod) {
        seen.push_back("after");
    };
    client->ErrorHook = [&seen](TRestClient&, rest::TResource&, rest::TRestRequestMethod, const EHTTPError& e,
                                THTTPRetryMode& mode) {
        seen.push_back("error " + e.ErrorMessage);
        mode = THTTPRetryMode::hrmRetry;
    };

    EXPECT_EQ(client->CreateResource(server.Url("/r")).PutContent("x"), "ok");
    const std::string url = server.Url("/r");
    EXPECT_EQ(seen, (std::vector<std::string>{"before " + url, "401 expired", "error expired",
                                              "before " + url, "200 ok", "after"}));
    EXPECT_EQ(server.Requests().size(), 2u);

    calls = 0;
    client->ErrorHook = [](TRestClient&, rest::TResource&, rest::TRestRequestMethod, const EHTTPError&,
                           THTTPRetryMode& mode) { mode = THTTPRetryMode::hrmIgnore; };
    EXPECT_EQ(client->CreateResource(server.Url("/r")).PutContent("x"), "");
    EXPECT_EQ(client->PendingResources(), 0u);
}

}  // namespace
}  // namespace quorvel::rest
