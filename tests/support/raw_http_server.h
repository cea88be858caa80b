#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test_support {

// One request exactly as it arrived: the head (request line and header lines, each ended by CR LF,
// without the blank line) and the body bytes.
struct RawRequest {
    std::string head;
    std::string body;

    std::string RequestLine() const { return head.substr(0, head.find("\r\n")); }
    // The header lines without the request line, in the order they were sent.
    std::vector<std::string> HeaderLines() const;
    // Whether a header of that name (any case) was sent.
    bool HasHeader(const std::string& name) const;
    // The value of the first header of that name (any case); empty when absent.
    std::string Header(const std::string& name) const;
};

// A loopback HTTP/1.1 server that records the bytes of every request and answers with the bytes its
// responder returns. Requests on one connection are served in turn (keep-alive), connections one at a
// time. Without a responder it reads requests and never answers, until it is destroyed.
class RawHttpServer {
public:
    using Responder = std::function<std::string(const RawRequest&)>;

    explicit RawHttpServer(Responder responder);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const;
    std::vector<RawRequest> Requests() const;
    int Connections() const { return connections_; }

private:
    void Serve();
    void ServeConnection(int socket);
    bool Stopping() const { return stopping_; }

    Responder responder_;
    int listenSocket_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> connections_ = 0;
    mutable std::mutex mutex_;
    std::vector<RawRequest> requests_;
    std::thread thread_;
};

// A complete response with Content-Length; extraHeaders are whole lines, each ended by CR LF.
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders = "");

// A loopback port on which nothing listens (bound once, then closed).
int ClosedPort();

}  // namespace quorvel::test_support
