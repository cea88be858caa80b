/*
 * Carries the synchronous alternative connection's requests over the libcurl transfer and maps how
 * each one ended onto EHTTPVerifyCertError or EInetException. A lost connection is offered to the
 * connection-lost event with no exception object; a retry loops to a new attempt with the same
 * request.
 */
#include "rest/http_connection_win_inet.h"

#include "rest/transport_failure.h"

namespace quorvel::rest {
namespace {

std::string FailureText(TransportFailure failure, const std::string& transportText) {
    switch (failure) {
        case TransportFailure::Timeout: return "The request has timed out.";
        case TransportFailure::NameNotResolved: return "The server name or address could not be resolved";
        case TransportFailure::CannotConnect: return "A connection with the server could not be established";
        case TransportFailure::ConnectionAborted:
            return "The connection with the server was terminated abnormally";
        case TransportFailure::UnknownAuthority: return "The certificate authority is invalid or incorrect";
        case TransportFailure::RevocationCheck:
            return "The revocation status of the certificate could not be checked";
        default: return transportText;
    }
}

// Unlike the main connection, an aborted connection counts as lost here and an unresolved name
// does not, so an unresolved name raises at once.
bool IsConnectionLost(TransportFailure failure) {
    return failure == TransportFailure::Timeout || failure == TransportFailure::CannotConnect ||
           failure == TransportFailure::ConnectionAborted;
}

}  // namespace

EInetException::EInetException(const std::string& text, int code)
    : common::Exception(text + " (" + std::to_string(code) + ")"), Code(code) {}

IHttpConnection& THttpConnectionWinInet::SetAsync(bool value) {
    if (value) throw common::Exception("Async requests not implemented for WinInet.");
    return *this;
}

void THttpConnectionWinInet::Exchange(const char* method, const std::string& url, const std::string* content,
                                      std::string* response) {
    // Built once outside the loop, so each retry sends exactly the same request.
    const CurlRequest request = MakeRequest(method, url, content);
    for (;;) {
        std::string body;
        const CurlResult result = transfer_.Perform(request, response != nullptr ? &body : nullptr);
        const TransportFailure failure = ClassifyFailure(result);
        switch (failure) {
            case TransportFailure::None:
                if (response != nullptr) response->append(body);
                return;
            case TransportFailure::CertificateDate:
                throw EHTTPVerifyCertError(
                    "SSL certificate date that was received from the server is bad. The certificate is "
                    "expired.");
            case TransportFailure::CertificateName:
                throw EHTTPVerifyCertError("SSL certificate common name (host name field) is incorrect.");
            // Revocation and unknown-authority failures are no certificate errors here; they fall
            // through to EInetException with their own texts.
            default: break;
        }

        const int number = FailureNumber(failure);
        if (!IsConnectionLost(failure)) {
            // The code is the recognised error number, or libcurl's code when FailureNumber gives
            // 0, so the message reads "<text> (<number>)".
            throw EInetException(FailureText(failure, result.errorText),
                                 number != 0 ? number : static_cast<int>(result.code));
        }
        THTTPRetryMode retryMode = THTTPRetryMode::hrmRaise;
        if (onConnectionLost_) onConnectionLost_(nullptr, retryMode);
        // Left at hrmRaise, the exception's text is only the error number and its code is -1; for
        // a timeout the text is "12002".
        if (retryMode == THTTPRetryMode::hrmRaise) throw EInetException(std::to_string(number), -1);
        if (retryMode == THTTPRetryMode::hrmIgnore) return;
    }
}

}  // namespace quorvel::rest
