#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/version.h"
#include "rest/http_connection.h"
#include "rest/redirect_rule.h"
#include "rest/rest_client.h"
#include "rest_test_support.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/raw_http_server.h"

namespace quorvel::rest {
namespace {

using ::testing::AllOf;
using ::testing::Field;
using ::testing::Property;
using ::testing::Throws;

using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;

struct RuleCase {
    const char* method;
    bool withBody;
    int status;
    const char* from;
    const char* target;
    bool followed;
};

TEST(RedirectRule, FollowsOnlyWhatKeepsTheRequestAndItsSafety) {
    const RuleCase cases[] = {
        {"PUT", false, 307, "http://a/x", "http://a/y", true},
        {"POST", false, 308, "https://a/x", "https://b/y", true},
        {"PUT", false, 308, "http://a/x", "HTTPS://a/y", true},
        {"GET", false, 301, "http://a/x", "http://a/y", true},
        {"GET", false, 302, "http://a/x", "http://a/y", true},
        {"GET", false, 303, "http://a/x", "http://a/y", true},
        // A method other than GET would arrive as a GET without its body.
        {"PUT", false, 301, "http://a/x", "http://a/y", false},
        {"PUT", false, 302, "http://a/x", "http://a/y", false},
        {"POST", false, 303, "http://a/x", "http://a/y", false},
        {"PUT", false, 300, "http://a/x", "http://a/y", false},
        {"PUT", false, 304, "http://a/x", "http://a/y", false},
        {"PUT", false, 200, "http://a/x", "http://a/y", false},
        {"PUT", false, 307, "https://a/x", "http://a/y", false},
        {"PUT", false, 307, "http://a/x", "ftp://a/y", false},
        {"GET", false, 302, "http://a/x", "file:///etc/passwd", false},
        // A body goes on only to its own origin: scheme, host and port, the default port made explicit.
        {"POST", true, 307, "http://a/x", "http://a/y", true},
        {"PUT", true, 308, "https://A:443/x", "https://a/y", true},
        {"POST", true, 307, "http://a/x", "http://b/y", false},
        {"POST", true, 308, "http://a/x", "http://a:8080/y", false},
        {"PUT", true, 307, "http://a/x", "https://a/y", false},
        {"POST", true, 308, "https://a/x", "https://b/y", false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.withBody ? " with body " : " ") + std::to_string(c.status) +
                     " " + c.from + " -> " + c.target);
        const std::optional<std::string> next =
            RedirectTarget(c.method, c.withBody, c.status, c.from, c.target);
        EXPECT_EQ(next.has_value(), c.followed);
        if (next) {
            EXPECT_EQ(*next, c.target);
        }
    }
}

// The request as the service's side of a moved resource sees it: "PUT /novo/7" with its body.
std::string Line(const RawRequest& request) {
    return request.RequestLine().substr(0, request.RequestLine().rfind(" HTTP/"));
}

TEST(Redirects, TemporaryAndPermanentKeepTheMethodTheBodyAndTheHeaders) {
    for (const int status : {307, 308}) {
        SCOPED_TRACE(status);
        RawHttpServer server([status](const RawRequest& r) {
            return Line(r).rfind("PUT /novo/", 0) == 0
                       ? HttpResponse(200, "{\"id\":7}")
                       : HttpResponse(status, "movido", "Location: /novo/7\r\n");
        });
        auto client = LoadedClient();
        const std::string answer = client->CreateResource(server.Url("/produtos/7"))
                                       .AddHeader("Authorization", "Bearer t")
                                       .SetContentType("application/json")
                                       .PutContent("{\"a\":1}");
        EXPECT_EQ(answer, "{\"id\":7}");
        const std::vector<RawRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(Line(requests[0]), "PUT /produtos/7");
        EXPECT_EQ(Line(requests[1]), "PUT /novo/7");
        EXPECT_EQ(requests[1].body, "{\"a\":1}");
        EXPECT_EQ(requests[1].Header("Authorization"), "Bearer t");
        EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    }
}

TEST(Redirects, ThatWouldTurnTheRequestIntoAGetAreTheFinalAnswerAndAnError) {
    for (const int status : {301, 302, 303}) {
        SCOPED_TRACE(status);
        RawHttpServer server([status](const RawRequest& r) {
            return Line(r) == "GET /painel" ? HttpResponse(200, "<html>")
                                            : HttpResponse(status, "veja", "Location: /painel\r\n");
        });
        auto client = LoadedClient();
        EXPECT_THAT(
            [&] { client->CreateResource(server.Url("/produtos/7")).PutContent("{}"); },
            Throws<EHTTPError>(AllOf(Property(&EHTTPError::Message, "HTTP Error: " + std::to_string(status)),
                                     Field(&EHTTPError::ErrorMessage, "veja"))));
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(Redirects, AtMostTenAreFollowedAndTheEleventhIsTheAnswer) {
    RawHttpServer server([](const RawRequest& r) {
        const int hop = std::stoi(Line(r).substr(Line(r).rfind('/') + 1));
        return HttpResponse(308, "", "Location: /r/" + std::to_string(hop + 1) + "\r\n");
    });
    auto client = LoadedClient();
    EXPECT_THAT([&] { client->CreateResource(server.Url("/r/0")).PostContent("x"); },
                Throws<EHTTPError>(Field(&EHTTPError::StatusCode, 308)));
    const std::vector<RawRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 11u);
    EXPECT_EQ(Line(requests.back()), "POST /r/10");
    EXPECT_EQ(requests.back().body, "x");
}

TEST(Redirects, TheBearerTokenGoesOnlyToTheOriginItWasFor) {
    RawHttpServer elsewhere([](const RawRequest&) { return HttpResponse(200, "ok"); });
    RawHttpServer server([&elsewhere](const RawRequest&) {
        return HttpResponse(307, "", "Location: " + elsewhere.Url("/destino") + "\r\n");
    });
    auto client = LoadedClient();
    client->CreateResource(server.Url("/origem"))
        .AddHeader("Authorization", "Bearer segredo")
        .PostContent("");
    ASSERT_EQ(elsewhere.Requests().size(), 1u);
    EXPECT_EQ(Line(elsewhere.Requests()[0]), "POST /destino");
    EXPECT_FALSE(elsewhere.Requests()[0].HasHeader("Authorization"));
}

// A body may hold the login's password or a customer's data: sent where it was meant to go, or
// nowhere. The redirect is then the answer, and an error to the caller.
TEST(Redirects, ABodyIsNeverSentToAnotherOrigin) {
    for (const int status : {307, 308}) {
        SCOPED_TRACE(status);
        RawHttpServer elsewhere([](const RawRequest&) { return HttpResponse(200, "{\"id\":7}"); });
        RawHttpServer server([&elsewhere, status](const RawRequest& r) {
            // Same origin first, then away: the chain as a whole must stay at home.
            return Line(r) == "POST /produtos"
                       ? HttpResponse(status, "", "Location: /movido\r\n")
                       : HttpResponse(status, "fora", "Location: " + elsewhere.Url("/produtos") + "\r\n");
        });
        auto client = LoadedClient();
        EXPECT_THAT([&] { client->CreateResource(server.Url("/produtos")).PostContent("{\"cpf\":\"1\"}"); },
                    Throws<EHTTPError>(AllOf(Field(&EHTTPError::StatusCode, status),
                                             Field(&EHTTPError::ErrorMessage, "fora"))));
        EXPECT_TRUE(elsewhere.Requests().empty());
        const std::vector<RawRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(Line(requests[1]), "POST /movido");
    }
}

TEST(Exchange, SendsTheProgramsUserAgent) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "ok"); });
    auto client = LoadedClient();
    client->CreateResource(server.Url("/r")).PostContent("x");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"),
              std::string("Quorvel-Integracao/") + common::ProgramVersion);
}

}  // namespace
}  // namespace quorvel::rest
