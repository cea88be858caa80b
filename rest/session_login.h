#pragma once

#include <string>

#include "common/notices.h"
#include "rest/rest_client.h"

namespace quorvel::rest {

// Logs in to the remote service: POSTs login and password to urlField + "/sessions" and returns the
// answer's "token" member. urlField is the URL field of the current general-parameter record (the
// request is built from it, and nothing is sent unless it is an http or https address); url is only
// tested for being empty. Every failure is shown with
// win.MostrarErro, which raises the silent abort; token is assigned only on success.
void RequestSessionToken(TRestClient& client, common::TzynFuncoesWin& win, const std::string& urlField,
                         const std::string& url, const std::string& login, const std::string& password,
                         std::string& token);

// Decodes UTF-8 into Windows-1252; returns text unchanged when the decoding yields nothing
// (empty or invalid UTF-8 input).
std::string Utf8ToLocalText(const std::string& text);

}  // namespace quorvel::rest
