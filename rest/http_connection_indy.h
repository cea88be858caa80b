#pragma once

#include <string>

#include "common/exception.h"
#include "rest/curl_http_connection.h"

namespace quorvel::rest {

// A failed exchange of THttpConnectionIndy, with libcurl's own text and code.
class EIndyHttpException : public common::Exception {
public:
    EIndyHttpException(const std::string& text, int transportCode);

    int TransportCode;
};

// Alternative connection, synchronous only; follows redirects. Only the receive timeout bounds a
// stalled exchange. The compression flag is kept but no compressed answer is asked for. Every
// failure, certificate refusals included, raises EIndyHttpException.
class THttpConnectionIndy : public CurlHttpConnection {
public:
    bool GetEnabledCompression() const override { return enabledCompression_; }
    void SetEnabledCompression(bool value) override { enabledCompression_ = value; }
    // Raises for true: this connection has no asynchronous mode.
    IHttpConnection& SetAsync(bool value) override;
    void CancelRequest() override {}

protected:
    void Exchange(const char* method, const std::string& url, const std::string* content,
                  std::string* response) override;

private:
    bool enabledCompression_ = false;
};

}  // namespace quorvel::rest
