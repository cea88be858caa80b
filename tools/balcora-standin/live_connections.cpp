/*
 * Finds this process's server-side connections on a port by walking the open descriptors under
 * /proc/self/fd, then shuts each down in both directions. A descriptor qualifies only as a socket
 * bound to IPv4 loopback on that port with a peer, and it stays open for its owner to close.
 */
#include "tools/balcora-standin/live_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace quorvel::standin {

namespace {

bool IsAcceptedConnection(int fd, int port) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port || ntohl(local.sin_addr.s_addr) != INADDR_LOOPBACK)
        return false;
    sockaddr_in peer{};
    length = sizeof peer;
    // Only connected sockets have a peer: this leaves out the listening socket.
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace

void ShutDownConnectionsTo(int port) {
    std::error_code error;
    // When the directory cannot be opened the iterator starts at its end and nothing is shut down;
    // the descriptor the iterator itself holds fails the socket check.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
        if (IsAcceptedConnection(fd, port)) shutdown(fd, SHUT_RDWR);
    }
}

}  // namespace quorvel::standin
