#pragma once

#include <string>

#include "common/exception.h"

namespace quorvel::rest {

// A response whose status the client counts as an error (>= 300). Message "HTTP Error: <status>";
// ErrorMessage holds the decoded response body, the server's own explanation; RetryAfter the
// answer's Retry-After header as it came (empty when absent), for a service that asks to wait.
class EHTTPError : public common::Exception {
public:
    EHTTPError(int statusCode, std::string errorMessage);

    int StatusCode;
    std::string ErrorMessage;
    std::string RetryAfter;
};

class ERestClientException : public common::Exception {
public:
    using common::Exception::Exception;
};

// ConnectionType is hctCustom but no OnCustomCreateConnection is set.
class EInvalidHttpConnectionConfiguration : public ERestClientException {
public:
    EInvalidHttpConnectionConfiguration();
};

// OnCustomCreateConnection returned no connection.
class ECustomCreateConnectionException : public ERestClientException {
public:
    ECustomCreateConnectionException();
};

// A request was sent by a client that has no connection; the message names the client.
class EInactiveConnection : public ERestClientException {
public:
    explicit EInactiveConnection(const std::string& clientName);
};

}  // namespace quorvel::rest
