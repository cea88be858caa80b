#include "rest/rest_client.h"

#include <utility>

#include "common/code_page.h"

namespace quorvel::rest {

TRestClient::TRestClient(std::string name) : name_(std::move(name)) {}

TRestClient::~TRestClient() {
    if (connection_) {
        try {
            connection_->CancelRequest();
        } catch (...) {
            // Nothing can be reported from a destructor; the connection is released below anyway.
        }
    }
    // Unsent resources go first, then the connection is released.
    resources_.clear();
}

void TRestClient::SetConnectionType(THttpConnectionType value) {
    if (value == connectionType_) return;
    connectionType_ = value;
    RebuildConnection();
}

void TRestClient::SetEnabledCompression(bool value) {
    if (value == enabledCompression_) return;
    enabledCompression_ = value;
    if (connection_) connection_->SetEnabledCompression(value);
}

void TRestClient::SetVerifyCert(bool value) {
    if (value == verifyCert_) return;
    verifyCert_ = value;
    if (connection_) connection_->SetVerifyCert(value);
}

void TRestClient::Loaded() {
    RebuildConnection();
}

void TRestClient::CopySettingsFrom(const TRestClient& other) {
    connectionType_ = other.connectionType_;
    enabledCompression_ = other.enabledCompression_;
    verifyCert_ = other.verifyCert_;
    onCustomCreateConnection_ = other.onCustomCreateConnection_;
    timeOut_ = other.timeOut_;
    proxyCredentials_ = other.proxyCredentials_;
    RebuildConnection();
}

void TRestClient::RebuildConnection() {
    if (connectionType_ == THttpConnectionType::hctCustom) {
        if (!onCustomCreateConnection_) throw EInvalidHttpConnectionConfiguration();
        std::shared_ptr<IHttpConnection> supplied;
        onCustomCreateConnection_(*this, connectionType_, supplied);
        if (!supplied) throw ECustomCreateConnectionException();
        connection_ = std::move(supplied);
        return;
    }
    connection_ = THttpConnectionFactory::CreateConnection(connectionType_);
    connection_->SetEnabledCompression(enabledCompression_);
    connection_->SetVerifyCert(verifyCert_);
}

TResource& TRestClient::CreateResource(const std::string& url) {
    resources_.push_back(std::make_unique<TResource>(*this, url));
    return *resources_.back();
}

IHttpConnection& TRestClient::EnsureConnection() {
    if (!connection_) throw EInactiveConnection(name_);
    return *connection_;
}

void TRestClient::RemoveResource(const TResource& resource) noexcept {
    resources_.remove_if(
        [&resource](const std::unique_ptr<TResource>& entry) { return entry.get() == &resource; });
}

std::string TRestClient::ExecuteRequest(TRestRequestMethod method, TResource& resource) {
    // Raised before the protected part: the resource stays pending until the client goes.
    IHttpConnection* connection = &EnsureConnection();

    struct ResourceRemoval {
        TRestClient& client;
        const TResource& resource;
        ~ResourceRemoval() { client.RemoveResource(resource); }
    } removal{*this, resource};

    for (;;) {
        std::string response;
        // Every setting is passed, so nothing of the previous request stays in the connection.
        // Resources carry no Accept-Language and are always sent synchronously.
        connection->SetAcceptTypes(resource.AcceptTypes())
            .SetContentTypes(resource.ContentType())
            .SetHeaders(resource.Headers())
            .SetAcceptedLanguages(std::string())
            .ConfigureTimeout(timeOut_)
            .ConfigureProxyCredentials(proxyCredentials_)
            .SetAsync(false)
            .SetOnAsyncRequestProcess(AsyncProgressHook);

        const std::string& url = resource.Url();
        if (BeforeRequestHook) BeforeRequestHook(*this, resource, method);

        switch (method) {
            case TRestRequestMethod::rrmGet: connection->Get(url, &response); break;
            case TRestRequestMethod::rrmPost: connection->Post(url, resource.Content(), &response); break;
            case TRestRequestMethod::rrmPut: connection->Put(url, resource.Content(), &response); break;
            case TRestRequestMethod::rrmPatch: connection->Patch(url, resource.Content(), &response); break;
            case TRestRequestMethod::rrmDelete: connection->Delete(url, resource.Content(), &response); break;
        }

        std::string text = common::Utf8ToCp1252(response).value_or(std::string());
        const int status = connection->GetResponseCode();
        if (ResponseHook) ResponseHook(*this, status, text);

        if (!IsErrorStatus(status)) {
            if (AfterRequestHook) AfterRequestHook(*this, resource, method);
            return text;
        }

        EHTTPError error(status, std::move(text));
        error.RetryAfter = connection->GetResponseHeader("Retry-After");
        THTTPRetryMode retryMode = THTTPRetryMode::hrmRaise;
        if (ErrorHook) ErrorHook(*this, resource, method, error, retryMode);
        switch (retryMode) {
            case THTTPRetryMode::hrmRaise: throw error;
            case THTTPRetryMode::hrmIgnore: return std::string();
            case THTTPRetryMode::hrmRetry:
                // The same request again; a hook may have rebuilt the connection meanwhile.
                connection = &EnsureConnection();
                break;
        }
    }
}

}  // namespace quorvel::rest
