#include "rest/curl_transfer.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/exception.h"
#include "common/version.h"
#include "rest/exchange_errors.h"
#include "rest/proxy_environment.h"
#include "rest/redirect_rule.h"
#include "rest/url_parts.h"

namespace quorvel::rest {
namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl's global state must exist before the first handle; initialising it once per process,
// before any thread of ours uses libcurl, keeps curl_easy_init from doing it lazily.
void InitialiseLibcurlOnce() {
    static const bool initialised = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw common::Exception("libcurl could not be initialised");
        return true;
    }();
    (void)initialised;
}

// Where an answer's body goes, and how much of it may come.
struct BodySink {
    std::string* target;  // null: the body is read and dropped
    std::size_t limit;
    std::size_t received = 0;
    bool overLimit = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* sinkData) {
    auto& sink = *static_cast<BodySink*>(sinkData);
    const std::size_t n = size * count;
    if (n > sink.limit - sink.received) {
        // Taking less than offered ends the transfer with CURLE_WRITE_ERROR.
        sink.overLimit = true;
        return 0;
    }
    sink.received += n;
    if (sink.target != nullptr) sink.target->append(data, n);
    return n;
}

bool IsAuthorizationLine(const std::string& line) {
    constexpr std::string_view Name = "authorization";
    if (line.size() <= Name.size() || (line[Name.size()] != ':' && line[Name.size()] != ';')) return false;
    return strncasecmp(line.c_str(), Name.data(), Name.size()) == 0;
}

const std::string& UserAgent() {
    static const std::string text = std::string("Quorvel-Integracao/") + common::ProgramVersion;
    return text;
}

int OnProgress(void* keepGoing, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
}

std::string Trim(std::string text) {
    const auto notBlank = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// libcurl drops a header given as "Name:" with nothing after the colon; "Name;" sends it empty.
std::string HeaderLine(const std::string& name, const std::string& value) {
    if (HasLineBreak(name) || HasLineBreak(value))
        throw common::Exception("Invalid line break in the HTTP header \"" + name + "\"");
    return value.empty() ? name + ";" : name + ": " + value;
}

}  // namespace

std::vector<std::string> BuildHeaderLines(const std::string& acceptTypes,
                                          const std::string& acceptedLanguages,
                                          const std::string& contentTypes,
                                          const std::vector<std::string>& headers) {
    std::vector<std::string> lines;
    lines.push_back(acceptTypes.empty() ? "Accept:" : HeaderLine("Accept", acceptTypes));
    if (!acceptedLanguages.empty()) lines.push_back(HeaderLine("Accept-Language", acceptedLanguages));
    lines.push_back(contentTypes.empty() ? "Content-Type:" : HeaderLine("Content-Type", contentTypes));
    // Without this libcurl may announce "Expect: 100-continue" and wait for a server that never answers it.
    lines.push_back("Expect:");
    for (const std::string& header : headers) {
        const std::size_t separator = header.find('=');
        const std::string name = header.substr(0, separator);
        if (name.empty()) throw common::Exception("HTTP header without a name: \"" + header + "\"");
        lines.push_back(
            HeaderLine(name, separator == std::string::npos ? std::string() : header.substr(separator + 1)));
    }
    return lines;
}

CurlTransfer::CurlTransfer() {
    InitialiseLibcurlOnce();
    handle_.reset(curl_easy_init());
    if (!handle_) throw common::Exception("libcurl could not create a transfer handle");
}

CurlResult CurlTransfer::Perform(const CurlRequest& request, std::string* response) {
    const Clock::time_point deadline = request.limits.Duration.count() > 0
                                           ? Clock::now() + request.limits.Duration
                                           : Clock::time_point::max();
    const std::string origin = OriginOf(request.url);
    const bool withBody = request.body != nullptr && !request.body->empty();
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
        // A credential is for the origin it was set for, never for wherever a redirect points.
        std::vector<std::string> headerLines;
        for (const std::string& line : request.headerLines) {
            if (redirects == 0 || (!origin.empty() && OriginOf(url) == origin) || !IsAuthorizationLine(line))
                headerLines.push_back(line);
        }
        // Only the final answer's body reaches the caller: those of the redirects are dropped.
        std::string body;
        CurlResult result =
            PerformOnce(request, url, headerLines, deadline, response != nullptr ? &body : nullptr);
        if (result.code != CURLE_OK) return result;
        std::optional<std::string> next;
        if (request.followRedirects && redirects < MaxRedirects && !redirectUrl_.empty())
            next = RedirectTarget(request.method, withBody, responseCode_, url, redirectUrl_);
        if (!next) {
            if (response != nullptr) response->append(body);
            return result;
        }
        url = std::move(*next);
    }
}

