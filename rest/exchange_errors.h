#pragma once

#include <cstddef>
#include <string>

#include "common/exception.h"

namespace quorvel::rest {

// The server's answer grew beyond the exchange's size limit and the exchange was abandoned:
// "The server's answer is larger than 32 MB; the exchange was abandoned" (the limit in whole
// megabytes when it is a whole number of them, in bytes otherwise).
class EHTTPAnswerTooLarge : public common::Exception {
public:
    explicit EHTTPAnswerTooLarge(std::size_t answerBytes);
};

// A proxy refused the exchange: it refused the tunnel, or asked for proxy authentication. The
// message names the proxy by host and port, never with its credentials, and gives its status:
// "The proxy server 10.0.0.1:3128 refused the connection with status 407".
class EHTTPProxyError : public common::Exception {
public:
    EHTTPProxyError(const std::string& proxyAddress, int statusCode);

    int StatusCode;
};

}  // namespace quorvel::rest
