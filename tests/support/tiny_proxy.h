#pragma once

#include <sys/types.h>

#include <string>

namespace quorvel::test_support {

// A real forward proxy on a loopback port: Debian's tinyproxy, started by the test and ended with
// this object. It asks for proxy authentication with the one account given; its configuration,
// log and pid file live in a temporary folder of its own. Forwards to any port, tunnels included.
// Raises std::runtime_error when the program is missing or does not start listening.
class TinyProxy {
public:
    TinyProxy(const std::string& user, const std::string& password);
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>", the form the proxy variables take.
    std::string Url() const;

private:
    // Ends the proxy (it is our own child) and removes its folder.
    void Stop() noexcept;

    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace quorvel::test_support
