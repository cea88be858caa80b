/*
 * Carries the main connection's requests over the libcurl transfer and maps how each one ended
 * onto exceptions. Exchange runs the request, checks for a proxy refusal and an oversized answer,
 * then classifies the libcurl result. A lost connection goes to the connection-lost event, and a
 * retry loops back for a new attempt. In asynchronous mode a keepGoing callback lets
 * CancelRequest, possibly on another thread, or the progress event stop the transfer, and
 * inProgress_ tells CancelRequest when it has ended.
 */
#include "rest/http_connection_win_http.h"

#include <chrono>
#include <thread>

#include "rest/exchange_errors.h"
#include "rest/transport_failure.h"

namespace quorvel::rest {
namespace {

std::string FailureText(TransportFailure failure, const std::string& transportText) {
    switch (failure) {
        case TransportFailure::Timeout: return "The operation timed out";
        case TransportFailure::NameNotResolved: return "The server name or address could not be resolved";
        case TransportFailure::CannotConnect: return "A connection with the server could not be established";
        case TransportFailure::ConnectionAborted:
            return "The connection with the server was terminated abnormally";
        case TransportFailure::UnknownAuthority:
            return "A certificate was issued by an unknown certificate authority";
        default: return transportText;
    }
}

// Only these three failures are offered to the connection-lost event; every other failure raises
// at once.
bool IsConnectionLost(TransportFailure failure) {
    return failure == TransportFailure::Timeout || failure == TransportFailure::NameNotResolved ||
           failure == TransportFailure::CannotConnect;
}

}  // namespace

// A recognised error number goes in the parentheses, otherwise libcurl's code as "(libcurl
// <code>)", e.g. "The operation timed out (12002)".
EWinHttpException::EWinHttpException(int errorCode, int transportCode, const std::string& text)
    : common::Exception(text + (errorCode != 0 ? " (" + std::to_string(errorCode) + ")"
                                               : " (libcurl " + std::to_string(transportCode) + ")")),
      ErrorCode(errorCode),
      TransportCode(transportCode) {}

IHttpConnection& THttpConnectionWinHttp::SetAsync(bool value) {
    asynchronous_ = value;
    return *this;
}

void THttpConnectionWinHttp::CancelRequest() {
    if (!asynchronous_) return;
    // The flag is set again on every pass because each attempt of Exchange clears it before
    // starting; polling until inProgress_ drops makes this call wait for the exchange to end.
    while (inProgress_) {
        cancelRequested_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void THttpConnectionWinHttp::Exchange(const char* method, const std::string& url, const std::string* content,
                                      std::string* response) {
    CurlRequest request = MakeRequest(method, url, content);
    request.followRedirects = true;
    if (asynchronous_) {
        // Once CancelRequest or the progress event asks to cancel, cancelRequested_ stays set, so
        // every later poll also returns false and libcurl aborts.
        request.keepGoing = [this] {
            bool cancel = cancelRequested_;
            if (progressEvent_) progressEvent_(cancel);
            if (cancel) cancelRequested_ = true;
            return !cancelRequested_;
        };
    }

    for (;;) {
        // Cleared per attempt, so a cancel left over from an earlier attempt does not stop a
        // retry.
        cancelRequested_ = false;
        // The body reaches the caller only from a complete exchange, never half of a failed one.
        std::string body;
        CurlResult result;
        {
            inProgress_ = true;
            // Clears inProgress_ whenever the block is left, even if Perform throws, so
            // CancelRequest can stop waiting.
            struct InProgressEnd {
                std::atomic<bool>& flag;
                ~InProgressEnd() { flag = false; }
            } inProgressEnd{inProgress_};
            result = transfer_.Perform(request, response != nullptr ? &body : nullptr);
        }

        // The proxy's refusal and an oversized answer say more than the transport failure they end in.
        if (result.proxyStatus != 0) throw EHTTPProxyError(result.proxyAddress, result.proxyStatus);
        if (result.answerTooLarge) throw EHTTPAnswerTooLarge(request.limits.AnswerBytes);
        const TransportFailure failure = ClassifyFailure(result);
        switch (failure) {
            case TransportFailure::None:
                if (response != nullptr) response->append(body);
                return;
            case TransportFailure::Cancelled: throw common::SilentAbort();
            case TransportFailure::CertificateDate:
                throw EHTTPVerifyCertError("The date in the certificate is invalid or has expired");
            case TransportFailure::CertificateName:
                throw EHTTPVerifyCertError("The host name in the certificate is invalid or does not match");
            case TransportFailure::RevocationCheck:
                throw EHTTPVerifyCertError(
                    "Unable to validate the revocation of the SSL certificate because the revocation server "
                    "is unavailable");
            default: break;
        }

        // Built before the lost-connection check so that the event sees the same exception object
        // that is later raised.
        EWinHttpException error(FailureNumber(failure), result.code, FailureText(failure, result.errorText));
        if (!IsConnectionLost(failure)) throw error;
        THTTPRetryMode retryMode = THTTPRetryMode::hrmRaise;
        if (onConnectionLost_) onConnectionLost_(&error, retryMode);
        if (retryMode == THTTPRetryMode::hrmRaise) throw error;
        // hrmIgnore returns with nothing appended to response; hrmRetry loops to a fresh attempt
        // with the same request.
        if (retryMode == THTTPRetryMode::hrmIgnore) return;
    }
}

}  // namespace quorvel::rest
