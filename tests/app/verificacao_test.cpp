#include "app/verificacao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "catalogue/catalogo.h"
#include "integration/cycle_lock.h"
#include "tests/app/shell_test_bed.h"
#include "tests/support/erp_user.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tiny_proxy.h"
#include "tests/support/tls_test_server.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

bool ThroughServer() {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    return server != nullptr && *server != '\0';
}

std::string Describe(const std::vector<LinhaVerificacao>& linhas) {
    return "\n" + TextoVerificacao(linhas);
}

// The lines of one item.
std::vector<LinhaVerificacao> Of(const std::vector<LinhaVerificacao>& linhas, const std::string& item) {
    std::vector<LinhaVerificacao> found;
    for (const auto& linha : linhas) {
        if (linha.Item == item) found.push_back(linha);
    }
    return found;
}

class Verificacao : public ::testing::Test {
protected:
    Verificacao() {
        ambiente.Pastas = ProgramFolders::Portable(bed.Folder());
        ambiente.Entidades = catalogue::Catalogo();
        ambiente.PastaTimers = system.File("timers/");
        ambiente.PastaAutostart = system.File("autostart/");
        fs::create_directories(ambiente.PastaTimers);
        fs::create_directories(ambiente.PastaAutostart);
    }

    std::vector<LinhaVerificacao> Run() { return VerificarInstalacao(ambiente); }

    void ReplaceIniLine(std::size_t index, const std::string& line) {
        std::vector<std::string> lines = bed.Database.DatabaseIniLines();
        lines[index] = line;
        std::string text;
        for (const auto& each : lines) text += each + "\r\n";
        bed.WriteFile("database.ini", text);
    }

    ShellTestBed bed;
    test_support::TempDir system;
    AmbienteVerificacao ambiente;
};

