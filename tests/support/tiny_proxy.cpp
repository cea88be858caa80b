/*
 * Runs tinyproxy as a child process on a loopback port with basic authentication, for tests that
 * go through an HTTP proxy. The constructor writes a configuration into a fresh temporary folder,
 * forks and runs the proxy in the foreground, then tries to connect until the proxy accepts. Stop
 * sends SIGTERM, reaps the child and removes the folder; it runs from the destructor and after a
 * failed start.
 */
#include "tests/support/tiny_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/raw_http_server.h"

namespace quorvel::test_support {
namespace {

constexpr const char* Program = "/usr/bin/tinyproxy";

// A successful connect shows that something listens; the socket is closed at once.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& user, const std::string& password) {
    if (access(Program, X_OK) != 0)
        throw std::runtime_error(std::string(Program) + " is missing (scripts/setup installs tinyproxy-bin)");
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-proxy-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the proxy's folder");
    folder_ = pattern;
    // A port that was free a moment ago; the proxy binds it itself from the configuration.
    port_ = ClosedPort();
    const std::string config = folder_ + "/tinyproxy.conf";
    {
        // No ConnectPort line: tunnels to any port, as the test servers use ports the system picks.
        std::ofstream file(config);
        file << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
             << "BasicAuth " << user << " " << password << "\n"
             << "LogLevel Info\nLogFile \"" << folder_ << "/tinyproxy.log\"\nPidFile \"" << folder_
             << "/tinyproxy.pid\"\n";
    }
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start tinyproxy");
    if (pid_ == 0) {
        // In the foreground, so that the pid is the proxy's own and ending it ends the proxy.
        execl(Program, Program, "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit leaves the parent's copied buffers and exit handlers
        // alone, and 127 is the shell's code for a command that cannot run.
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(port_)) {
        int status = 0;
        // A child that has already exited, or 10 seconds without a listener, ends the wait; Stop
        // then reaps the child and removes the folder.
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > end) {
            Stop();
            throw std::runtime_error("tinyproxy did not start listening on port " + std::to_string(port_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TinyProxy::~TinyProxy() {
    Stop();
}

void TinyProxy::Stop() noexcept {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // Setting -1 makes a later Stop skip the signal and only remove the folder.
        pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TinyProxy::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace quorvel::test_support
