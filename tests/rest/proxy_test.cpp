// Through a real forward proxy (tinyproxy) that asks for authentication: the right account
// delivers; a missing or wrong one is reported as the proxy's refusal, naming the proxy and its
// status, never its credentials.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rest/exchange_errors.h"
#include "rest/proxy_environment.h"
#include "rest_test_support.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tiny_proxy.h"
#include "tests/support/tls_test_server.h"

namespace quorvel::rest {
namespace {

using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;
using test_support::TestCertificates;
using test_support::TinyProxy;
using test_support::TlsTestServer;

class ThroughProxy : public testing::Test {
protected:
    ThroughProxy() : proxy("quorvel", "s3gredo-do-proxy") {}
    void TearDown() override {
        for (const char* name : {"https_proxy", "http_proxy", "CURL_CA_BUNDLE"}) unsetenv(name);
    }

    std::string Refusal(int status) const {
        return "The proxy server 127.0.0.1:" + std::to_string(proxy.Port()) +
               " refused the connection with status " + std::to_string(status);
    }

    static std::string Post(const std::string& url, const TProxyCredentials& credentials) {
        auto client = LoadedClient();
        client->ProxyCredentials() = credentials;
        return client->CreateResource(url).PostContent("x");
    }

    TinyProxy proxy;
};

TEST_F(ThroughProxy, HttpsTunnelDeliversWithTheRightAccountAndNamesTheProxyOtherwise) {
    TestCertificates certificates;
    const TlsTestServer server(certificates.Valid());
    setenv("CURL_CA_BUNDLE", certificates.CaFile().c_str(), 1);
    setenv("https_proxy", proxy.Url().c_str(), 1);

    EXPECT_EQ(Post(server.Url(), {"quorvel", "s3gredo-do-proxy"}), "ok");
    EXPECT_THROW_MESSAGE(Post(server.Url(), {}), EHTTPProxyError, Refusal(407));
    EXPECT_THROW_MESSAGE(Post(server.Url(), {"quorvel", "errada"}), EHTTPProxyError, Refusal(401));
}

TEST_F(ThroughProxy, PlainHttpRequestRefusedForWantOfAnAccountNamesTheProxy) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "ok"); });
    setenv("http_proxy", proxy.Url().c_str(), 1);

    EXPECT_EQ(Post(server.Url("/r"), {"quorvel", "s3gredo-do-proxy"}), "ok");
    EXPECT_THROW_MESSAGE(Post(server.Url("/r"), {}), EHTTPProxyError, Refusal(407));
    ASSERT_EQ(server.Requests().size(), 1u);
}

TEST(ProxyEnvironment, NamesTheProxyByHostAndPortOnly) {
    const struct {
        const char* variable;
        const char* value;
        const char* url;
        const char* address;
    } cases[] = {
        {"https_proxy", "http://usuario:senha@proxy.loja:3128/", "https://servico/", "proxy.loja:3128"},
        {"HTTPS_PROXY", "proxy.loja", "https://servico/", "proxy.loja:1080"},
        {"http_proxy", "http://10.0.0.1:8080", "http://servico/", "10.0.0.1:8080"},
        {"all_proxy", "socks5://u:p@[::1]:1081", "https://servico/", "[::1]:1081"},
        {"http_proxy", "http://10.0.0.1:8080", "https://servico/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        setenv(c.variable, c.value, 1);
        EXPECT_EQ(ProxyAddressFor(c.url), c.address);
        unsetenv(c.variable);
    }
}

}  // namespace
}  // namespace quorvel::rest