TEST_F(Verificacao, AReadyInstallationIsAllOkAndNothingChanges) {
    const auto before = bed.Database.Query("select count(*) from INTEGRACAO_TABELA");
    const auto linhas = Run();
    EXPECT_EQ(StatusVerificacao(linhas), 0) << Describe(linhas);
    for (const char* item : {"database.ini", "integracao.ini", "Pasta de estado", "Banco", "Esquema",
                             "Direitos", "\xCDndices", "PAR_GERAL", "Execu\xE7\xE3o"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(Of(linhas, item).empty()) << Describe(linhas);
    }
    EXPECT_THAT(TextoVerificacao(linhas), HasSubstr("login de caixa@loja.example aceito"));

    // Nothing sent but the login, nothing written to the database nor to the state folder.
    for (const auto& request : bed.Service.Requests()) EXPECT_EQ(request.Path, "/sessions");
    EXPECT_EQ(bed.Database.Query("select count(*) from INTEGRACAO_TABELA"), before);
    EXPECT_FALSE(fs::exists(bed.File("logs")));
    EXPECT_FALSE(fs::exists(bed.File("status.json")));
    EXPECT_FALSE(fs::exists(bed.File("downloads")));
}

TEST_F(Verificacao, EachMistakeGivesItsLineWithTheFix) {
    test_support::RawHttpServer elsewhere([](const test_support::RawRequest&) {
        return test_support::HttpResponse(404, "<html>Not Found</html>");
    });
    const int closed = test_support::ClosedPort();
    test_support::TestCertificates certificates;
    test_support::TlsTestServer untrusted(certificates.Valid());
    std::optional<test_support::ErpUser> otherInstance;
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string item;
        Nivel grau;
        std::string text;
    } cases[] = {
        {"misspelt key", [&] { ReplaceIniLine(13, "Trim Chr=False"); }, "database.ini", Nivel::Aviso,
         "a chave \"Trim Chr\" (linha 14) \xE9 desconhecida e o programa a ignora; quis dizer \"Trim "
         "Char\"?"},
        {"no database.ini", [&] { fs::remove(bed.File("database.ini")); }, "database.ini", Nivel::Erro,
         "database.ini n\xE3o existe"},
        {"integracao.ini that does not parse", [&] { bed.WriteFile("integracao.ini", "DiasLog=3\n"); },
         "integracao.ini", Nivel::Erro, "DiasLog"},
        {"no state folder", [&] { ambiente.Pastas.State = system.File("nao-existe/"); }, "Pasta de estado",
         Nivel::Erro, "nao-existe/ n\xE3o existe: crie-a (install -d -o quorvel"},
        {"stopped Firebird server",
         [&] { ReplaceIniLine(1, "Database=127.0.0.1/" + std::to_string(closed) + ":/srv/erp/ERP.FDB"); },
         "Banco", Nivel::Erro, "Nada respondeu em 127.0.0.1:" + std::to_string(closed)},
        {"trigger off", [&] { bed.Database.Execute("ALTER TRIGGER MOEDA_BIU INACTIVE"); }, "Esquema",
         Nivel::Erro, "sem gatilho ativo que preencha QRV_MODIFICACAO: MOEDA."},
        {"missing index", [&] { bed.Database.Execute("DROP INDEX QRVMOD_MOEDA"); }, "\xCDndices",
         Nivel::Aviso, "CREATE INDEX QRVMOD_MOEDA ON MOEDA (QRV_MODIFICACAO);"},
        {"empty URL", [&] { bed.ClearSetting("PARG_BALCORA_URL"); }, "PAR_GERAL", Nivel::Erro,
         "PAR_GERAL.PARG_BALCORA_URL na linha de menor CODPARGERAL"},
        {"refused login", [&] { bed.Database.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_SENHA = 'errada'"); },
         "PAR_GERAL", Nivel::Erro, "Confira PARG_BALCORA_LOGIN / PARG_BALCORA_SENHA"},
        {"wrong address",
         [&] {
             bed.Database.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + elsewhere.Url() + "/api'");
         },
         "PAR_GERAL", Nivel::Erro, "n\xE3o conhece o endere\xE7o " + elsewhere.Url() + "/api/sessions (404)"},
        {"nothing listens",
         [&] {
             bed.Database.Execute(
                 "UPDATE PAR_GERAL SET PARG_BALCORA_URL = 'http://127.0.0.1:" + std::to_string(closed) + "'");
         },
         "PAR_GERAL", Nivel::Erro, "nada aceitou a conex\xE3o em 127.0.0.1:" + std::to_string(closed)},
        {"untrusted certificate",
         [&] {
             std::string url = untrusted.Url();
             url.pop_back();  // no closing slash
             bed.Database.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + url + "'");
         },
         "PAR_GERAL", Nivel::Erro,
         "O certificado de 127.0.0.1 n\xE3o \xE9 confi\xE1vel para o pacote de CAs /etc/ssl"},
        {"a cycle running",
         [&] {
             bed.Database.Execute(std::string("INSERT INTO INTEGRACAO_TABELA (CODINTEGRACAOTABELA, TABELA) "
                                              "VALUES (GEN_ID(GEN_INTEGRACAO_TABELA, 1), '") +
                                  integration::CycleLock::ReservedTable + "')");
             otherInstance.emplace(bed.Database);
             otherInstance->Begin();
             otherInstance->Execute(std::string("SELECT * FROM INTEGRACAO_TABELA WHERE TABELA = '") +
                                    integration::CycleLock::ReservedTable + "' WITH LOCK");
         },
         "Execu\xE7\xE3o", Nivel::Aviso, "um ciclo roda agora nesta base"},
        {"timer and autostart",
         [&] {
             system.WriteFile("timers/quorvel-integracao.timer", "");
             system.WriteFile("autostart/quorvel-integracao.desktop",
                              "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n");
         },
         "Execu\xE7\xE3o", Nivel::Aviso, "os dois se revezam na mesma base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AmbienteVerificacao saved = ambiente;
        const std::string ini = test_support::ReadFile(bed.File("database.ini"));
        c.arrange();
        const auto linhas = Run();
        bool found = false;
        for (const auto& linha : Of(linhas, c.item))
            found = found || (linha.Grau == c.grau && linha.Texto.find(c.text) != std::string::npos);
        EXPECT_TRUE(found) << Describe(linhas);
        EXPECT_EQ(StatusVerificacao(linhas), static_cast<int>(c.grau)) << Describe(linhas);
        // Back to the ready installation for the next case.
        otherInstance.reset();
        ambiente = saved;
        bed.WriteFile("database.ini", ini);
        fs::remove(bed.File("integracao.ini"));
        fs::remove(ambiente.PastaTimers + "quorvel-integracao.timer");
        bed.Database.Execute("ALTER TRIGGER MOEDA_BIU ACTIVE");
        if (bed.Database.Query("select 1 from RDB$INDICES where RDB$INDEX_NAME = 'QRVMOD_MOEDA'").empty())
            bed.Database.Execute("CREATE INDEX QRVMOD_MOEDA ON MOEDA (QRV_MODIFICACAO)");
        bed.Database.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + bed.Service.BaseUrl() +
                             "', PARG_BALCORA_SENHA = 'segredo'");
    }
}

