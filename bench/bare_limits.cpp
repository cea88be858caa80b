/*
 * Measures two costs on their own: sending again every HTTP request in a capture file through one
 * libcurl easy handle, and inserting mapping rows through one database connection.
 * SendCapturedRequests reads records with ReadCaptured until it returns false. It reuses the same
 * handle, and so its connection, together with a cache of header lists keyed by content type and
 * authorization. Both functions time only their loop with steady_clock, so opening the file,
 * handle or connection is not counted.
 */
#include "bench/bare_limits.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "bench/fast_service.h"
#include "data/connection.h"

namespace quorvel::bench {

namespace {

// libcurl write callback that appends each chunk of the answer body to the std::string given as
// WRITEDATA. It returns the full byte count, since any other count makes libcurl treat the
// transfer as failed.
size_t KeepBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Lets unique_ptr free a whole header list, because curl_slist_free_all walks every node from the
// head.
struct SlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct CurlDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};

}  // namespace

BareHttpResult SendCapturedRequests(const std::string& captureFile, const std::string& baseUrl) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(captureFile.c_str(), "rb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot read " + captureFile);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw std::runtime_error("libcurl could not create a handle");
    CURL* handle = curl.get();
    std::string response;
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    // One header list per distinct content type and token, built once.
    std::map<std::string, Slist> headerLists;

    BareHttpResult result;
    CapturedRequest request;
    const auto start = std::chrono::steady_clock::now();
    while (ReadCaptured(file.get(), request)) {
        // The key joins the two values with a newline, e.g. "application/json\nBearer x". On the
        // first sight of a key, operator[] makes an empty Slist, which the check below fills. The
        // map lives until the function returns, so each list handed to CURLOPT_HTTPHEADER stays
        // valid while the handle uses it.
        Slist& headers = headerLists[request.contentType + '\n' + request.authorization];
        if (!headers) {
            curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
            list = curl_slist_append(list, ("Content-Type: " + request.contentType).c_str());
            // An empty "Expect:" removes the header libcurl would otherwise add for larger POST
            // bodies, so no 100-continue round trip is waited for.
            list = curl_slist_append(list, "Expect:");
            list = curl_slist_append(list, ("Authorization: " + request.authorization).c_str());
            headers.reset(list);
        }
        const std::string url = baseUrl + request.target;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        // The explicit size makes libcurl send exactly body.size() bytes rather than measuring
        // with strlen. libcurl does not copy POSTFIELDS, so request.body must stay unchanged until
        // curl_easy_perform returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        // CUSTOMREQUEST replaces only the method word, so a PUT goes out with the same POSTFIELDS
        // body handling as a POST.
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // Cleared before each exchange so that the callback's appends hold only this answer's
        // body.
        response.clear();
        // A transport failure ends the whole replay. An HTTP error status does not, since
        // curl_easy_perform returns CURLE_OK for it when CURLOPT_FAILONERROR is not set.
        if (curl_easy_perform(handle) != CURLE_OK) throw std::runtime_error("bare exchange failed: " + url);
        ++result.requests;
        result.bodyBytes += static_cast<long>(request.body.size());
        if (request.method == "POST") ++result.posts;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

double InsertMappingRows(const std::string& database, long count) {
    data::Connection connection;
    connection.SetParams({"Database=" + database, "User_Name=SYSDBA", "Password=masterkey"});
    connection.Open();
    const auto start = std::chrono::steady_clock::now();
    // Counting from 1 makes CODIGO and ID both equal i, e.g. i=3 gives VALUES ('BENCH', 3, 3).
    // Each Execute is a statement of its own.
    for (long i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        connection.Execute("INSERT INTO INTEGRACAO (    TABELA,    CODIGO,    ID)  VALUES (    'BENCH',    " +
                           n + ",    " + n + " )");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    connection.Close();
    return seconds;
}

}  // namespace quorvel::bench
