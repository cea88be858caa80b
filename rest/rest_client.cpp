/*
 * Sends TResource requests over one IHttpConnection per client. The connection settings live in a
 * shared Settings block that several clients may point at. A change that needs a new connection
 * raises Settings::build, and each client remembers the build and the compression and certificate
 * values it last gave its connection. EnsureConnection brings the connection up to date before
 * every send. ExecuteRequest applies the resource's fields, dispatches by method and decodes the
 * answer. It hands error statuses to ErrorHook, which may raise, ignore or retry, and the resource
 * leaves the client's list when its send ends, however it ends.
 */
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
    if (value == settings_->connectionType) return;
    settings_->connectionType = value;
    // Raising the shared counter makes every client on these settings rebuild by its next request,
    // not only this one.
    ++settings_->build;
    RebuildConnection();
}

void TRestClient::SetEnabledCompression(bool value) {
    if (value == settings_->enabledCompression) return;
    settings_->enabledCompression = value;
    // With no connection yet only the setting is stored; RebuildConnection applies it when it
    // builds one.
    if (connection_) {
        connection_->SetEnabledCompression(value);
        appliedCompression_ = value;
    }
}

void TRestClient::SetVerifyCert(bool value) {
    if (value == settings_->verifyCert) return;
    settings_->verifyCert = value;
    if (connection_) {
        connection_->SetVerifyCert(value);
        appliedVerifyCert_ = value;
    }
}

void TRestClient::Loaded() {
    ++settings_->build;
    RebuildConnection();
}

void TRestClient::UseSettingsOf(const TRestClient& other) {
    // The Settings object itself is shared, so later changes through either client reach both; the
    // rebuild records the shared build count in builtFor_.
    settings_ = other.settings_;
    RebuildConnection();
}

void TRestClient::RebuildConnection() {
    const Settings& settings = *settings_;
    if (settings.connectionType == THttpConnectionType::hctCustom) {
        // hctCustom needs a maker that fills `supplied`; an empty result throws before assignment,
        // leaving the old connection in place.
        if (!settings.onCustomCreateConnection) throw EInvalidHttpConnectionConfiguration();
        std::shared_ptr<IHttpConnection> supplied;
        settings.onCustomCreateConnection(*this, settings.connectionType, supplied);
        if (!supplied) throw ECustomCreateConnectionException();
        // The maker's connection keeps its own compression and certificate check until they change.
        connection_ = std::move(supplied);
    } else {
        connection_ = THttpConnectionFactory::CreateConnection(settings.connectionType);
        connection_->SetEnabledCompression(settings.enabledCompression);
        connection_->SetVerifyCert(settings.verifyCert);
    }
    // Recording what was applied lets EnsureConnection skip repeated calls; for a custom
    // connection these values are recorded without being applied.
    builtFor_ = settings.build;
    appliedCompression_ = settings.enabledCompression;
    appliedVerifyCert_ = settings.verifyCert;
}

// The list owns the resource; the returned reference stays valid until its send removes it, since
// std::list keeps other elements in place.
TResource& TRestClient::CreateResource(const std::string& url) {
    resources_.push_back(std::make_unique<TResource>(*this, url));
    return *resources_.back();
}

IHttpConnection& TRestClient::EnsureConnection() {
    // Without a connection (Loaded or a type change never ran) this throws. Otherwise a build
    // mismatch rebuilds, and compression and certificate check are re-applied only where they
    // differ.
    if (!connection_) throw EInactiveConnection(name_);
    // Settings shared with another client may have changed through it since the last request.
    if (builtFor_ != settings_->build) RebuildConnection();
    if (appliedCompression_ != settings_->enabledCompression) {
        connection_->SetEnabledCompression(settings_->enabledCompression);
        appliedCompression_ = settings_->enabledCompression;
    }
    if (appliedVerifyCert_ != settings_->verifyCert) {
        connection_->SetVerifyCert(settings_->verifyCert);
        appliedVerifyCert_ = settings_->verifyCert;
    }
    return *connection_;
}

void TRestClient::RemoveResource(const TResource& resource) noexcept {
    resources_.remove_if(
        [&resource](const std::unique_ptr<TResource>& entry) { return entry.get() == &resource; });
}

std::string TRestClient::ExecuteRequest(TRestRequestMethod method, TResource& resource) {
    // Raised before the protected part: the resource stays pending until the client goes.
    IHttpConnection* connection = &EnsureConnection();

    // The guard's destructor removes the resource from the list, and so destroys it, on return,
    // throw or ignore alike; the hooks see it while it still exists.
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
            .ConfigureTimeout(settings_->timeOut)
            .ConfigureProxyCredentials(settings_->proxyCredentials)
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

        // Invalid UTF-8 yields an empty text; ResponseHook gets the decoded text together with the
        // status.
        std::string text = common::Utf8ToCp1252(response).value_or(std::string());
        const int status = connection->GetResponseCode();
        if (ResponseHook) ResponseHook(*this, status, text);

        if (!IsErrorStatus(status)) {
            if (AfterRequestHook) AfterRequestHook(*this, resource, method);
            return text;
        }

        // retryMode starts at raise, so with no ErrorHook every error status throws an EHTTPError
        // carrying the decoded body.
        EHTTPError error(status, std::move(text));
        error.RetryAfter = connection->GetResponseHeader("Retry-After");
        THTTPRetryMode retryMode = THTTPRetryMode::hrmRaise;
        if (ErrorHook) ErrorHook(*this, resource, method, error, retryMode);
        switch (retryMode) {
            case THTTPRetryMode::hrmRaise: throw error;
            case THTTPRetryMode::hrmIgnore: return std::string();
            // The loop repeats the whole configure-and-send step for as long as the hook keeps
            // choosing hrmRetry.
            case THTTPRetryMode::hrmRetry:
                // The same request again; a hook may have rebuilt the connection meanwhile.
                connection = &EnsureConnection();
                break;
        }
    }
}

}  // namespace quorvel::rest
