#pragma once

#include <string>

#include "common/exception.h"
#include "rest/curl_http_connection.h"

namespace quorvel::rest {

// A failed exchange of THttpConnectionWinInet; message "<text> (<code>)".
class EInetException : public common::Exception {
public:
    EInetException(const std::string& text, int code);

    int Code;
};

// Alternative connection, synchronous only and without compression. A lost connection (timeout,
// refused or aborted connection) is offered to the connection-lost event without an exception
// object; left at hrmRaise it raises EInetException with the error number as its text and -1.
class THttpConnectionWinInet : public CurlHttpConnection {
public:
    bool GetEnabledCompression() const override { return false; }
    void SetEnabledCompression(bool) override {}
    // Raises for true: this connection has no asynchronous mode.
    IHttpConnection& SetAsync(bool value) override;
    void CancelRequest() override {}

protected:
    void Exchange(const char* method, const std::string& url, const std::string* content,
                  std::string* response) override;
};

}  // namespace quorvel::rest
