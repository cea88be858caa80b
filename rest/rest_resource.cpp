/*
 * Collects a request's accept types, content type, headers and body, then hands itself to its
 * client to send.
 */
#include "rest/rest_resource.h"

#include <utility>

#include "rest/rest_client.h"

namespace quorvel::rest {

TResource::TResource(TRestClient& client, std::string url) : client_(client), url_(std::move(url)) {}

TResource& TResource::AddAcceptType(const std::string& mediaType) {
    // A comma goes only between entries: "a/json" then "b/xml" gives "a/json,b/xml".
    if (!acceptTypes_.empty()) acceptTypes_ += ',';
    acceptTypes_ += mediaType;
    return *this;
}

TResource& TResource::SetContentType(const std::string& mediaType) {
    contentType_ = mediaType;
    return *this;
}

TResource& TResource::AddHeader(const std::string& name, const std::string& value) {
    headers_.push_back(name + "=" + value);
    return *this;
}

// The send destroys this object: nothing of it may be touched after ExecuteRequest.
std::string TResource::PostContent(const std::string& content) {
    // The content is stored first because ExecuteRequest reads it back through Content() while
    // sending.
    content_ = content;
    return client_.ExecuteRequest(TRestRequestMethod::rrmPost, *this);
}

std::string TResource::PutContent(const std::string& content) {
    content_ = content;
    return client_.ExecuteRequest(TRestRequestMethod::rrmPut, *this);
}

}  // namespace quorvel::rest
