#pragma once

#include <atomic>
#include <string>

#include "common/exception.h"
#include "rest/curl_http_connection.h"

namespace quorvel::rest {

// A failed exchange of THttpConnectionWinHttp that is not a certificate refusal. ErrorCode is the
// error number of a recognised failure (12002 timeout, 12007 name not resolved, 12029 cannot
// connect, 12030 connection aborted, 12045 unknown certificate authority), 0 otherwise;
// TransportCode is libcurl's code. The message ends with the number in parentheses.
class EWinHttpException : public common::Exception {
public:
    EWinHttpException(int errorCode, int transportCode, const std::string& text);

    int ErrorCode;
    int TransportCode;
};

// The connection every request of the program goes through. Never asks for compressed answers.
// Follows redirects (see RedirectTarget); the status and body are those of the final answer.
// A proxy's refusal raises EHTTPProxyError, an answer beyond the size limit EHTTPAnswerTooLarge.
// A lost connection (timeout, unresolved name, refused connection) is offered to the
// connection-lost event, which may retry or ignore it; certificate date, host-name and revocation
// failures raise EHTTPVerifyCertError; everything else raises EWinHttpException.
class THttpConnectionWinHttp : public CurlHttpConnection {
public:
    bool GetEnabledCompression() const override { return false; }
    void SetEnabledCompression(bool) override {}
    IHttpConnection& SetAsync(bool value) override;
    void CancelRequest() override;

protected:
    void Exchange(const char* method, const std::string& url, const std::string* content,
                  std::string* response) override;

private:
    bool asynchronous_ = false;
    // Written by CancelRequest, possibly from another thread, while an exchange runs.
    std::atomic<bool> cancelRequested_ = false;
    std::atomic<bool> inProgress_ = false;
};

}  // namespace quorvel::rest
