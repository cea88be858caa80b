/*
 * Finds the proxy libcurl would take from the environment for a URL and reduces it to "host:port".
 */
#include "rest/proxy_environment.h"

#include <cstdlib>

#include "rest/url_parts.h"

namespace quorvel::rest {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string ProxyAddressFor(const std::string& url) {
    std::string proxy;
    if (SchemeOf(url) == UrlScheme::Http) {
        proxy = Variable("http_proxy");
    } else {
        proxy = Variable("https_proxy");
        if (proxy.empty()) proxy = Variable("HTTPS_PROXY");
    }
    if (proxy.empty()) proxy = Variable("all_proxy");
    if (proxy.empty()) proxy = Variable("ALL_PROXY");
    if (proxy.empty()) return std::string();
    // A bare "proxy:3128" gets an http scheme so HostAndPortOf can parse it; "1080" is the port
    // used when the value names none.
    if (proxy.find("://") == std::string::npos) proxy = "http://" + proxy;
    return HostAndPortOf(proxy, "1080");
}

}  // namespace quorvel::rest
