#pragma once

#include <httplib.h>

#include <string>
#include <thread>

#include "tests/support/test_certificates.h"

namespace quorvel::test_support {

// An HTTPS server on a loopback port chosen by the system, answering every POST and PUT with
// 200 and "ok", until it is destroyed.
class TlsTestServer {
public:
    explicit TlsTestServer(const ServerCertificate& certificate)
        : server_(certificate.certificateFile.c_str(), certificate.keyFile.c_str()) {
        server_.set_tcp_nodelay(true);
        const auto answer = [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        };
        server_.Post(".*", answer);
        server_.Put(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TlsTestServer() {
        server_.stop();
        thread_.join();
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::string Url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port_) + "/";
    }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace quorvel::test_support
