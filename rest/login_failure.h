#pragma once

#include <exception>
#include <string>

namespace quorvel::rest {

// The certificate bundle this process verifies servers with: CURL_CA_BUNDLE when set, otherwise
// libcurl's own default.
std::string CaBundleInUse();

// The service's own reason in an error answer's body (Windows-1252): the text of its "erro",
// "error" or "message" member, or a short plain body as it is; empty when there is none.
std::string ReasonInAnswer(const std::string& body);

// The explanation (common/explicacoes) of a failed login at url + "/sessions" with login; empty
// for a failure that has none of its own.
std::string ExplicarFalhaDeLogin(const std::exception& failure, const std::string& url,
                                 const std::string& login);

}  // namespace quorvel::rest
