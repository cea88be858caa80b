#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rest/exchange_limits.h"
#include "rest/http_connection.h"

namespace quorvel::rest {

// Everything one exchange needs, already in libcurl's terms.
struct CurlRequest {
    const char* method = "GET";
    std::string url;
    const std::string* body = nullptr;     // null or empty: no body
    std::vector<std::string> headerLines;  // "Name: value" lines, see BuildHeaderLines
    TTimeOut timeOut;
    bool verifyCert = true;
    // Redirects are followed by the rules of RedirectTarget, at most MaxRedirects of them; the
    // Authorization header goes only to the origin it was meant for.
    bool followRedirects = false;
    ExchangeLimits limits;
    TProxyCredentials proxyCredentials;
    // Polled while the exchange runs; returning false aborts it (CURLE_ABORTED_BY_CALLBACK).
    std::function<bool()> keepGoing;
};

// How libcurl ended the exchange. verifyResult is the certificate verdict of this exchange
// (meaningful only when code is CURLE_PEER_FAILED_VERIFICATION); errorText is set on failure only.
// answerTooLarge: the body outgrew the limit (code is then CURLE_WRITE_ERROR). proxyStatus: the
// status with which a proxy refused the exchange (its answer to the tunnel request, or a 407), 0
// otherwise; proxyAddress names that proxy as "host:port".
struct CurlResult {
    CURLcode code = CURLE_OK;
    long verifyResult = 0;
    std::string errorText;
    bool answerTooLarge = false;
    int proxyStatus = 0;
    std::string proxyAddress;
};

// One libcurl easy handle, reused for every exchange so that the connection to the server stays
// alive between requests. Not for use by two threads at once.
class CurlTransfer {
public:
    CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Runs the exchange, following its redirects when asked to; the body of the final answer is
    // appended to response when it is not null, and nothing is appended when the exchange fails.
    // Never throws for a failed exchange: the result says how it ended.
    CurlResult Perform(const CurlRequest& request, std::string* response);

    // Status code of the last exchange (0 before the first, or when none was received).
    int ResponseCode() const { return responseCode_; }
    // A header of the last response, the name compared without regard to case; empty when absent.
    std::string ResponseHeader(const std::string& name) const;

private:
    struct HandleDeleter {
        void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
    };
    using Clock = std::chrono::steady_clock;
    // One request and its answer, to url; the body goes to response when it is not null.
    CurlResult PerformOnce(const CurlRequest& request, const std::string& url,
                           const std::vector<std::string>& headerLines, Clock::time_point deadline,
                           std::string* response);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);

    std::unique_ptr<CURL, HandleDeleter> handle_;
    int responseCode_ = 0;
    // Where the last answer redirects to, resolved against its request's URL; empty when it does not.
    std::string redirectUrl_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
};

// The header lines of a request: Accept, Accept-Language and Content-Type only when their texts are
// not empty (libcurl's own defaults for Accept and Content-Type are suppressed), "Expect:" always
// empty, then each "name=value" line split at its first "=". Raises common::Exception for a header
// that cannot be sent as given (empty name, or a CR or LF that would start a header of its own).
std::vector<std::string> BuildHeaderLines(const std::string& acceptTypes,
                                          const std::string& acceptedLanguages,
                                          const std::string& contentTypes,
                                          const std::vector<std::string>& headers);

}  // namespace quorvel::rest
