// What each ordinary installation mistake says: every message names the setting or file at fault
// and what to do, beside the failure's own text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/exception.h"
#include "common/explicacoes.h"
#include "data/dm_acesso.h"
#include "rest/session_login.h"
#include "tests/support/fresh_database.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/recording_notices.h"
#include "tests/support/scoped_current_directory.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_test_server.h"

namespace quorvel::data {
namespace {

using test_support::ClosedPort;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;

// An unset or empty QUORVEL_TEST_FB_SERVER means the run uses the embedded engine, so cases that
// need a server are skipped.
bool ThroughServer() {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    return server != nullptr && *server != '\0';
}

class FailureMessages : public ::testing::Test {
protected:
    // The one message the start-up shows with database.ini's line `index` replaced by `line`.
    std::string StartWith(std::size_t index, const std::string& line) {
        // The fresh database's lines are written back joined with CRLF, with only the one at index
        // replaced; index must lie inside the list, as operator[] does no bounds check.
        std::vector<std::string> lines = db.DatabaseIniLines();
        lines[index] = line;
        std::string text;
        for (const auto& each : lines) text += each + "\r\n";
        program.WriteFile("database.ini", text);
        test_support::RecordingNotices notices;
        // Start-up is expected to report through the notices and then throw SilentAbort, which
        // carries no text, so the message is read from the recorded events.
        EXPECT_THROW(TdmAcesso(program.Folder(), notices), common::SilentAbort);
        EXPECT_EQ(notices.Events.size(), 2u);  // the message, then the request to end
        // Returning empty when nothing was recorded avoids front() on an empty list; the count
        // check above has already failed in that case.
        return notices.Events.empty() ? "" : notices.Events.front();
    }

    // The one box a service login at url shows.
    static std::string LoginAt(const std::string& url) {
        rest::TRestClient client("RestClient");
        // Bounded time-outs keep the unresolvable-host and closed-port cases from waiting on the
        // system defaults.
        client.SetConnectionType(rest::THttpConnectionType::hctWinHttp);
        client.Loaded();
        client.TimeOut() = rest::TTimeOut{5000, 5000, 5000};
        test_support::RecordingNotices notices;
        common::TzynFuncoesWin win(notices);
        std::string token;
        // The e-mail and password are fixed here, so the refused-login case can expect the quoted
        // e-mail and refusing.Url() in its explanation.
        EXPECT_THROW(rest::RequestSessionToken(client, win, url, url, "loja@exemplo.com", "segredo", token),
                     common::SilentAbort);
        EXPECT_EQ(notices.Events.size(), 1u);
        return notices.Events.empty() ? "" : notices.Events.front();
    }

    // database.ini is written into this folder, which is passed to TdmAcesso as the program
    // folder.
    test_support::TempDir program;
    test_support::FreshDatabase db;
    test_support::TempDir currentDir;
    // Declared after currentDir because it takes that folder's path, so the current directory is
    // switched to a second temporary folder apart from the program folder for the fixture's life.
    test_support::ScopedCurrentDirectory inCurrentDir{currentDir.Path()};
};

TEST_F(FailureMessages, EachMistakeNamesWhatToFix) {
    // One port with nothing listening serves both the stopped-server database path and the
    // no-listener URL.
    const int closed = ClosedPort();
    RawHttpServer refusing([](const RawRequest&) {
        return HttpResponse(401, "{\"erro\":\"e-mail ou senha inv\xC3\xA1lidos\"}");
    });
    RawHttpServer elsewhere([](const RawRequest&) { return HttpResponse(404, "<html>Not Found</html>"); });
    test_support::TestCertificates certificates;
    test_support::TlsTestServer untrusted(certificates.Valid());
    // A database string in host/port:path form that points at the closed port.
    const std::string stopped = "127.0.0.1/" + std::to_string(closed) + ":/srv/erp/ERP.FDB";
    const std::string nobody = "http://127.0.0.1:" + std::to_string(closed);

    const struct {
        const char* name;
        bool needsServer;  // the embedded engine checks no password
        std::function<std::string()> shown;
        std::vector<std::string> pinned;  // the failure's own text, kept
        std::vector<std::string> names;   // in the explanation: the setting or file, and the fix
    } cases[] = {
        {"wrong Firebird password",
         true,
         [&] { return StartWith(4, "Password=errada"); },
         {"verifique se o caminho est\xE1 correto", "Your user name and password are not defined"},
         {"usu\xE1rio \"SYSDBA\"", "User_Name e Password", "database.ini"}},
        {"stopped Firebird server",
         false,
         [&] { return StartWith(1, "Database=" + stopped); },
         {"Unable to complete network request"},
         {"127.0.0.1:" + std::to_string(closed), "servidor Firebird est\xE1 em execu\xE7\xE3o",
          "database.ini"}},
        {"empty URL",
         false,
         [&] { return LoginAt(""); },
         {"Voc\xEA precisa informar a URL do Balcora!"},
         {"PAR_GERAL.PARG_BALCORA_URL", "menor CODPARGERAL"}},
        {"host that does not resolve",
         false,
         [&] { return LoginAt("http://nao-existe.invalid"); },
         {"could not be resolved (12007)"},
         {"http://nao-existe.invalid", "internet", "PAR_GERAL.PARG_BALCORA_URL", "no ar"}},
        {"port where nothing listens",
         false,
         [&] { return LoginAt(nobody); },
         {"A connection with the server could not be established (12029)"},
         {nobody, "internet", "PAR_GERAL.PARG_BALCORA_URL", "no ar"}},
        {"refused service login",
         false,
         [&] { return LoginAt(refusing.Url()); },
         {"HTTP Error: 401"},
         {"e-mail ou senha inv\xE1lidos", "\"loja@exemplo.com\"", refusing.Url(),
          "PARG_BALCORA_LOGIN / PARG_BALCORA_SENHA"}},
        {"wrong service address",
         false,
         [&] { return LoginAt(elsewhere.Url() + "/api"); },
         {"HTTP Error: 404"},
         {elsewhere.Url() + "/api/sessions", "PAR_GERAL.PARG_BALCORA_URL"}},
        {"untrusted certificate",
         false,
         [&] { return LoginAt(untrusted.Url()); },
         {"unknown certificate authority (12045)"},
         {"certificado de 127.0.0.1", "/etc/ssl/certs", "CURL_CA_BUNDLE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the embedded engine a server-only case is skipped, not failed.
        if (c.needsServer && !ThroughServer()) continue;
        const std::string shown = c.shown();
        // ExplicacaoDe returns the explanation for the shown message; an empty result fails the
        // case without checking its texts.
        const std::string explanation = common::ExplicacaoDe(shown);
        if (explanation.empty()) {
            ADD_FAILURE() << "no explanation in: " << shown;
            continue;
        }
        // Pinned texts are searched in the whole shown message and names only in the explanation,
        // and each failed search prints the full message.
        for (const std::string& text : c.pinned) EXPECT_NE(shown.find(text), std::string::npos) << shown;
        for (const std::string& text : c.names) EXPECT_NE(explanation.find(text), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace quorvel::data
