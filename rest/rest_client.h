#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "rest/http_connection.h"
#include "rest/rest_errors.h"
#include "rest/rest_request_method.h"
#include "rest/rest_resource.h"

namespace quorvel::rest {

// Turns a resource into one HTTP exchange over the client's connection. The connection is built
// by RebuildConnection: when ConnectionType changes and once at the end of loading (Loaded). A
// client whose connection was never built raises EInactiveConnection on every send. The
// connection settings (type, compression, certificate check, custom connection maker, time-outs,
// proxy account) may be shared by several clients (UseSettingsOf): a change made through any of
// them reaches every one by its next request.
class TRestClient {
public:
    using TCustomCreateConnection =
        std::function<void(TRestClient& sender, THttpConnectionType connectionType,
                           std::shared_ptr<IHttpConnection>& connection)>;
    using TRequestHook =
        std::function<void(TRestClient& client, TResource& resource, TRestRequestMethod method)>;
    using TResponseHook = std::function<void(TRestClient& client, int statusCode, const std::string& text)>;
    using TErrorHook = std::function<void(TRestClient& client, TResource& resource, TRestRequestMethod method,
                                          const EHTTPError& error, THTTPRetryMode& retryMode)>;

    explicit TRestClient(std::string name);
    virtual ~TRestClient();
    TRestClient(const TRestClient&) = delete;
    TRestClient& operator=(const TRestClient&) = delete;

    const std::string& Name() const { return name_; }

    THttpConnectionType ConnectionType() const { return settings_->connectionType; }
    // A different value is stored and the connection rebuilt; the same value does nothing.
    void SetConnectionType(THttpConnectionType value);
    bool EnabledCompression() const { return settings_->enabledCompression; }
    void SetEnabledCompression(bool value);
    bool VerifyCert() const { return settings_->verifyCert; }
    void SetVerifyCert(bool value);
    void SetOnCustomCreateConnection(TCustomCreateConnection value) {
        settings_->onCustomCreateConnection = std::move(value);
    }
    // Applied to the connection before every request.
    TTimeOut& TimeOut() { return settings_->timeOut; }
    TProxyCredentials& ProxyCredentials() { return settings_->proxyCredentials; }

    // End of loading the stored settings: builds the connection.
    void Loaded();
    // Shares `other`'s connection settings from now on, not its hooks, and builds a connection of
    // its own; one the settings no longer describe is built again before the next request.
    void UseSettingsOf(const TRestClient& other);

    // A new resource for url, owned by this client until its send (or the client) destroys it.
    TResource& CreateResource(const std::string& url);
    // Resources created and not yet sent.
    std::size_t PendingResources() const { return resources_.size(); }

    // Only a 2xx answer delivers: a redirect that was not followed (or could not be) is an error
    // too, since the request never reached the resource.
    virtual bool IsErrorStatus(int statusCode) const { return statusCode >= 300; }

    // Sends the resource and returns the response body decoded from UTF-8 (empty when it is not
    // valid UTF-8). Destroys the resource, also when it raises. Used by TResource's send operations.
    std::string ExecuteRequest(TRestRequestMethod method, TResource& resource);

    // Optional hooks; none is set by the program itself.
    TAsyncRequestProcessEvent AsyncProgressHook;
    TErrorHook ErrorHook;
    TRequestHook BeforeRequestHook;
    TRequestHook AfterRequestHook;
    TResponseHook ResponseHook;

private:
    void RebuildConnection();
    IHttpConnection& EnsureConnection();
    void RemoveResource(const TResource& resource) noexcept;

    struct Settings {
        THttpConnectionType connectionType = THttpConnectionType::hctUnknown;
        bool enabledCompression = true;
        TCustomCreateConnection onCustomCreateConnection;
        TTimeOut timeOut;
        TProxyCredentials proxyCredentials;
        bool verifyCert = true;
        // Counts the changes that call for a new connection (type, end of loading).
        std::uint64_t build = 0;
    };

    std::string name_;
    std::shared_ptr<IHttpConnection> connection_;
    std::list<std::unique_ptr<TResource>> resources_;
    std::shared_ptr<Settings> settings_ = std::make_shared<Settings>();
    // What this client's connection was built for and has been given.
    std::uint64_t builtFor_ = 0;
    bool appliedCompression_ = true;
    bool appliedVerifyCert_ = true;
};

}  // namespace quorvel::rest
