/*
 * Builds the client's exception messages; an HTTP error's message carries only the status, while
 * its body is kept apart in ErrorMessage.
 */
#include "rest/rest_errors.h"

#include <utility>

namespace quorvel::rest {

EHTTPError::EHTTPError(int statusCode, std::string errorMessage)
    : common::Exception("HTTP Error: " + std::to_string(statusCode)),
      StatusCode(statusCode),
      ErrorMessage(std::move(errorMessage)) {}

EInvalidHttpConnectionConfiguration::EInvalidHttpConnectionConfiguration()
    : ERestClientException(
          "ConnectionType is set to Custom but OnCustomCreateConnection event is not implemented.") {}

ECustomCreateConnectionException::ECustomCreateConnectionException()
    : ERestClientException("HttpConnection not supplied by OnCustomCreateConnection") {}

// The client name prefixes the message: a client named "Api" gives "Api: Connection is not
// active."
EInactiveConnection::EInactiveConnection(const std::string& clientName)
    : ERestClientException(clientName + ": Connection is not active.") {}

}  // namespace quorvel::rest
