#pragma once

#include <string>
#include <vector>

#include "rest/curl_transfer.h"
#include "rest/exchange_limits.h"
#include "rest/http_connection.h"

namespace quorvel::rest {

// What the three connection kinds share: the stored request settings, one reused libcurl
// transfer, and the five methods funnelled into one exchange that each kind runs its own way.
class CurlHttpConnection : public IHttpConnection {
public:
    IHttpConnection& SetAcceptTypes(const std::string& acceptTypes) override;
    IHttpConnection& SetContentTypes(const std::string& contentTypes) override;
    IHttpConnection& SetAcceptedLanguages(const std::string& acceptedLanguages) override;
    IHttpConnection& SetHeaders(const std::vector<std::string>& headers) override;
    IHttpConnection& ConfigureTimeout(const TTimeOut& timeOut) override;
    IHttpConnection& ConfigureProxyCredentials(const TProxyCredentials& proxyCredentials) override;
    IHttpConnection& SetOnAsyncRequestProcess(TAsyncRequestProcessEvent value) override;

    void Get(const std::string& url, std::string* response) override;
    void Post(const std::string& url, const std::string& content, std::string* response) override;
    void Put(const std::string& url, const std::string& content, std::string* response) override;
    void Patch(const std::string& url, const std::string& content, std::string* response) override;
    void Delete(const std::string& url, const std::string& content, std::string* response) override;

    int GetResponseCode() const override { return transfer_.ResponseCode(); }
    std::string GetResponseHeader(const std::string& header) const override {
        return transfer_.ResponseHeader(header);
    }

    bool GetVerifyCert() const override { return verifyCert_; }
    void SetVerifyCert(bool value) override { verifyCert_ = value; }

    THTTPConnectionLostEvent GetOnConnectionLost() const override { return onConnectionLost_; }
    void SetOnConnectionLost(THTTPConnectionLostEvent connectionLostEvent) override;

    // The bounds of every exchange from now on; the defaults until this is called.
    void SetExchangeLimits(const ExchangeLimits& limits) { limits_ = limits; }

protected:
    // The request as the stored settings describe it; the kinds adjust it before running it.
    CurlRequest MakeRequest(const char* method, const std::string& url, const std::string* content) const;
    virtual void Exchange(const char* method, const std::string& url, const std::string* content,
                          std::string* response) = 0;

    CurlTransfer transfer_;
    TAsyncRequestProcessEvent progressEvent_;
    THTTPConnectionLostEvent onConnectionLost_;

private:
    std::string acceptTypes_;
    std::string acceptedLanguages_;
    std::string contentTypes_;
    std::vector<std::string> headers_;
    // Zero until ConfigureTimeout: no limit.
    TTimeOut timeOut_{0, 0, 0};
    TProxyCredentials proxyCredentials_;
    bool verifyCert_ = true;
    ExchangeLimits limits_;
};

}  // namespace quorvel::rest
