#include "rest/session_login.h"

#include <cstdio>
#include <memory>

#include "common/code_page.h"
#include "common/explicacoes.h"
#include "rest/json/json_object.h"
#include "rest/login_failure.h"
#include "rest/url_parts.h"

namespace quorvel::rest {
namespace {

// Login and password go inside JSON strings: quotes, backslashes and control characters are
// escaped so that any text yields a valid body (and a CR or LF cannot split it into lines).
// Not the JSON model's QuoteText: that one writes "\u" escapes for all but letters, digits and a
// few signs, while the login body carries every other character as it is, in UTF-8.
std::string JsonStringContent(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            case '\b': escaped += "\\b"; break;
            case '\f': escaped += "\\f"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[7];
                    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
                    escaped += code;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

// The body is sent as UTF-8, ended by CR LF.
std::string LoginBody(const std::string& login, const std::string& password) {
    const std::string text = "{ \"email\": \"" + JsonStringContent(login) + "\", \"password\": \"" +
                             JsonStringContent(password) + "\"}";
    return common::Cp1252ToUtf8(text) + "\r\n";
}

}  // namespace

std::string Utf8ToLocalText(const std::string& text) {
    std::string decoded = common::Utf8ToCp1252(text).value_or(std::string());
    return decoded.empty() ? text : decoded;
}

void RequestSessionToken(TRestClient& client, common::TzynFuncoesWin& win, const std::string& urlField,
                         const std::string& url, const std::string& login, const std::string& password,
                         std::string& token) {
    if (url.empty())
        win.MostrarErro(
            common::ComExplicacao("Voc\xEA precisa informar a URL do Balcora!", common::ExplicarUrlVazia()));
    if (login.empty()) win.MostrarErro("Voc\xEA precisa informar o LOGIN do Balcora!");
    if (password.empty()) win.MostrarErro("Voc\xEA precisa informar a SENHA do Balcora!");
    if (SchemeOf(urlField) == UrlScheme::Other) win.MostrarErro(UrlSchemeNotice(urlField));

    std::string received;
    try {
        const std::string answer = client.CreateResource(urlField + "/sessions")
                                       .AddAcceptType("application/json")
                                       .SetContentType("application/json")
                                       .PostContent(LoginBody(login, password));
        const std::unique_ptr<TJSONObject> object = ParseObject(Utf8ToLocalText(answer));
        received = object->MemberText("token");
    } catch (const std::exception& error) {
        const std::string explicacao = ExplicarFalhaDeLogin(error, urlField, login);
        win.MostrarErro(explicacao.empty() ? std::string(error.what())
                                           : common::ComExplicacao(error.what(), explicacao));
    }
    token = received;
}

}  // namespace quorvel::rest
