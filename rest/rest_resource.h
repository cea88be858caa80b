#pragma once

#include <string>
#include <vector>

namespace quorvel::rest {

class TRestClient;

// One request, filled in by the caller and sent once. It belongs to the client that created it,
// and the send destroys it whatever its outcome: after PostContent or PutContent returns or raises,
// the object no longer exists. All texts are Windows-1252; the content is sent as given (bytes).
class TResource {
public:
    TResource(TRestClient& client, std::string url);
    TResource(const TResource&) = delete;
    TResource& operator=(const TResource&) = delete;

    // Appends a media type to the Accept list, joined to earlier ones by "," without blanks.
    TResource& AddAcceptType(const std::string& mediaType);
    // Replaces the Content-Type value.
    TResource& SetContentType(const std::string& mediaType);
    // Adds the header line "name=value"; nothing is validated or replaced.
    TResource& AddHeader(const std::string& name, const std::string& value);

    // Send the content (empty = no body) and return the decoded response body.
    std::string PostContent(const std::string& content);
    std::string PutContent(const std::string& content);

    const std::string& Url() const { return url_; }
    const std::string& AcceptTypes() const { return acceptTypes_; }
    const std::string& ContentType() const { return contentType_; }
    const std::vector<std::string>& Headers() const { return headers_; }
    const std::string& Content() const { return content_; }

private:
    TRestClient& client_;
    std::string url_;
    std::string acceptTypes_;
    std::string content_;
    std::string contentType_;
    std::vector<std::string> headers_;
};

}  // namespace quorvel::rest
