/*
 * Runs an HTTP/1.1 server on a loopback port that the system chooses, on a thread of its own. The
 * constructor binds and listens, then starts Serve. Serve polls the listening socket every 20 ms,
 * so it notices the stopping flag the destructor sets. Each accepted connection is handled in full
 * by ServeConnection, which splits requests at the blank line and by Content-Length. It records
 * each request under the mutex for Requests and sends back the responder's bytes. The RawRequest
 * lookups split the head again on every call.
 */
#include "tests/support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvel::test_support {
namespace {

// Binding port 0 makes the system pick a free port, and getsockname reads that choice back into
// port.
int BoundLoopbackSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Only the phrase of the status line comes from here; any code not listed gets the generic
// "Status".
std::string ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// A missing header means an empty body; a value that is not a number makes std::stoul throw.
std::size_t ContentLength(const RawRequest& request) {
    const std::string value = request.Header("Content-Length");
    return value.empty() ? 0 : std::stoul(value);
}

}  // namespace

// Starts after the request line's CR LF and takes the text up to each next CR LF. Example: "GET /
// HTTP/1.1\r\nA: 1\r\n" (22 bytes) gives start 14, then the line "A: 1" ending at 20. The loop
// stops because 20 + 2 is not below 22.
std::vector<std::string> RawRequest::HeaderLines() const {
    std::vector<std::string> lines;
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", start + 2);
        lines.push_back(head.substr(start + 2, end - start - 2));
        start = end;
    }
    return lines;
}

bool RawRequest::HasHeader(const std::string& name) const {
    for (const std::string& line : HeaderLines()) {
        // The name must be followed directly by a colon, so "Host" does not match a "Hostname:"
        // line.
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            return true;
    }
    return false;
}

std::string RawRequest::Header(const std::string& name) const {
    for (const std::string& line : HeaderLines()) {
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            // Only spaces after the colon are skipped; trailing spaces stay in the value.
            const std::size_t valueStart = line.find_first_not_of(' ', name.size() + 1);
            return valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        }
    }
    return std::string();
}

RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
    listenSocket_ = BoundLoopbackSocket(port_);
    if (listen(listenSocket_, 16) != 0) {
        close(listenSocket_);
        throw std::runtime_error("listen failed");
    }
    // The thread starts last, once listenSocket_ and port_ are set, because Serve reads both.
    thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
    // join returns only after Serve sees this flag, which both wait loops check every 20 ms.
    stopping_ = true;
    thread_.join();
    close(listenSocket_);
}

std::string RawHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawRequest> RawHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpServer::Serve() {
    while (!Stopping()) {
        pollfd waiting{listenSocket_, POLLIN, 0};
        // The 20 ms timeout lets the loop re-check the stopping flag even when no client connects.
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int client = accept(listenSocket_, nullptr, nullptr);
        if (client < 0) continue;
        ++connections_;
        ServeConnection(client);
        close(client);
    }
}

void RawHttpServer::ServeConnection(int client) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        std::size_t headEnd;
        // Reads until both the head and the whole body declared by its Content-Length are in
        // pending. The head is passed with its last CR LF so that Header finds the Content-Length
        // line.
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos ||
               pending.size() < headEnd + 4 + ContentLength(RawRequest{pending.substr(0, headEnd + 2), {}})) {
            pollfd readable{client, POLLIN, 0};
            if (Stopping()) return;
            if (poll(&readable, 1, 20) <= 0) continue;
            const ssize_t received = recv(client, buffer, sizeof buffer, 0);
            if (received <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(received));
        }
        RawRequest request{pending.substr(0, headEnd + 2), {}};
        const std::size_t length = ContentLength(request);
        request.body = pending.substr(headEnd + 4, length);
        // Only this request's bytes are removed, so a pipelined next request stays at the front of
        // pending for the next turn.
        pending.erase(0, headEnd + 4 + length);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // Without a responder the connection is held open and unanswered until the destructor sets
        // the flag.
        if (!responder_) {
            while (!Stopping()) poll(nullptr, 0, 20);
            return;
        }
        const std::string response = responder_(request);
        std::size_t sent = 0;
        while (sent < response.size()) {
            // MSG_NOSIGNAL turns a peer that has gone into an error return instead of SIGPIPE, and
            // that return ends the connection.
            const ssize_t written =
                send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (written <= 0) return;
            sent += static_cast<std::size_t>(written);
        }
    }
}

// The blank line before the body is the final "\r\n" after extraHeaders. Example: status 204 with
// an empty body gives "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n".
std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// The port was free when bound; after close nothing listens on it, though the system may hand it
// out again later.
int ClosedPort() {
    int port = 0;
    close(BoundLoopbackSocket(port));
    return port;
}

}  // namespace quorvel::test_support
