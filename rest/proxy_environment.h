#pragma once

#include <string>

namespace quorvel::rest {

// "host:port" of the proxy that libcurl takes from the environment for this URL, read the way
// libcurl reads it (http_proxy for http; https_proxy, then HTTPS_PROXY for https; then all_proxy
// and ALL_PROXY). Credentials written into the variable are left out, and the port is libcurl's
// default, 1080, when the variable names none. Empty when no variable applies; no_proxy is not
// consulted, so this names the proxy of an exchange known to have gone through one.
std::string ProxyAddressFor(const std::string& url);

}  // namespace quorvel::rest
