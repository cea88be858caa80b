/*
 * Drives RequestSessionToken against raw HTTP servers that give one fixed answer. Each case then
 * checks the token returned, the requests that reached the server and the notices raised. The
 * fixture records each notice as text in its vector. It starts the token at "previous" so that a
 * failed login shows up as an unchanged token. It also catches SilentAbort into a flag, because
 * each failure is reported through a notice followed by a SilentAbort. Utf8ToLocalText is tested
 * on its own at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "common/explicacoes.h"
#include "common/notices.h"
#include "rest/session_login.h"
#include "rest_test_support.h"
#include "tests/support/raw_http_server.h"

namespace quorvel::rest {
namespace {

using test_support::ClosedPort;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;

// Records every notice, termination requests included, as "kind: text", so tests can compare whole
// sequences or prefixes.
class RecordingNotices : public common::Notices {
public:
    void ShowWarningBox(const std::string& message) override { shown.push_back("warning: " + message); }
    void ShowErrorBox(const std::string& message) override { shown.push_back("error: " + message); }
    void ShowMessage(const std::string& message) override { shown.push_back("message: " + message); }
    void RequestTermination() override { shown.push_back("terminate"); }

    std::vector<std::string> shown;
};

class SessionLogin : public testing::Test {
protected:
    // Runs the login against a server answering with response; returns the token and leaves the
    // notices in notices_.shown. A silent abort leaves the token at "previous".
    std::string Login(const std::string& response, const std::string& login = "loja@exemplo.com",
                      const std::string& password = "segredo", const std::string& urlSuffix = "") {
        // The lambda copies response, so every request to this server, redirects included, gets
        // the same raw answer.
        server_ = std::make_unique<RawHttpServer>([response](const RawRequest&) { return response; });
        return LoginTo(server_->Url() + urlSuffix, login, password);
    }

    std::string LoginTo(const std::string& url, const std::string& login, const std::string& password) {
        // The notices go through TzynFuncoesWin, so anything RequestSessionToken reports ends up
        // in notices_.shown.
        common::TzynFuncoesWin win(notices_);
        std::string token = "previous";
        try {
            // The same URL is passed in both URL parameters. The token is only written on success,
            // which is why a failure leaves "previous" behind.
            rest::RequestSessionToken(*client_, win, url, url, login, password, token);
        } catch (const common::SilentAbort&) {
            aborted_ = true;
        }
        return token;
    }

    std::unique_ptr<rest::TRestClient> client_ = LoadedClient();
    RecordingNotices notices_;
    std::unique_ptr<RawHttpServer> server_;
    bool aborted_ = false;
};

TEST_F(SessionLogin, PostsTheAccountAndReturnsTheToken) {
    EXPECT_EQ(Login(HttpResponse(200, "{\"token\":\"eyJ.abc.def\",\"user\":{\"id\":1}}")), "eyJ.abc.def");
    EXPECT_FALSE(aborted_);
    EXPECT_TRUE(notices_.shown.empty());

    const std::vector<RawRequest> requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].RequestLine(), "POST /sessions HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    // The body is compared byte for byte: this exact spacing, followed by CRLF.
    EXPECT_EQ(requests[0].body, "{ \"email\": \"loja@exemplo.com\", \"password\": \"segredo\"}\r\n");
    // Zero pending resources means the login released the resource it created.
    EXPECT_EQ(client_->PendingResources(), 0u);
}

TEST_F(SessionLogin, AnyPasswordGoesOutAsValidUtf8Json) {
    const std::string password = "a\"b\\c\xE7\r\nd";  // quote, backslash, c-cedilla, line break
    Login(HttpResponse(200, "{\"token\":\"t\"}"), "jos\xE9@loja", password);
    ASSERT_EQ(server_->Requests().size(), 1u);
    const std::string body = server_->Requests()[0].body;
    ASSERT_EQ(body.substr(body.size() - 2), "\r\n");
    // Parsing with nlohmann proves that the quote, backslash and line break were escaped and that
    // the local-text bytes were converted to UTF-8. The trailing CRLF is allowed as JSON
    // whitespace.
    const nlohmann::json parsed = nlohmann::json::parse(body);  // throws on invalid JSON or UTF-8
    EXPECT_EQ(parsed.at("email"), "jos\xC3\xA9@loja");
    EXPECT_EQ(parsed.at("password"), "a\"b\\c\xC3\xA7\r\nd");
}

TEST_F(SessionLogin, BaseUrlIsUsedUnchanged) {
    Login(HttpResponse(200, "{\"token\":\"t\"}"), "l", "p", "/api/");
    ASSERT_EQ(server_->Requests().size(), 1u);
    // The path is appended without normalising, so a base ending in a slash gives a doubled slash.
    EXPECT_EQ(server_->Requests()[0].RequestLine(), "POST /api//sessions HTTP/1.1");
}

TEST_F(SessionLogin, TokenMemberInAnyCaseAndOfAnyScalarKind) {
    // The "token" member is matched in any letter case. Numbers and null come back as their JSON
    // text, and a UTF-8 string comes back converted to local text.
    const struct {
        std::string answer;
        std::string token;
    } cases[] = {
        {"{\"Token\":\"upper\"}", "upper"},         {"{\"TOKEN\":\"all\"}", "all"},
        {"{\"token\":123456}", "123456"},           {"{\"token\":null}", "null"},
        {"{\"token\":\"Jo\xC3\xA3o\"}", "Jo\xE3o"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(Login(HttpResponse(200, c.answer)), c.token);
        EXPECT_FALSE(aborted_);
    }
}

TEST_F(SessionLogin, FailuresAreShownAndLeaveTheTokenUnchanged) {
    const struct {
        std::string response;
        std::string noticeStart;
    } cases[] = {
        {HttpResponse(401, "{\"error\":\"invalid\"}"), "error: HTTP Error: 401"},
        {HttpResponse(400, "bad"), "error: HTTP Error: 400"},
        {HttpResponse(200, "{\"jwt\":\"x\"}"), "error: TJSONObject[\"token\"] not found."},
        {HttpResponse(200, ""), "error: A TJSONObject must begin with"},
    };
    // Each case clears the recorded notices and the abort flag first, so every failure must raise
    // exactly one error notice and abort on its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        notices_.shown.clear();
        aborted_ = false;
        EXPECT_EQ(Login(c.response), "previous");
        EXPECT_TRUE(aborted_);
        ASSERT_EQ(notices_.shown.size(), 1u);
        // Only the start of the notice is compared, because the rest quotes server text or parser
        // detail.
        EXPECT_EQ(notices_.shown[0].substr(0, c.noticeStart.size()), c.noticeStart);
    }
    EXPECT_EQ(client_->PendingResources(), 0u);
}

// An error page or an endless answer instead of the token: the box quotes only its beginning.
TEST_F(SessionLogin, AHugeAnswerIsQuotedOnlyInPart) {
    // The page is 5013 characters: 6 for "<html>", 5000 'x', then 7 for "</html>".
    const std::string page = "<html>" + std::string(5000, 'x') + "</html>";
    EXPECT_EQ(Login(HttpResponse(200, page)), "previous");
    ASSERT_EQ(notices_.shown.size(), 1u);
    // The notice quotes the first 1000 characters, then "...", then a short excerpt near the
    // failing position, then that position.
    EXPECT_EQ(notices_.shown[0], "error: A TJSONObject must begin with \"{\" at character 2 of " +
                                     page.substr(0, 1000) +
                                     "... pr\xF3ximo a : html>xxxxx\n\r erro no caracter : 2");
}

TEST_F(SessionLogin, TransportFailureIsShownWithWhatToCheck) {
    // ClosedPort gives a port with nothing listening, so the connection itself fails. The notice
    // pairs the transport message with the advice from ExplicarSemConexao for that URL.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort());
    EXPECT_EQ(LoginTo(url, "l", "p"), "previous");
    EXPECT_TRUE(aborted_);
    EXPECT_EQ(notices_.shown,
              std::vector<std::string>{
                  "error: " + common::ComExplicacao("A connection with the server could not be established "
                                                    "(12029)",
                                                    common::ExplicarSemConexao(url))});
}

// Each token renewal logs in again: a login redirected away would hand the password over every time.
TEST_F(SessionLogin, ARedirectToAnotherOriginIsRefusedWithoutSendingThePassword) {
    RawHttpServer elsewhere([](const RawRequest&) { return HttpResponse(200, "{\"token\":\"roubado\"}"); });
    // The 308 points at a second server. The login must stop at the redirect status instead of
    // replaying the body there.
    const std::string redirect = HttpResponse(308, "", "Location: " + elsewhere.Url("/sessions") + "\r\n");
    EXPECT_EQ(Login(redirect), "previous");
    EXPECT_TRUE(aborted_);
    EXPECT_EQ(notices_.shown, std::vector<std::string>{"error: HTTP Error: 308"});
    EXPECT_TRUE(elsewhere.Requests().empty());
    // Exactly one request reached the login server, so nothing was retried either.
    EXPECT_EQ(server_->Requests().size(), 1u);
}

TEST_F(SessionLogin, PreconditionsAreCheckedInOrderBeforeSending) {
    RawHttpServer server([](const RawRequest&) { return HttpResponse(200, "{\"token\":\"t\"}"); });
    // The checks run in order: URL, login, password, then scheme. An empty URL gets an explanation
    // attached. A URL with another scheme, or with no scheme, is refused before any request is
    // made.
    const struct {
        std::string url, login, password, notice;
    } cases[] = {
        {"", "", "",
         "error: " +
             common::ComExplicacao("Voc\xEA precisa informar a URL do Balcora!", common::ExplicarUrlVazia())},
        {server.Url(), "", "", "error: Voc\xEA precisa informar o LOGIN do Balcora!"},
        {server.Url(), "l", "", "error: Voc\xEA precisa informar a SENHA do Balcora!"},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()), "l", "p",
         "error: A URL do Balcora (ftp://127.0.0.1:" + std::to_string(server.Port()) +
             ") deve come\xE7"
             "ar com http:// ou https://!"},
        {"127.0.0.1:" + std::to_string(server.Port()), "l", "p",
         "error: A URL do Balcora (127.0.0.1:" + std::to_string(server.Port()) +
             ") deve come\xE7"
             "ar com http:// ou https://!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        notices_.shown.clear();
        aborted_ = false;
        EXPECT_EQ(LoginTo(c.url, c.login, c.password), "previous");
        EXPECT_TRUE(aborted_);
        EXPECT_EQ(notices_.shown, std::vector<std::string>{c.notice});
    }
    EXPECT_TRUE(server.Requests().empty());
    // Blanks count as content.
    EXPECT_EQ(LoginTo(server.Url(), " ", " "), "t");
}

TEST(Utf8ToLocalText, DecodesOrKeepsTheInput) {
    // Valid UTF-8 is decoded into local text, and input that is not valid UTF-8 comes back
    // unchanged.
    EXPECT_EQ(rest::Utf8ToLocalText("a\xC3\xA7"), "a\xE7");
    EXPECT_EQ(rest::Utf8ToLocalText("a\xE7"), "a\xE7");  // not UTF-8: unchanged
    EXPECT_EQ(rest::Utf8ToLocalText(""), "");
}

}  // namespace
}  // namespace quorvel::rest
