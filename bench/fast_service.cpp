#include "bench/fast_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace quorvel::bench {

namespace {

// Returns the named header's value, matched without regard to case and with leading spaces
// removed, or empty when the header is absent. The search starts after the first CRLF, which skips
// the request line, and stops at a line with no closing CRLF. E.g. "Content-Length: 12\r\n" with
// name "Content-Length" yields "12".
std::string HeaderValue(const std::string& head, const char* name) {
    const std::size_t length = std::strlen(name);
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size()) {
        const std::size_t start = line + 2;
        const std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos) break;
        // The ':' must sit exactly at the name's length, so a longer header name sharing the
        // prefix, such as "Content-Length-X", does not match.
        if (end - start > length && head[start + length] == ':' &&
            strncasecmp(head.c_str() + start, name, length) == 0) {
            std::size_t value = start + length + 1;
            while (value < end && head[value] == ' ') ++value;
            return head.substr(value, end - value);
        }
        line = end;
    }
    return std::string();
}

// A field is its size written as raw size_t bytes, followed by the bytes themselves. ReadField
// reads the same layout back, so both ends need the same size_t width and byte order.
void WriteField(std::FILE* file, const std::string& text) {
    const std::size_t size = text.size();
    std::fwrite(&size, sizeof size, 1, file);
    std::fwrite(text.data(), 1, size, file);
}

bool ReadField(std::FILE* file, std::string& text) {
    std::size_t size = 0;
    if (std::fread(&size, sizeof size, 1, file) != 1) return false;
    // A zero-length field reads nothing after its size. A short read returns false, which ends a
    // replay as if the file had ended.
    text.resize(size);
    return size == 0 || std::fread(text.data(), 1, size, file) == size;
}

bool SendAll(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // With MSG_NOSIGNAL, a write to a closed peer returns an error instead of raising SIGPIPE.
        // send may write only part of the data, hence the loop.
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadCaptured(std::FILE* file, CapturedRequest& request) {
    return ReadField(file, request.method) && ReadField(file, request.target) &&
           ReadField(file, request.contentType) && ReadField(file, request.authorization) &&
           ReadField(file, request.body);
}

FastService::FastService(std::map<std::string, std::string> keyMembers) : keyMembers_(std::move(keyMembers)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("cannot open a socket");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0, so bind picks a free port, and getsockname reads it back into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, after listener_ and port_ are set, because Listen uses the listener at once.
    acceptor_ = std::thread([this] { Listen(); });
}

FastService::~FastService() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lock(socketsMutex_);
        for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
    }
    // The acceptor is joined before the workers, so workers_ no longer grows while it is being
    // iterated.
    acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    ::close(listener_);
    CaptureTo(std::string());
}

std::string FastService::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FastService::CaptureTo(const std::string& path) {
    std::lock_guard<std::mutex> lock(captureMutex_);
    if (capture_ != nullptr) std::fclose(capture_);
    capture_ = nullptr;
    if (path.empty()) return;
    capture_ = std::fopen(path.c_str(), "wb");
    if (capture_ == nullptr) throw std::runtime_error("cannot write " + path);
}

void FastService::Listen() {
    while (!stopping_) {
        const int socket = ::accept(listener_, nullptr, nullptr);
        // A failed accept is retried. After shutdown, accept keeps failing and the loop ends on
        // stopping_.
        if (socket < 0) continue;
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard<std::mutex> lock(socketsMutex_);
        // Checked again under the lock the destructor holds while it shuts sockets down. A
        // connection accepted during shutdown is therefore closed here instead of being left open
        // unnoticed.
        if (stopping_) {
            ::close(socket);
            break;
        }
        sockets_.push_back(socket);
        workers_.emplace_back([this, socket] { Serve(socket); });
    }
}

void FastService::Serve(int socket) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        std::size_t headEnd;
        // Reads until the blank line that ends the head. Bytes past it, such as the body or a
        // following request, stay in buffer for the steps below.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Keeping the last header's CRLF (headEnd + 2) lets HeaderValue find that header too.
        const std::string head = buffer.substr(0, headEnd + 2);
        const std::string lengthText = HeaderValue(head, "Content-Length");
        const std::size_t bodyLength = lengthText.empty() ? 0 : std::stoul(lengthText);
        while (buffer.size() < headEnd + 4 + bodyLength) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        const std::string body = buffer.substr(headEnd + 4, bodyLength);
        // Only this request's bytes are removed, so a following request that has already arrived
        // is handled on the next turn without another recv.
        buffer.erase(0, headEnd + 4 + bodyLength);

        const std::size_t methodEnd = head.find(' ');
        const std::size_t targetEnd = head.find(' ', methodEnd + 1);
        const std::string method = head.substr(0, methodEnd);
        const std::string target = head.substr(methodEnd + 1, targetEnd - methodEnd - 1);
        // The login is neither counted nor captured, so a replay sends only data requests.
        if (target != "/sessions") {
            ++requests_;
            std::lock_guard<std::mutex> lock(captureMutex_);
            if (capture_ != nullptr) {
                WriteField(capture_, method);
                WriteField(capture_, target);
                WriteField(capture_, HeaderValue(head, "Content-Type"));
                WriteField(capture_, HeaderValue(head, "Authorization"));
                WriteField(capture_, body);
            }
        }
        if (!SendAll(socket, Answer(method, target, body))) return;
    }
}

// The resource is the first path segment: "/pessoas/1005" gives "pessoas" with slash set, and
// "/pessoas" gives slash == npos. POST on a bare collection creates, PUT with an identifier
// updates, and every other request, including one for an unknown resource, gets 404. nextId_ is
// atomic, so concurrent workers hand out distinct identifiers starting at 1000.
std::string FastService::Answer(const std::string& method, const std::string& target, const std::string&) {
    int status = 404;
    std::string reason = "Not Found";
    std::string body = "{\"erro\": \"nao encontrado\"}";
    const std::size_t slash = target.find('/', 1);
    const std::string resource = target.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    if (method == "POST" && target == "/sessions") {
        status = 200;
        reason = "OK";
        body = "{\"token\": \"bench\"}";
    } else if (const auto key = keyMembers_.find(resource); key != keyMembers_.end()) {
        if (method == "POST" && slash == std::string::npos) {
            status = 201;
            reason = "Created";
            body = "{\"" + key->second + "\": " + std::to_string(nextId_++) + "}";
        } else if (method == "PUT" && slash != std::string::npos) {
            status = 200;
            reason = "OK";
            body = "{}";
        }
    }
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace quorvel::bench