// Over HTTPS the line names the CA bundle the certificate was verified with.
TEST_F(Verificacao, ATrustedCertificateNamesTheBundleItWasVerifiedWith) {
    test_support::TestCertificates certificates;
    const test_support::ServerCertificate certificate = certificates.Valid();
    standin::StandinOptions options;
    options.CertFile = certificate.certificateFile.string();
    options.KeyFile = certificate.keyFile.string();
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    standin::BalcoraStandin secure(options);
    secure.Start();
    bed.Database.Execute("UPDATE PAR_GERAL SET PARG_BALCORA_URL = '" + secure.BaseUrl() + "'");
    const char* before = std::getenv("CURL_CA_BUNDLE");
    const std::string saved = before != nullptr ? before : "";
    setenv("CURL_CA_BUNDLE", certificates.CaFile().c_str(), 1);
    const auto linhas = Run();
    if (before != nullptr)
        setenv("CURL_CA_BUNDLE", saved.c_str(), 1);
    else
        unsetenv("CURL_CA_BUNDLE");
    EXPECT_THAT(TextoVerificacao(linhas), HasSubstr("OK    PAR_GERAL: TLS verificado com o pacote de CAs " +
                                                    certificates.CaFile().string() + "\n"));
    EXPECT_THAT(TextoVerificacao(linhas),
                HasSubstr("OK    PAR_GERAL: login de caixa@loja.example aceito em https://"));
}

// Through a proxy the line names it (never its account), and the login goes through it.
TEST_F(Verificacao, AProxyInUseIsNamedAndTheLoginGoesThroughIt) {
    test_support::TinyProxy proxy("quorvel", "s3gredo-do-proxy");
    const std::string withAccount =
        "http://quorvel:s3gredo-do-proxy@127.0.0.1:" + std::to_string(proxy.Port());
    setenv("http_proxy", withAccount.c_str(), 1);
    const auto linhas = Run();
    unsetenv("http_proxy");
    const std::string text = TextoVerificacao(linhas);
    EXPECT_THAT(text,
                HasSubstr("OK    PAR_GERAL: proxy em uso: 127.0.0.1:" + std::to_string(proxy.Port()) + " "));
    EXPECT_THAT(text, HasSubstr("OK    PAR_GERAL: login de caixa@loja.example aceito"));
    EXPECT_EQ(text.find("s3gredo"), std::string::npos) << text;
}