CurlResult CurlTransfer::PerformOnce(const CurlRequest& request, const std::string& url,
                                     const std::vector<std::string>& headerLines, Clock::time_point deadline,
                                     std::string* response) {
    CURL* handle = handle_.get();
    // Reset drops every option of the previous exchange but keeps the live connection.
    curl_easy_reset(handle);
    responseCode_ = 0;
    redirectUrl_.clear();
    responseHeaders_.clear();

    CurlResult result;
    long timeLimitMs = 0;
    if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.code = CURLE_OPERATION_TIMEDOUT;
            result.errorText = "The exchange's time limit ran out";
            return result;
        }
        timeLimitMs = static_cast<long>(left.count());
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Whatever the address holds, nothing but HTTP goes out.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent().c_str());

    const bool hasBody = request.body != nullptr && !request.body->empty();
    const std::string method = request.method;
    if (method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
        // POSTFIELDS with size 0 sends "Content-Length: 0" and no body.
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(hasBody ? request.body->size() : 0));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, hasBody ? request.body->data() : "");
        if (method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method);
    }

    Slist headers;
    for (const std::string& line : headerLines) {
        // Appending returns the head of the list, which is new only for the first line.
        curl_slist* head = curl_slist_append(headers.get(), line.c_str());
        if (head == nullptr) throw common::Exception("Out of memory building the HTTP headers");
        if (!headers) headers.reset(head);
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    // libcurl has no separate send and receive timeouts. The connect timeout covers name
    // resolution, TCP and TLS set-up. The send and receive timeouts both bound how long the
    // exchange may stall: an average below one byte per second over the larger of the two
    // (rounded up to whole seconds, libcurl's unit) ends it as a timeout. 0 means no limit.
    // Whatever the stall rule allows, the exchange as a whole ends at its deadline.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(request.timeOut.ConnectTimeout, 0)));
    const int stallMs = std::max({request.timeOut.SendTimeout, request.timeOut.ReceiveTimeout, 0});
    if (stallMs > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stallMs + 999) / 1000));
    }
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeLimitMs);

    // Proxies come from the standard environment variables, which libcurl reads by itself.
    if (request.proxyCredentials.IsFilledIn()) {
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, request.proxyCredentials.UserName.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, request.proxyCredentials.Password.c_str());
    }

    if (!request.verifyCert) {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // The same variable the curl tool honours: a certificate bundle replacing the system's.
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0') {
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
    }

    BodySink sink{response, request.limits.AnswerBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    if (request.keepGoing) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &request.keepGoing);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }

    result.code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = static_cast<int>(status);
    long connectStatus = 0;
    curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    if (result.code == CURLE_OK) {
        const char* redirect = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
            redirectUrl_ = redirect;
    } else {
        // The verdict and the error text may be left over from an earlier exchange: read them on failure
        // only.
        if (result.code == CURLE_PEER_FAILED_VERIFICATION)
            curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &result.verifyResult);
        result.errorText =
            errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(result.code));
        result.answerTooLarge = sink.overLimit;
        if (sink.overLimit) result.errorText = EHTTPAnswerTooLarge(request.limits.AnswerBytes).Message();
        // A tunnel the proxy refused: its answer is the only one there is.
        if (connectStatus >= 300) result.proxyStatus = static_cast<int>(connectStatus);
    }
    // Only a proxy asks for proxy authentication, and it may close the connection while the body
    // is still on its way: its 407 counts whether or not the exchange ended cleanly.
    if (status == 407) result.proxyStatus = 407;
    if (result.proxyStatus != 0) result.proxyAddress = ProxyAddressFor(url);
    // The buffer dies with this call; the handle must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    return result;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const std::string line(data, size * count);
    // A status line starts the headers of a new response (after a redirect or an interim 1xx).
    if (line.rfind("HTTP/", 0) == 0) {
        transfer.responseHeaders_.clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
        transfer.responseHeaders_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

std::string CurlTransfer::ResponseHeader(const std::string& name) const {
    for (const auto& [headerName, value] : responseHeaders_) {
        if (strcasecmp(headerName.c_str(), name.c_str()) == 0) return value;
    }
    return std::string();
}

}  // namespace quorvel::rest
