#pragma once

#include <string>
#include <string_view>

namespace quorvel::rest {

enum class UrlScheme { Http, Https, Other };

// The scheme of an absolute URL, letter case ignored; Other for anything but http and https
// (a URL without a scheme included).
UrlScheme SchemeOf(std::string_view url);

// The notice for a service address whose scheme is not http or https: nothing is sent to it.
std::string UrlSchemeNotice(const std::string& url);

// "scheme://host:port" of an absolute http or https URL, in lower case and with the port made
// explicit; empty when the URL cannot be parsed.
std::string OriginOf(const std::string& url);

// "host:port" of an absolute URL (without the credentials it may carry), with defaultPort when it
// names no port; empty when the URL cannot be parsed.
std::string HostAndPortOf(const std::string& url, std::string_view defaultPort);

}  // namespace quorvel::rest
