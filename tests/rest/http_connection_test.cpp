/*
 * Tests the HTTP connection kinds made by THttpConnectionFactory against local raw and TLS
 * servers. Most tests use the WinHTTP kind through WinHttp(); others go through LoadedClient and
 * REST resources. They check that error statuses are returned rather than thrown, that one
 * connection is reused, and that header injection is refused. They also check how lost connections
 * are reported and retried through the connection-lost event, where the WinInet and Indy kinds
 * differ, and how certificate failures are reported. The TLS fixture makes its certificates once
 * and trusts their authority only through CURL_CA_BUNDLE during each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rest/http_connection_indy.h"
#include "rest/http_connection_win_http.h"
#include "rest/http_connection_win_inet.h"
#include "rest_test_support.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_test_server.h"

namespace quorvel::rest {
namespace {

using ::testing::AllOf;
using ::testing::Field;
using ::testing::Property;
using ::testing::Throws;

using test_support::ClosedPort;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;
using test_support::ServerCertificate;
using test_support::TestCertificates;
using test_support::TlsTestServer;

// All three timeouts get the same value. The lost-connection tests pass 1000, so the silent server
// times out in about a second instead of five.
std::shared_ptr<IHttpConnection> WinHttp(int timeoutMs = 5000) {
    auto connection = THttpConnectionFactory::CreateConnection(THttpConnectionType::hctWinHttp);
    connection->ConfigureTimeout({timeoutMs, timeoutMs, timeoutMs});
    return connection;
}

TEST(HttpConnection, ErrorStatusIsNoFailureAndTheBodyAndHeadersAreKept) {
    RawHttpServer server(
        [](const RawRequest&) { return HttpResponse(500, "quebrou", "X-Motivo: disco\r\n"); });
    auto connection = WinHttp();
    // The body is appended to the string passed in, so "prefix:" stays in front. Header lookup
    // ignores case, and an absent header yields an empty string.
    std::string response = "prefix:";
    connection->Post(server.Url("/r"), "body", &response);
    EXPECT_EQ(connection->GetResponseCode(), 500);
    EXPECT_EQ(response, "prefix:quebrou");
    EXPECT_EQ(connection->GetResponseHeader("x-motivo"), "disco");
    EXPECT_EQ(connection->GetResponseHeader("X-Absent"), "");
}

TEST(HttpConnection, KeepsOneConnectionAliveAcrossRequests) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "ok"); });
    auto client = LoadedClient();
    for (int i = 0; i < 20; ++i) {
        client->CreateResource(server.Url("/moedas/" + std::to_string(i)))
            .SetContentType("application/json")
            .PutContent("{}");
    }
    EXPECT_EQ(server.Requests().size(), 20u);
    // Twenty PUTs counted on one connection show keep-alive; a new connection per request would
    // count 20.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(HttpConnection, HeaderThatWouldSplitTheRequestIsRefused) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "ok"); });
    auto connection = WinHttp();
    // The value carries CR LF. Post must throw before anything is written, so the server records
    // no request.
    connection->SetHeaders({"Authorization=Bearer x\r\nX-Injected: 1"});
    EXPECT_THROW(connection->Post(server.Url("/r"), "x", nullptr), common::Exception);
    EXPECT_TRUE(server.Requests().empty());
}

struct LostCase {
    std::string name;
    int errorCode;
    std::string message;
};

class HttpConnectionLost : public testing::TestWithParam<LostCase> {};

// Each lost-connection kind is told apart, offered to the event once, and not retried by itself.
TEST_P(HttpConnectionLost, ReportsItsOwnErrorWithoutRetrying) {
    const LostCase& c = GetParam();
    // With a null handler the server accepts but never answers, which produces the timeout. The
    // refused case uses a port from ClosedPort, and the unresolved case a .invalid host.
    RawHttpServer silent(nullptr);
    const std::string url = c.name == "timeout"   ? silent.Url("/r")
                            : c.name == "refused" ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/r"
                                                  : std::string("http://host.invalid/r");
    auto connection = WinHttp(1000);
    int events = 0;
    // The handler leaves the retry mode as given, so Post fails after a single event. For this
    // kind the exception passed in is never null.
    connection->SetOnConnectionLost([&events](const std::exception* e, THTTPRetryMode&) {
        ++events;
        EXPECT_NE(e, nullptr);
    });
    EXPECT_THAT([&] { connection->Post(url, "x", nullptr); },
                Throws<EWinHttpException>(AllOf(Field(&EWinHttpException::ErrorCode, c.errorCode),
                                                Property(&EWinHttpException::Message, c.message))));
    EXPECT_EQ(events, 1);
    // Only the timeout case reaches the silent server, and only once, which shows there is no
    // automatic retry.
    EXPECT_EQ(silent.Requests().size(), c.name == "timeout" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HttpConnectionLost,
    testing::Values(
        LostCase{"timeout", 12002, "The operation timed out (12002)"},
        LostCase{"refused", 12029, "A connection with the server could not be established (12029)"},
        LostCase{"unresolved", 12007, "The server name or address could not be resolved (12007)"}),
    [](const testing::TestParamInfo<LostCase>& param) { return param.param.name; });

TEST(HttpConnection, ConnectionLostEventMayRetryOrIgnore) {
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/r";
    auto connection = WinHttp();
    int events = 0;
    // Events 1 and 2 set hrmRetry and event 3 sets hrmIgnore, so Post is tried three times. It
    // then returns without throwing and leaves the response empty.
    connection->SetOnConnectionLost([&events](const std::exception*, THTTPRetryMode& mode) {
        mode = ++events < 3 ? THTTPRetryMode::hrmRetry : THTTPRetryMode::hrmIgnore;
    });
    std::string response;
    EXPECT_NO_THROW(connection->Post(url, "x", &response));
    EXPECT_EQ(events, 3);
    EXPECT_EQ(response, "");
}

TEST(HttpConnection, OtherKindsDifferWhereTheirRowsSay) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/r";
    auto winInet = THttpConnectionFactory::CreateConnection(THttpConnectionType::hctWinInet);
    auto indy = THttpConnectionFactory::CreateConnection(THttpConnectionType::hctIndy);
    EXPECT_THROW_MESSAGE(winInet->SetAsync(true), common::Exception,
                         "Async requests not implemented for WinInet.");
    EXPECT_THROW_MESSAGE(indy->SetAsync(true), common::Exception, "Async requests not implemented for Indy.");
    int events = 0;
    // Unlike WinHTTP, the WinInet kind raises the event with a null exception, and its error
    // message carries "12029 (-1)".
    winInet->SetOnConnectionLost([&events](const std::exception* e, THTTPRetryMode&) {
        ++events;
        EXPECT_EQ(e, nullptr);
    });
    EXPECT_THROW_MESSAGE(winInet->Post(refused, "x", nullptr), rest::EInetException, "12029 (-1)");
    EXPECT_EQ(events, 1);
    EXPECT_THROW(indy->Post(refused, "x", nullptr), rest::EIndyHttpException);

    indy->SetEnabledCompression(true);
    EXPECT_TRUE(indy->GetEnabledCompression());
    winInet->SetEnabledCompression(true);
    // Asking WinInet for compression leaves it off.
    EXPECT_FALSE(winInet->GetEnabledCompression());

    // The WinHTTP and Indy kinds follow redirects; the WinInet kind leaves them to the caller.
    RawHttpServer server([](const RawRequest& r) {
        // Any request other than GET /final gets a 302 to /final. rfind at position 0 tests for a
        // prefix.
        return r.RequestLine().rfind("GET /final", 0) == 0 ? HttpResponse(200, "final")
                                                           : HttpResponse(302, "", "Location: /final\r\n");
    });
    std::string followed;
    indy->Get(server.Url("/start"), &followed);
    EXPECT_EQ(followed, "final");
    indy.reset();  // the server serves one connection at a time, and this one is kept alive
    auto winHttp = WinHttp();
    std::string followedToo;
    winHttp->Get(server.Url("/start"), &followedToo);
    EXPECT_EQ(winHttp->GetResponseCode(), 200);
    EXPECT_EQ(followedToo, "final");
    // Released for the same reason as indy above, before WinInet uses the server.
    winHttp.reset();
    std::string notFollowed;
    winInet->Get(server.Url("/start"), &notFollowed);
    // WinInet hands back the 302 itself instead of requesting /final.
    EXPECT_EQ(winInet->GetResponseCode(), 302);
}

// Certificates are made once for the suite; the test authority is trusted through CURL_CA_BUNDLE.
class HttpConnectionTls : public testing::Test {
protected:
    // The certificates live in a static raw pointer, created once per suite and set back to null
    // after deletion.
    static void SetUpTestSuite() { certificates_ = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete certificates_;
        certificates_ = nullptr;
    }
    // Overwrite flag 1 replaces any existing value. TearDown removes the variable, so later tests
    // run without the test authority.
    void SetUp() override { setenv("CURL_CA_BUNDLE", certificates_->CaFile().c_str(), 1); }
    void TearDown() override { unsetenv("CURL_CA_BUNDLE"); }

    // A fresh loaded client per call keeps one call's verify setting from reaching the next. The
    // call returns the response body.
    static std::string PostThrough(const std::string& url, bool verifyCert) {
        auto client = LoadedClient();
        client->SetVerifyCert(verifyCert);
        return client->CreateResource(url).PostContent("x");
    }

    static TestCertificates* certificates_;
};

TestCertificates* HttpConnectionTls::certificates_ = nullptr;

TEST_F(HttpConnectionTls, ValidCertificateFromTheTrustedAuthorityIsAccepted) {
    TlsTestServer server(certificates_->Valid());
    EXPECT_EQ(PostThrough(server.Url(), true), "ok");
    // The same server is also reached under the name localhost, and the certificate passes there
    // too.
    EXPECT_EQ(PostThrough(server.Url("localhost"), true), "ok");
}

TEST_F(HttpConnectionTls, VerificationRefusesBadCertificatesWithTheirOwnMessages) {
    struct Case {
        ServerCertificate certificate;
        std::string message;
    };
    const Case cases[] = {
        {certificates_->Expired(), "The date in the certificate is invalid or has expired"},
        {certificates_->Issue("not_yet_valid", "DNS:localhost,IP:127.0.0.1", 2, 30),
         "The date in the certificate is invalid or has expired"},
        {certificates_->OtherHost(), "The host name in the certificate is invalid or does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate.certificateFile.filename().string());
        TlsTestServer server(c.certificate);
        EXPECT_THROW_MESSAGE(PostThrough(server.Url(), true), EHTTPVerifyCertError, c.message);
        // Each bad certificate is accepted once verification is off.
        EXPECT_EQ(PostThrough(server.Url(), false), "ok");
    }
}

TEST_F(HttpConnectionTls, TheCertificateCheckReachesEveryClientSharingTheSettings) {
    TlsTestServer server(certificates_->Expired());
    auto main = LoadedClient();
    TRestClient extra("RestClient2");
    // extra takes its settings from main. Changing main's verify flag afterwards still changes
    // what extra does, so the setting is shared, not copied.
    extra.UseSettingsOf(*main);
    main->SetVerifyCert(false);
    EXPECT_EQ(extra.CreateResource(server.Url()).PostContent("x"), "ok");
    main->SetVerifyCert(true);
    EXPECT_THROW(extra.CreateResource(server.Url()).PostContent("x"), EHTTPVerifyCertError);
}

TEST_F(HttpConnectionTls, UnknownAuthorityPassesAsTheTransportError) {
    TlsTestServer server(certificates_->Valid());
    // Removing the variable after SetUp leaves the authority untrusted. That failure arrives as
    // EWinHttpException with code 12045, not as EHTTPVerifyCertError.
    unsetenv("CURL_CA_BUNDLE");
    EXPECT_THAT([&] { PostThrough(server.Url(), true); },
                Throws<EWinHttpException>(Field(&EWinHttpException::ErrorCode, 12045)));
    EXPECT_EQ(PostThrough(server.Url(), false), "ok");
}

TEST_F(HttpConnectionTls, WinInetKindHasItsOwnCertificateMessages) {
    TlsTestServer server(certificates_->Expired());
    // The WinInet connection is used directly, without a client, and rejects the expired
    // certificate with its own message.
    auto connection = THttpConnectionFactory::CreateConnection(THttpConnectionType::hctWinInet);
    EXPECT_THROW_MESSAGE(
        connection->Post(server.Url(), "x", nullptr), EHTTPVerifyCertError,
        "SSL certificate date that was received from the server is bad. The certificate is expired.");
}

}  // namespace
}  // namespace quorvel::rest
