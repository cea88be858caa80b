/*
 * Stores the request settings of a connection and funnels the five HTTP methods into the kind's
 * Exchange. The setters only record values and return the connection for chaining. A setting
 * therefore takes effect at the next exchange, when MakeRequest copies it into a CurlRequest.
 */
#include "rest/curl_http_connection.h"

#include <utility>

namespace quorvel::rest {

IHttpConnection& CurlHttpConnection::SetAcceptTypes(const std::string& acceptTypes) {
    acceptTypes_ = acceptTypes;
    return *this;
}

IHttpConnection& CurlHttpConnection::SetContentTypes(const std::string& contentTypes) {
    contentTypes_ = contentTypes;
    return *this;
}

IHttpConnection& CurlHttpConnection::SetAcceptedLanguages(const std::string& acceptedLanguages) {
    acceptedLanguages_ = acceptedLanguages;
    return *this;
}

IHttpConnection& CurlHttpConnection::SetHeaders(const std::vector<std::string>& headers) {
    headers_ = headers;
    return *this;
}

IHttpConnection& CurlHttpConnection::ConfigureTimeout(const TTimeOut& timeOut) {
    timeOut_ = timeOut;
    return *this;
}

IHttpConnection& CurlHttpConnection::ConfigureProxyCredentials(const TProxyCredentials& proxyCredentials) {
    proxyCredentials_ = proxyCredentials;
    return *this;
}

IHttpConnection& CurlHttpConnection::SetOnAsyncRequestProcess(TAsyncRequestProcessEvent value) {
    progressEvent_ = std::move(value);
    return *this;
}

void CurlHttpConnection::SetOnConnectionLost(THTTPConnectionLostEvent connectionLostEvent) {
    onConnectionLost_ = std::move(connectionLostEvent);
}

void CurlHttpConnection::Get(const std::string& url, std::string* response) {
    // Get passes no content, so the request carries no body.
    Exchange("GET", url, nullptr, response);
}

void CurlHttpConnection::Post(const std::string& url, const std::string& content, std::string* response) {
    Exchange("POST", url, &content, response);
}

void CurlHttpConnection::Put(const std::string& url, const std::string& content, std::string* response) {
    Exchange("PUT", url, &content, response);
}

void CurlHttpConnection::Patch(const std::string& url, const std::string& content, std::string* response) {
    Exchange("PATCH", url, &content, response);
}

void CurlHttpConnection::Delete(const std::string& url, const std::string& content, std::string* response) {
    Exchange("DELETE", url, &content, response);
}

// The header lines are rebuilt from the stored settings on each call. An empty accept or content
// type becomes a bare "Accept:" or "Content-Type:", and each "name=value" entry becomes its own
// header.
CurlRequest CurlHttpConnection::MakeRequest(const char* method, const std::string& url,
                                            const std::string* content) const {
    CurlRequest request;
    request.method = method;
    request.url = url;
    // Only the address of the caller's content is kept, so that string must outlive the run of
    // this request.
    request.body = content;
    request.headerLines = BuildHeaderLines(acceptTypes_, acceptedLanguages_, contentTypes_, headers_);
    request.timeOut = timeOut_;
    request.verifyCert = verifyCert_;
    request.proxyCredentials = proxyCredentials_;
    request.limits = limits_;
    return request;
}

}  // namespace quorvel::rest
