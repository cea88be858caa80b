#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/exception.h"

namespace quorvel::rest {

enum class THttpConnectionType : unsigned char { hctUnknown, hctIndy, hctWinHttp, hctWinInet, hctCustom };

enum class THTTPRetryMode : unsigned char { hrmRaise, hrmIgnore, hrmRetry };

// Timeouts in milliseconds; 0 waits without limit.
struct TTimeOut {
    int ConnectTimeout = 60000;
    int SendTimeout = 30000;
    int ReceiveTimeout = 30000;
};

// Proxy account; used only when both texts are non-empty.
struct TProxyCredentials {
    std::string UserName;
    std::string Password;

    bool IsFilledIn() const { return !UserName.empty() && !Password.empty(); }
};

// Asked after a lost connection (timeout, unresolved name, refused connection). The exception is
// null for transports that report the loss without one.
using THTTPConnectionLostEvent =
    std::function<void(const std::exception* exception, THTTPRetryMode& retryMode)>;

// Polled while an asynchronous exchange waits; setting cancel aborts the exchange.
using TAsyncRequestProcessEvent = std::function<void(bool& cancel)>;

// Raised for a server certificate that fails one of the checks the transport names.
class EHTTPVerifyCertError : public common::Exception {
public:
    using common::Exception::Exception;
};

// One HTTP exchange at a time. The request settings stay in the connection until they are set
// again; the REST client sets all of them before every request. Bodies and responses are bytes.
// An empty content means "no body". A null response means the body is not read; otherwise the
// body is appended to it. A status >= 400 is no failure here: the caller reads GetResponseCode.
class IHttpConnection {
public:
    virtual ~IHttpConnection() = default;

    virtual IHttpConnection& SetAcceptTypes(const std::string& acceptTypes) = 0;
    virtual IHttpConnection& SetContentTypes(const std::string& contentTypes) = 0;
    virtual IHttpConnection& SetAcceptedLanguages(const std::string& acceptedLanguages) = 0;
    // Lines "name=value"; the name ends at the first "=". The lines are copied.
    virtual IHttpConnection& SetHeaders(const std::vector<std::string>& headers) = 0;
    virtual IHttpConnection& ConfigureTimeout(const TTimeOut& timeOut) = 0;
    // The credentials are copied: the connection may outlive the object they come from.
    virtual IHttpConnection& ConfigureProxyCredentials(const TProxyCredentials& proxyCredentials) = 0;
    virtual IHttpConnection& SetOnAsyncRequestProcess(TAsyncRequestProcessEvent value) = 0;

    virtual void Get(const std::string& url, std::string* response) = 0;
    virtual void Post(const std::string& url, const std::string& content, std::string* response) = 0;
    virtual void Put(const std::string& url, const std::string& content, std::string* response) = 0;
    virtual void Patch(const std::string& url, const std::string& content, std::string* response) = 0;
    virtual void Delete(const std::string& url, const std::string& content, std::string* response) = 0;

    // Status code of the last exchange; 0 before the first one.
    virtual int GetResponseCode() const = 0;
    // Value of a header of the last response (name without regard to case); empty when absent.
    virtual std::string GetResponseHeader(const std::string& header) const = 0;

    virtual bool GetEnabledCompression() const = 0;
    virtual bool GetVerifyCert() const = 0;
    virtual void SetEnabledCompression(bool value) = 0;
    virtual void SetVerifyCert(bool value) = 0;
    virtual IHttpConnection& SetAsync(bool value) = 0;
    // Cancels a running asynchronous exchange and waits until it has ended; returns at once otherwise.
    virtual void CancelRequest() = 0;

    virtual THTTPConnectionLostEvent GetOnConnectionLost() const = 0;
    virtual void SetOnConnectionLost(THTTPConnectionLostEvent connectionLostEvent) = 0;
};

// The enumeration name of a connection type, e.g. "hctWinHttp".
std::string ConnectionTypeName(THttpConnectionType type);

class THttpConnectionFactory {
public:
    // A new connection of the given kind. hctUnknown and hctCustom raise
    // `Connection Type "<name>" is not supported.`.
    static std::shared_ptr<IHttpConnection> CreateConnection(THttpConnectionType type);
};

}  // namespace quorvel::rest