// Rights are read from the system tables: a user short of one grant is told the GRANT to run,
// and, not being an administrator, that it cannot see the ERP's connections.
TEST_F(Verificacao, AMissingRightIsNamedWithItsGrant) {
    const std::string user = "QRV_VERIFICA";
    if (ThroughServer()) bed.Database.Execute("CREATE OR ALTER USER " + user + " PASSWORD 'verifica'");
    for (const auto& entidade : ambiente.Entidades)
        bed.Database.Execute("GRANT SELECT ON " + entidade.Tabela + " TO " + user);
    for (const char* grant :
         {"GRANT SELECT ON INTEGRACAO TO ", "GRANT SELECT, INSERT, UPDATE ON INTEGRACAO_TABELA TO ",
          "GRANT SELECT ON PAR_GERAL TO ", "GRANT SELECT, UPDATE ON PAR_VENDA TO ",
          "GRANT UPDATE ON PEDVENDA TO ", "GRANT UPDATE ON PEDVENDA_ITEM TO ",
          "GRANT UPDATE ON PEDVENDA_FECHAMENTO TO ", "GRANT USAGE ON GENERATOR GEN_INTEGRACAO_TABELA TO "})
        bed.Database.Execute(grant + user);
    std::vector<std::string> lines = bed.Database.DatabaseIniLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Password=", 0) == 0) lines[i] = "Password=verifica";
        if (lines[i].rfind("User_Name=", 0) == 0) lines[i] = "User_Name=" + user;
    }
    std::string text;
    for (const auto& each : lines) text += each + "\r\n";
    bed.WriteFile("database.ini", text);

    auto linhas = Run();
    auto direitos = Of(linhas, "Direitos");
    ASSERT_EQ(direitos.size(), 2u) << Describe(linhas);
    EXPECT_EQ(direitos[0].Grau, Nivel::Erro);
    EXPECT_EQ(direitos[0].Texto,
              "faltam direitos ao usu\xE1rio QRV_VERIFICA; execute como dono da base: "
              "GRANT INSERT ON INTEGRACAO TO QRV_VERIFICA;");
    EXPECT_EQ(direitos[1].Grau, Nivel::Aviso);
    EXPECT_THAT(direitos[1].Texto, HasSubstr("GRANT RDB$ADMIN TO QRV_VERIFICA; e RoleName=RDB$ADMIN"));

    bed.Database.Execute("GRANT INSERT ON INTEGRACAO TO " + user);
    linhas = Run();
    direitos = Of(linhas, "Direitos");
    ASSERT_EQ(direitos.size(), 2u) << Describe(linhas);
    EXPECT_EQ(direitos[0].Grau, Nivel::Ok) << Describe(linhas);
    EXPECT_EQ(StatusVerificacao(linhas), 1) << Describe(linhas);
    if (ThroughServer()) bed.Database.Execute("DROP USER " + user);
}

// The command itself: the lines on standard output, the worst line's status, nothing written.
// The database file is held by another engine (this process's embedded one, or the server for a
// plain path): the line says to name it through the server.
TEST(VerificarCommand, PrintsTheLinesAndExitsWithTheWorstStatus) {
    ShellTestBed bed;
    std::vector<std::string> lines = bed.Database.DatabaseIniLines();
    const std::size_t colon = lines[1].find(':');
    const std::string path = colon == std::string::npos ? lines[1].substr(9) : lines[1].substr(colon + 1);
    lines[1] = "Database=" + path;
    std::string text;
    for (const auto& each : lines) text += each + "\r\n";
    bed.WriteFile("database.ini", text);
    // The ERP at work: an attachment of its own keeps the file open.
    test_support::ErpUser erp(bed.Database);
    erp.BeginReadOnly();

    const std::string out = bed.File("verificar.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QUORVEL_DIR", bed.Folder().c_str(), 1);
        if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(126);
        execl(QUORVEL_CICLO_EXE, QUORVEL_CICLO_EXE, "--verificar", static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    const std::string printed = test_support::ReadFile(out);
    EXPECT_THAT(printed, HasSubstr("OK    database.ini: "));
    if (ThroughServer()) {
        // The server shares the file with the embedded engine: the attachment works, the line warns.
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_THAT(printed,
                    HasSubstr("AVISO Banco: um servidor Firebird tamb\xC3\xA9m tem este arquivo aberto"));
    } else {
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        EXPECT_THAT(printed,
                    HasSubstr("ERRO  Banco: O arquivo do banco de dados j\xC3\xA1 est\xC3\xA1 aberto por "
                              "outro programa"));
    }
    EXPECT_THAT(printed, HasSubstr("Database=localhost:" + path));
    EXPECT_FALSE(fs::exists(bed.File("status.json")));
    EXPECT_FALSE(fs::exists(bed.File("logs")));
    EXPECT_FALSE(fs::exists(bed.File("downloads")));
}

}  // namespace
}  // namespace quorvel::app
