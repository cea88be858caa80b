/*
 * Splits service URLs into the pieces the transport compares: a case-insensitive scheme test on
 * the raw text, and origin or host:port strings read through libcurl's URL parser. Parse returns
 * an owning handle that is null when libcurl rejects the text. Part copies one component out of
 * that handle into a std::string, so libcurl's buffer is freed at once. OriginOf and HostAndPortOf
 * are built from those two and give an empty string on any failure.
 */
#include "rest/url_parts.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace quorvel::rest {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct UrlDeleter {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using ParsedUrl = std::unique_ptr<CURLU, UrlDeleter>;

// CURLU_NON_SUPPORT_SCHEME lets a scheme this libcurl build cannot fetch still parse. A null
// result covers both a failed handle allocation and rejected text.
ParsedUrl Parse(const std::string& url) {
    ParsedUrl parsed(curl_url());
    if (parsed &&
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        parsed.reset();
    return parsed;
}

// Any failed get yields an empty string, including a component the URL lacks, such as a port when
// no default is asked for.
std::string Part(const ParsedUrl& url, CURLUPart part, unsigned flags = 0) {
    struct PartDeleter {
        void operator()(char* value) const noexcept { curl_free(value); }
    };
    char* value = nullptr;
    if (curl_url_get(url.get(), part, &value, flags) != CURLUE_OK) return std::string();
    // The returned std::string is built from value before owned is destroyed, so the copy happens
    // before curl_free.
    const std::unique_ptr<char, PartDeleter> owned(value);
    return value;
}

}  // namespace

UrlScheme SchemeOf(std::string_view url) {
    if (StartsWithIgnoringCase(url, "https://")) return UrlScheme::Https;
    if (StartsWithIgnoringCase(url, "http://")) return UrlScheme::Http;
    return UrlScheme::Other;
}

std::string UrlSchemeNotice(const std::string& url) {
    return "A URL do Balcora (" + url +
           ") deve come\xE7"
           "ar com http:// ou https://!";
}

std::string OriginOf(const std::string& url) {
    if (SchemeOf(url) == UrlScheme::Other) return std::string();
    const ParsedUrl parsed = Parse(url);
    if (!parsed) return std::string();
    const std::string host = Part(parsed, CURLUPART_HOST);
    const std::string port = Part(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (host.empty() || port.empty()) return std::string();
    return Lower(Part(parsed, CURLUPART_SCHEME) + "://" + host + ":" + port);
}

std::string HostAndPortOf(const std::string& url, std::string_view defaultPort) {
    const ParsedUrl parsed = Parse(url);
    if (!parsed) return std::string();
    const std::string host = Part(parsed, CURLUPART_HOST);
    if (host.empty()) return std::string();
    const std::string port = Part(parsed, CURLUPART_PORT);
    return host + ":" + (port.empty() ? std::string(defaultPort) : port);
}

}  // namespace quorvel::rest
