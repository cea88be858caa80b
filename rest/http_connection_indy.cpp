/*
 * Runs each request of the synchronous alternative connection through the shared libcurl transfer,
 * with redirects followed, and turns any failure into EIndyHttpException.
 */
#include "rest/http_connection_indy.h"

namespace quorvel::rest {

EIndyHttpException::EIndyHttpException(const std::string& text, int transportCode)
    : common::Exception(text), TransportCode(transportCode) {}

IHttpConnection& THttpConnectionIndy::SetAsync(bool value) {
    if (value) throw common::Exception("Async requests not implemented for Indy.");
    return *this;
}

void THttpConnectionIndy::Exchange(const char* method, const std::string& url, const std::string* content,
                                   std::string* response) {
    CurlRequest request = MakeRequest(method, url, content);
    request.followRedirects = true;
    // Zero lifts the send bound; the other timeouts keep the values MakeRequest gave them.
    request.timeOut.SendTimeout = 0;
    std::string body;
    // The body is collected apart, so a failed exchange appends nothing to the caller's response.
    const CurlResult result = transfer_.Perform(request, response != nullptr ? &body : nullptr);
    if (result.code != CURLE_OK) throw EIndyHttpException(result.errorText, result.code);
    if (response != nullptr) response->append(body);
}

}  // namespace quorvel::rest
