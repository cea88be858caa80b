#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quorvel::standin {

struct Account {
    std::string Email;
    std::string Password;
};

struct StandinOptions {
    // 0 lets the operating system choose a free port; Port() tells which one.
    int Port = 0;
    // Both set: the service speaks HTTPS with this certificate and private key (PEM files).
    std::string CertFile;
    std::string KeyFile;
    std::vector<Account> Accounts;
    std::chrono::seconds TokenLifetime{3600};
    // First identifier handed out by every resource; far from the ERP's own keys so that a client
    // mixing up local keys and remote identifiers is caught.
    int IdBase = 1000;
};

}  // namespace quorvel::standin
