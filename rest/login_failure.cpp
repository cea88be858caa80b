/*
 * Turns a failed login into an explanation for the user. An HTTP error of 401 or 403 becomes a
 * refused-login explanation carrying the service's own reason, and 404 becomes a wrong-address
 * one. A transport failure with one of a few error numbers becomes a no-connection or certificate
 * explanation. ReasonInAnswer finds the reason in the body, HostOf trims the URL to its host, and
 * CaBundleInUse names the bundle for the certificate case. Anything else yields an empty string,
 * so the caller shows the failure's own text.
 */
#include "rest/login_failure.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "common/explicacoes.h"
#include "rest/http_connection_win_http.h"
#include "rest/json/json_object.h"
#include "rest/rest_errors.h"
#include "rest/url_parts.h"

namespace quorvel::rest {

namespace {

// A body longer than this is a page, not a reason.
constexpr std::size_t PlainReasonLimit = 200;

// The last colon and what follows it are cut, so "srv:8443" gives "srv"; text with no colon is
// returned whole.
std::string HostOf(const std::string& url) {
    const std::string hostAndPort = HostAndPortOf(url, "");
    const std::size_t colon = hostAndPort.rfind(':');
    return colon == std::string::npos ? hostAndPort : hostAndPort.substr(0, colon);
}

}  // namespace

std::string CaBundleInUse() {
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0')
        return bundle;
    // A fresh easy handle reports the CA path libcurl was built with; the unique_ptr frees the
    // handle on every return.
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), &curl_easy_cleanup);
    char* path = nullptr;
    if (handle && curl_easy_getinfo(handle.get(), CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr)
        return path;
    return "do sistema";
}

std::string ReasonInAnswer(const std::string& body) {
    try {
        const std::unique_ptr<TJSONObject> object = ParseObject(body);
        // The first of these members that is present wins, in this order; a JSON object with none
        // of them gives no reason.
        for (const char* name : {"erro", "error", "message", "mensagem"}) {
            if (object->FindMember(name) != nullptr) return object->MemberText(name);
        }
        return {};
    } catch (const std::exception&) {
        // Not an object: a plain text may still be the reason.
    }
    // An empty body, one over 200 characters, or one containing '<' (markup such as an HTML error
    // page) gives no reason.
    if (body.empty() || body.size() > PlainReasonLimit || body.find('<') != std::string::npos) return {};
    return body;
}

std::string ExplicarFalhaDeLogin(const std::exception& failure, const std::string& url,
                                 const std::string& login) {
    if (const auto* http = dynamic_cast<const EHTTPError*>(&failure)) {
        if (http->StatusCode == 401 || http->StatusCode == 403)
            return common::ExplicarLoginRecusado(login, url, ReasonInAnswer(http->ErrorMessage));
        if (http->StatusCode == 404) return common::ExplicarEnderecoErrado(url);
        return {};
    }
    if (const auto* transport = dynamic_cast<const EWinHttpException*>(&failure)) {
        switch (transport->ErrorCode) {
            case 12002:  // timed out
            case 12007:  // name not resolved
            case 12029:  // nothing listens
            case 12030:  // the connection ended mid-exchange
                return common::ExplicarSemConexao(url);
            case 12045: return common::ExplicarCertificado(HostOf(url), CaBundleInUse());
            default: return {};
        }
    }
    return {};
}

}  // namespace quorvel::rest
