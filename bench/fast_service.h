#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::bench {

// A minimal HTTP/1.1 service on 127.0.0.1 for throughput measurements: it answers as fast as a
// loopback socket allows, so that what is timed is the client.
//
//   POST /sessions        -> 200 {"token": "bench"}
//   POST /<resource>      -> 201 {"<key member>": <next identifier>}
//   PUT  /<resource>/<id> -> 200 {}
//
// Connections are kept alive. While a capture file is set, every data request (not the login)
// is appended to it in arrival order, for the bare client loop to send again.
class FastService {
public:
    // keyMembers: the key member each resource answers a creation with.
    explicit FastService(std::map<std::string, std::string> keyMembers);
    ~FastService();
    FastService(const FastService&) = delete;
    FastService& operator=(const FastService&) = delete;

    std::string BaseUrl() const;
    // An empty path stops capturing (and closes the file).
    void CaptureTo(const std::string& path);
    // Data requests answered since construction.
    long Requests() const { return requests_.load(); }

private:
    void Listen();
    void Serve(int socket);
    std::string Answer(const std::string& method, const std::string& target, const std::string& body);

    const std::map<std::string, std::string> keyMembers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<long> requests_{0};
    std::atomic<long> nextId_{1000};
    std::mutex captureMutex_;
    std::FILE* capture_ = nullptr;
    std::mutex socketsMutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// One captured request as the capture file holds it.
struct CapturedRequest {
    std::string method;
    std::string target;       // path and query, from the first '/'
    std::string contentType;  // empty when the request had none
    std::string authorization;
    std::string body;
};

// Reads the next request of a capture file; false at its end.
bool ReadCaptured(std::FILE* file, CapturedRequest& request);

}  // namespace quorvel::bench
