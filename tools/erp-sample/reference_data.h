#pragma once

#include <string>
#include <vector>

namespace quorvel::erp_sample {

// Where the sample's general-parameter record points the integration.
struct ServiceSettings {
    std::string Url;
    std::string Login;
    std::string Password;
};

// Inserts of the fixed reference rows (payment means and terms, waiters, cost centres, banks,
// units, groups, person groups) and of the three parameter records. Every row carries an
// explicit modification time, so the session must keep written values (QRV_KEEP).
std::vector<std::string> ReferenceStatements(const ServiceSettings& service);

}  // namespace quorvel::erp_sample
