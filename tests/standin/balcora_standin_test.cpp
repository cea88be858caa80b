/*
 * Tests the in-process service on its own, through httplib, over both HTTP and TLS. It covers
 * logins and tokens, creating and updating records per resource, the request log, refusals with
 * JSON error bodies, and fault controls. Those controls are token expiry, refusal modes, held
 * answers and injected statuses. The fixture starts the service in SetUp and talks to it through
 * one client. Helpers attach a bearer token and pick the content type by method. Subclasses change
 * the options given to the constructor, for example to shorten the token lifetime or to add a
 * certificate.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::standin {
namespace {

// A Status of 0 means the request never got an answer.
struct Reply {
    int Status = 0;
    std::string Body;
};

// Two accounts, so a password can be tried against the wrong account, and a one-hour token
// lifetime unless a test asks for another.
StandinOptions Options(std::chrono::seconds tokenLifetime = std::chrono::seconds(3600)) {
    StandinOptions options;
    options.Accounts = {{"caixa@loja.com.br", "s3nh@"}, {"gerente@loja.com.br", "outra"}};
    options.TokenLifetime = tokenLifetime;
    return options;
}

// The same body shape and trailing CRLF that the client's login sends.
const std::string LoginBody = "{ \"email\": \"caixa@loja.com.br\", \"password\": \"s3nh@\"}\r\n";

// Every refusal carries a JSON object with a text member "erro".
void ExpectErrorBody(const std::string& body) {
    // Parsing with exceptions disabled yields a discarded value for text that is not JSON. The
    // object check then fails instead of throwing.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << body;
    EXPECT_TRUE(parsed.contains("erro") && parsed["erro"].is_string()) << body;
}

class StandinTest : public ::testing::Test {
protected:
    // The service is built here but started only in SetUp. A derived fixture can still choose the
    // options without starting anything itself.
    explicit StandinTest(StandinOptions options = Options()) : standin(std::move(options)) {}

    void SetUp() override {
        standin.Start();
        client = std::make_unique<httplib::Client>(standin.BaseUrl());
        client->set_tcp_nodelay(true);
    }

    // POST sends plain application/json, and PUT sends application/json;charset=UTF-8, as the REST
    // client does. Any other method becomes a GET without a body. A non-empty token adds a Bearer
    // Authorization header.
    Reply Send(const std::string& method, const std::string& path, const std::string& body,
               const std::string& token = {}, httplib::Headers headers = {}) {
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result result = method == "POST" ? client->Post(path, headers, body, "application/json")
                                 : method == "PUT"
                                     ? client->Put(path, headers, body, "application/json;charset=UTF-8")
                                     : client->Get(path, headers);
        // A transport failure is reported as a test failure and returns Reply{} with status 0, so
        // later checks fail without crashing.
        if (!result) {
            ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
            return {};
        }
        return {result->status, result->body};
    }

    std::string Login() {
        const Reply reply = Send("POST", "/sessions", LoginBody);
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        // A missing token member gives empty text, but a body that is not JSON throws.
        return nlohmann::json::parse(reply.Body).value("token", "");
    }

    BalcoraStandin standin;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(StandinTest, LoginAnswersALongFreshTokenForEachKnownAccount) {
    const std::string first = Login();
    const std::string second = Login();
    // Each login mints a new token of at least 200 characters, and LoginCount counts both logins.
    EXPECT_GE(first.size(), 200u);
    EXPECT_NE(first, second);
    EXPECT_EQ(standin.LoginCount(), 2);
}

TEST_F(StandinTest, LoginRefusesUnknownAccountsAndMalformedBodies) {
    struct Case {
        const char* Name;
        std::string Body;
        int Status;
    };
    // Credential mismatches get 401. Bodies that are not UTF-8 JSON, and bodies with a missing or
    // non-text password, get 400. Every refusal still carries the JSON error object.
    const Case cases[] = {
        {"unknown e-mail", R"({"email":"outro@loja.com.br","password":"s3nh@"})", 401},
        {"password of another account", R"({"email":"caixa@loja.com.br","password":"outra"})", 401},
        // A client that does not escape the password sends text that is not JSON.
        {"unescaped quote", R"({ "email": "caixa@loja.com.br", "password": "a"b"})", 400},
        {"password not a text", R"({"email":"caixa@loja.com.br","password":123})", 400},
        {"no password", R"({"email":"caixa@loja.com.br"})", 400},
        {"Windows-1252 bytes", "{\"email\":\"caixa@loja.com.br\",\"password\":\"s\xE9nha\"}", 400},
        {"empty body", "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Reply reply = Send("POST", "/sessions", c.Body);
        EXPECT_EQ(reply.Status, c.Status);
        ExpectErrorBody(reply.Body);
    }
    // Refused logins are not counted.
    EXPECT_EQ(standin.LoginCount(), 0);
}

TEST_F(StandinTest, CreateHandsOutNewIdentifiersAndUpdateReplacesTheRecord) {
    const std::string token = Login();

    // The client's own key travels in the body; the service's identifier replaces it.
    const Reply created =
        Send("POST", "/rescontroles", "{\"codcontrole\":7,\"descricao\":\"Mesa 7\"}\r\n", token);
    ASSERT_EQ(created.Status, 201) << created.Body;
    // Identifiers start at 1000 for each resource, and the key sent by the client is replaced
    // whatever its letter case.
    EXPECT_EQ(nlohmann::json::parse(created.Body),
              (nlohmann::json{{"codcontrole", 1000}, {"descricao", "Mesa 7"}}));
    const Reply second = Send("POST", "/rescontroles", R"({"CodControle":8,"descricao":"Mesa 8"})", token);
    EXPECT_EQ(nlohmann::json::parse(second.Body),
              (nlohmann::json{{"codcontrole", 1001}, {"descricao", "Mesa 8"}}));
    // Identifiers are counted per resource.
    const Reply otherResource = Send("POST", "/moedas", R"({"descricao":"Real"})", token);
    EXPECT_EQ(nlohmann::json::parse(otherResource.Body).value("codmoeda", 0), 1000);

    const Reply updated =
        Send("PUT", "/rescontroles/1000", "{\"descricao\":\"Mesa 7 (varanda) \xC3\xA7\"}\r\n", token);
    ASSERT_EQ(updated.Status, 200) << updated.Body;

    const auto records = standin.Records("rescontroles");
    ASSERT_EQ(records.size(), 2u);
    // The update replaced the record's fields but kept its identifier member. The UTF-8 text is
    // stored as sent.
    EXPECT_EQ(records.at(1000),
              (nlohmann::json{{"codcontrole", 1000}, {"descricao", "Mesa 7 (varanda) \xC3\xA7"}}));
    EXPECT_EQ(records.at(1001).value("descricao", ""), "Mesa 8");
    EXPECT_EQ(standin.Counts("rescontroles").Created, 2);
    EXPECT_EQ(standin.Counts("rescontroles").Updated, 1);
    EXPECT_EQ(standin.Counts("moedas").Created, 1);
}

TEST_F(StandinTest, LogKeepsRequestsAsReceivedInArrivalOrder) {
    const std::string token = Login();
    const std::string body = "{\"codcontrole\":7}\r\n";
    Send("POST", "/rescontroles", body, token, {{"x-Caixa-Id", "3"}});
    Send("PUT", "/rescontroles/99", "{}", token);

    // The login is logged too, so three entries, in the order they arrived.
    const auto log = standin.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Path, "/sessions");
    EXPECT_EQ(log[0].Status, 200);
    EXPECT_EQ(log[1].Method, "POST");
    EXPECT_EQ(log[1].Path, "/rescontroles");
    EXPECT_EQ(log[1].Body, body);
    EXPECT_EQ(log[1].Status, 201);
    // Header lookup ignores letter case, while the stored names keep the case they were sent in.
    EXPECT_EQ(log[1].Header("authorization"), "Bearer " + token);
    EXPECT_EQ(log[1].Header("Content-Type"), "application/json");
    bool sawCustomName = false;
    for (const auto& [name, value] : log[1].Headers) {
        // Entries the server side adds itself, such as REMOTE_ADDR, must not appear in the logged
        // headers.
        EXPECT_NE(name, "REMOTE_ADDR") << "only headers that came over the wire are logged";
        sawCustomName = sawCustomName || (name == "x-Caixa-Id" && value == "3");
    }
    EXPECT_TRUE(sawCustomName) << "header names keep their letter case";
    EXPECT_EQ(log[2].Method, "PUT");
    // A PUT to an unknown identifier is still logged, with the 404 it got.
    EXPECT_EQ(log[2].Status, 404);

    standin.ClearLog();
    EXPECT_TRUE(standin.Requests().empty());
}

TEST_F(StandinTest, RefusesBadRequestsWithAJsonErrorAndStoresNothing) {
    const std::string token = Login();
    ASSERT_EQ(Send("POST", "/moedas", R"({"descricao":"Real"})", token).Status, 201);
    struct Case {
        const char* Name;
        const char* Method;
        const char* Path;
        std::string Body;
        bool WithToken;
        int Status;
    };
    // A missing token gets 401 even when the record exists. Unknown or malformed paths get 404,
    // invalid JSON or a non-object gets 400, and GET gets 405.
    const Case cases[] = {
        {"no token", "POST", "/moedas", "{}", false, 401},
        {"no token on update", "PUT", "/moedas/1000", "{}", false, 401},
        {"unknown identifier", "PUT", "/moedas/1001", "{}", true, 404},
        {"identifier not a number", "PUT", "/moedas/mil", "{}", true, 404},
        {"unknown resource", "POST", "/moeda", "{}", true, 404},
        {"doubled slash", "POST", "//moedas", "{}", true, 404},
        {"too deep", "PUT", "/moedas/1000/x", "{}", true, 404},
        {"not JSON", "POST", "/moedas", "{descricao: Real}", true, 400},
        {"trailing garbage", "POST", "/moedas", "{} x", true, 400},
        {"Windows-1252 bytes", "POST", "/moedas", "{\"descricao\":\"Cart\xE3o\"}", true, 400},
        {"array", "POST", "/moedas", "[1]", true, 400},
        {"update not JSON", "PUT", "/moedas/1000", "{", true, 400},
        {"reading", "GET", "/moedas", "", true, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Reply reply = Send(c.Method, c.Path, c.Body, c.WithToken ? token : "");
        EXPECT_EQ(reply.Status, c.Status);
        ExpectErrorBody(reply.Body);
    }
    const auto records = standin.Records("moedas");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.at(1000), (nlohmann::json{{"codmoeda", 1000}, {"descricao", "Real"}}));
    EXPECT_EQ(standin.Counts("moedas").Updated, 0);
    // Asking for the records of a resource the service does not know throws invalid_argument.
    EXPECT_THROW(standin.Records("moeda"), std::invalid_argument);
}

TEST_F(StandinTest, TokensStopWorkingAfterTheGivenNumberOfDataRequests) {
    // Only data requests use up a token's allowance. The login after this call still yields a
    // token that succeeds twice, then gets 401 for good.
    standin.ExpireTokensAfter(2);
    const std::string token = Login();
    EXPECT_EQ(Send("POST", "/bancos", "{}", token).Status, 201);
    EXPECT_EQ(Send("PUT", "/bancos/1000", "{}", token).Status, 200);
    EXPECT_EQ(Send("PUT", "/bancos/1000", "{}", token).Status, 401);
    EXPECT_EQ(Send("PUT", "/bancos/1000", "{}", token).Status, 401) << "an expired token stays expired";

    const std::string renewed = Login();
    // A new login gets a fresh allowance.
    EXPECT_EQ(Send("PUT", "/bancos/1000", "{}", renewed).Status, 200);

    standin.ResetFaults();
    // ResetFaults lifts the limit, so the token that expired works again.
    EXPECT_EQ(Send("PUT", "/bancos/1000", "{}", token).Status, 200);
}

TEST_F(StandinTest, RefusalModesHitDataOrLoginOnly) {
    const std::string token = Login();
    // With data rejected, even a token from a new login is refused, though the login itself still
    // succeeds.
    standin.RejectAllData(true);
    EXPECT_EQ(Send("POST", "/pessoas", "{}", token).Status, 401);
    EXPECT_EQ(Send("POST", "/pessoas", "{}", Login()).Status, 401) << "fresh tokens are refused too";

    standin.RejectAllData(false);
    // Failing logins leaves tokens already issued working.
    standin.FailLogins(true);
    const Reply login = Send("POST", "/sessions", LoginBody);
    EXPECT_EQ(login.Status, 401);
    ExpectErrorBody(login.Body);
    EXPECT_EQ(Send("POST", "/pessoas", "{}", token).Status, 201);

    standin.ResetFaults();
    EXPECT_EQ(Send("POST", "/sessions", LoginBody).Status, 200);
}

// A held answer waits for the test, not for a clock: the request is served and recorded at once,
// its answer goes out only when released; logins and other paths pass meanwhile.
TEST_F(StandinTest, HeldAnswersWaitUntilReleasedWhileLoginsAndOtherPathsPass) {
    const std::string token = Login();
    standin.HoldAnswers("/bancos");
    // The held request runs on its own thread with its own client, so the fixture's client stays
    // free for the requests made in the meantime.
    std::future<Reply> held = std::async(std::launch::async, [&] {
        httplib::Client other(standin.BaseUrl());
        const auto result =
            other.Post("/bancos", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
        return result ? Reply{result->status, result->body} : Reply{};
    });
    // WaitForHeldAnswers returns once one answer is being held. The record then already exists,
    // because the request was served before its answer was held.
    ASSERT_TRUE(standin.WaitForHeldAnswers(1, std::chrono::seconds(30)));
    EXPECT_EQ(standin.Records("bancos").size(), 1u) << "served before the hold";
    EXPECT_EQ(Login().empty(), false);
    EXPECT_EQ(Send("POST", "/moedas", "{}", token).Status, 201);
    // After 200 ms with no answer, the request is still held.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    standin.ReleaseAnswers();
    EXPECT_EQ(held.get().Status, 201);
    // Releasing ends the hold, so a new request to the same path is answered at once.
    EXPECT_EQ(Send("POST", "/bancos", "{}", token).Status, 201) << "released: nothing is held any more";
}

// Stopping the service lets a held answer go instead of waiting for it forever.
TEST_F(StandinTest, StopReleasesHeldAnswers) {
    const std::string token = Login();
    // With no path given, every data path is held.
    standin.HoldAnswers();
    std::future<int> held = std::async(std::launch::async, [&] {
        httplib::Client other(standin.BaseUrl());
        const auto result =
            other.Post("/bancos", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
        return result ? result->status : 0;
    });
    ASSERT_TRUE(standin.WaitForHeldAnswers(1, std::chrono::seconds(30)));
    standin.Stop();
    // The held request must finish once Stop is called; waiting up to 30 seconds bounds a hang.
    EXPECT_EQ(held.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(StandinTest, InjectedStatusHitsOnlyTheChosenOccurrences) {
    const std::string token = Login();
    // Skip 1 and Times 2: the first matching POST passes, the next two get 500 with the default
    // error body, and later ones pass. Requests that do not match method and resource neither
    // count nor are hit.
    standin.InjectStatus({.Method = "POST", .Resource = "produtos", .Status = 500, .Skip = 1, .Times = 2});
    standin.InjectStatus(
        {.Method = "POST", .Resource = "sessions", .Status = 503, .Body = "indispon\xC3\xADvel"});

    EXPECT_EQ(Send("POST", "/produtos", "{}", token).Status, 201);
    EXPECT_EQ(Send("PUT", "/produtos/1000", "{}", token).Status, 200) << "another method is not matched";
    EXPECT_EQ(Send("POST", "/produtogrupos", "{}", token).Status, 201) << "another resource is not matched";
    const Reply injected = Send("POST", "/produtos", "{}", token);
    EXPECT_EQ(injected.Status, 500);
    EXPECT_EQ(injected.Body, R"({"erro":"falha simulada"})");
    EXPECT_EQ(Send("POST", "/produtos", "{}", token).Status, 500);
    EXPECT_EQ(Send("POST", "/produtos", "{}", token).Status, 201);

    const Reply login = Send("POST", "/sessions", LoginBody);
    EXPECT_EQ(login.Status, 503);
    EXPECT_EQ(login.Body, "indispon\xC3\xADvel");
    EXPECT_EQ(Send("POST", "/sessions", LoginBody).Status, 200);

    // Only the first and fourth POSTs stored a record.
    EXPECT_EQ(standin.Records("produtos").size(), 2u) << "failed requests store nothing";
    // An injection that would hit zero requests is refused.
    EXPECT_THROW(standin.InjectStatus({.Method = "POST", .Resource = "produtos", .Times = 0}),
                 std::invalid_argument);
}

TEST_F(StandinTest, OneKeptAliveConnectionCarriesAWholePass) {
    client->set_keep_alive(true);
    const std::string token = Login();
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Send("POST", "/pedvendaitems", "{}", token).Status, 201);
    // The login and all 40 creates travelled over one kept-alive connection.
    EXPECT_EQ(standin.ConnectionCount(), 1u);

    httplib::Client another(standin.BaseUrl());
    ASSERT_TRUE(another.Post("/sessions", LoginBody, "application/json"));
    // A second client opens a second connection.
    EXPECT_EQ(standin.ConnectionCount(), 2u);
}

TEST_F(StandinTest, StopClosesIdleKeptAliveConnectionsAndRestartKeepsTheRecords) {
    client->set_keep_alive(true);
    const std::string token = Login();
    ASSERT_EQ(Send("POST", "/parvendas", "{}", token).Status, 201);

    // The connection above is idle and kept alive: Stop must not wait for the client to leave it.
    const auto before = std::chrono::steady_clock::now();
    standin.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    // After Stop the port reads 0, and a second Stop does not throw.
    EXPECT_EQ(standin.Port(), 0);
    standin.Stop();

    standin.Start();
    httplib::Client restarted(standin.BaseUrl());
    EXPECT_TRUE(restarted.Post("/sessions", LoginBody, "application/json"));
    // Restarting starts again with the stored records kept.
    EXPECT_EQ(standin.Records("parvendas").size(), 1u);
}

class ExpiredTokenTest : public StandinTest {
protected:
    // A zero lifetime makes every token expire as soon as it is issued.
    ExpiredTokenTest() : StandinTest(Options(std::chrono::seconds(0))) {}
};

TEST_F(ExpiredTokenTest, TokenPastItsLifetimeIsRefused) {
    const Reply reply = Send("POST", "/moedas", "{}", Login());
    EXPECT_EQ(reply.Status, 401);
    ExpectErrorBody(reply.Body);
}

// A self-signed certificate for 127.0.0.1, made fresh for the test run.
class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory name includes the process id, so test runs at the same time do not share
        // files.
        directory = std::filesystem::temp_directory_path() / ("standin-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -days 2"
            " -keyout '" +
            (directory / "key.pem").string() + "' -out '" + (directory / "cert.pem").string() +
            "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Removes the certificate and key when the suite ends.
    static void TearDownTestSuite() { std::filesystem::remove_all(directory); }

    static StandinOptions TlsOptions() {
        StandinOptions options = Options();
        options.CertFile = (directory / "cert.pem").string();
        options.KeyFile = (directory / "key.pem").string();
        return options;
    }

    static inline std::filesystem::path directory;
};

TEST_F(HttpsTest, ServesTheSameContractOverTls) {
    BalcoraStandin standin(TlsOptions());
    standin.Start();
    // Given a certificate, the service serves https on its port.
    ASSERT_EQ(standin.BaseUrl(), "https://127.0.0.1:" + std::to_string(standin.Port()));

    httplib::SSLClient client("127.0.0.1", standin.Port());
    // The self-signed certificate is its own CA, so trusting that file lets verification succeed.
    client.set_ca_cert_path((directory / "cert.pem").string().c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(true);
    const auto login = client.Post("/sessions", LoginBody, "application/json");
    ASSERT_TRUE(login) << httplib::to_string(login.error());
    ASSERT_EQ(login->status, 200);
    const std::string token = nlohmann::json::parse(login->body).value("token", "");
    const auto created =
        client.Post("/moedas", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 201);
    // The login and the create shared one TLS connection.
    EXPECT_EQ(standin.ConnectionCount(), 1u);
}

TEST_F(HttpsTest, StartFailsClearlyWithoutAUsableCertificate) {
    StandinOptions options = TlsOptions();
    // The certificate exists but the key file does not, so Start throws and no port is bound.
    options.KeyFile = (directory / "missing.pem").string();
    BalcoraStandin standin(options);
    EXPECT_THROW(standin.Start(), std::runtime_error);
    EXPECT_EQ(standin.Port(), 0);
}

}  // namespace
}  // namespace quorvel::standin
