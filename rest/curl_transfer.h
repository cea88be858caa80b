#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    bool followRedirects = false;
    TProxyCredentials proxyCredentials;
    // Polled while the exchange runs; returning false aborts it (CURLE_ABORTED_BY_CALLBACK).
    std::function<bool()> keepGoing;
};

// How libcurl ended the exchange. verifyResult is the certificate verdict of this exchange
// (meaningful only when code is CURLE_PEER_FAILED_VERIFICATION); errorText is set on failure only.
struct CurlResult {
    CURLcode code = CURLE_OK;
    long verifyResult = 0;
    std::string errorText;
};

// One libcurl easy handle, reused for every exchange so that the connection to the server stays
// alive between requests. Not for use by two threads at once.
class CurlTransfer {
public:
    CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Runs the exchange; the body is appended to response when it is not null. Never throws for
    // a failed exchange: the result says how it ended.
    CurlResult Perform(const CurlRequest& request, std::string* response);

    // Status code of the last exchange (0 before the first, or when none was received).
    int ResponseCode() const { return responseCode_; }
    // A header of the last response, the name compared without regard to case; empty when absent.
    std::string ResponseHeader(const std::string& name) const;

private:
    struct HandleDeleter {
        void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
    };
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);

    std::unique_ptr<CURL, HandleDeleter> handle_;
    int responseCode_ = 0;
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
