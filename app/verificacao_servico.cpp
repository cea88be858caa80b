/*
 * Checks the service set in PAR_GERAL in the order a cycle reaches it. First come the URL and its
 * scheme, then either the proxy taken from the environment or a direct name lookup and TCP
 * connect, then a real login through the program's own code. Each failing step adds one Erro and
 * returns, so a login is tried only after the earlier steps passed. The login's notices are kept
 * by NoticeKeeper instead of being shown, and the last one becomes the Erro's text.
 */
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/verificacao_etapas.h"
#include "common/explicacoes.h"
#include "common/notices.h"
#include "data/sql_query.h"
#include "rest/login_failure.h"
#include "rest/proxy_environment.h"
#include "rest/rest_client.h"
#include "rest/session_login.h"
#include "rest/url_parts.h"

namespace quorvel::app {

namespace {

const char* const Item = "PAR_GERAL";
// One wait, in milliseconds, serves both the TCP connect and each of the REST client's three
// timeouts.
constexpr int EsperaMs = 5000;

// The one notice a login shows, kept instead of shown.
class NoticeKeeper : public common::Notices {
public:
    // Each notice replaces the previous one, so after a failed login Last holds only the final
    // message. RequestTermination is ignored, so the check goes on.
    void ShowWarningBox(const std::string& message) override { Last = message; }
    void ShowErrorBox(const std::string& message) override { Last = message; }
    void ShowMessage(const std::string& message) override { Last = message; }
    void RequestTermination() override {}
    std::string Last;
};

struct Servico {
    std::string Url, Login, Senha;
};

Servico LerServico(data::Connection& conexao) {
    data::SqlQuery q(conexao, "verificacao");
    q.SetCommandText(
        "select PARG_BALCORA_URL as URL, PARG_BALCORA_LOGIN as LOGIN, PARG_BALCORA_SENHA as SENHA from "
        "PAR_GERAL "
        "where CODPARGERAL = (select min(CODPARGERAL) from PAR_GERAL)");
    q.Open();
    Servico servico;
    // Only the row with the smallest CODPARGERAL is read. With an empty table all three fields
    // stay empty, and the caller reports an empty URL.
    if (!q.Eof()) {
        servico.Url = q.FieldByName("URL").AsString();
        servico.Login = q.FieldByName("LOGIN").AsString();
        servico.Senha = q.FieldByName("SENHA").AsString();
    }
    q.Close();
    return servico;
}

using AddressList = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;

// Connects to one of the addresses within the wait; the failure's text, empty on success.
std::string Conectar(const addrinfo* enderecos) {
    std::string falha = "nenhum endere\xE7o";
    for (const addrinfo* e = enderecos; e != nullptr; e = e->ai_next) {
        // The socket is non-blocking, so connect returns at once with EINPROGRESS and poll can
        // bound the wait. An address that cannot get a socket is skipped.
        const int s = socket(e->ai_family, e->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, e->ai_protocol);
        if (s < 0) continue;
        int error = connect(s, e->ai_addr, e->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd wait{s, POLLOUT, 0};
            // A socket that becomes writable within the wait has finished connecting, and SO_ERROR
            // then holds the outcome, zero on success. A timeout or a poll error both count as
            // ETIMEDOUT.
            if (poll(&wait, 1, EsperaMs) == 1) {
                socklen_t size = sizeof error;
                getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
            } else {
                error = ETIMEDOUT;
            }
        }
        // The socket only shows that something accepts connections; nothing is sent on it.
        close(s);
        if (error == 0) return {};
        // The returned text comes from the last address that failed.
        falha = std::strerror(error);
    }
    return falha;
}

}  // namespace

void VerificarServico(data::Connection& conexao, Relatorio& relatorio) {
    const Servico servico = LerServico(conexao);
    if (servico.Url.empty()) {
        relatorio.Erro(Item, "PARG_BALCORA_URL est\xE1 vazia. " + common::ExplicarUrlVazia());
        return;
    }
    if (rest::SchemeOf(servico.Url) == rest::UrlScheme::Other) {
        relatorio.Erro(Item, rest::UrlSchemeNotice(servico.Url) + " Corrija PAR_GERAL.PARG_BALCORA_URL.");
        return;
    }

    // With a proxy the name lookup and the connection go through it, so the local lookup and
    // connect are skipped.
    const std::string proxy = rest::ProxyAddressFor(servico.Url);
    if (!proxy.empty()) {
        relatorio.Ok(Item, "proxy em uso: " + proxy +
                               " (das vari\xE1veis de ambiente); o nome e a conex\xE3o de " + servico.Url +
                               " passam por ele");
    } else {
        const std::string hostAndPort = rest::HostAndPortOf(
            servico.Url, rest::SchemeOf(servico.Url) == rest::UrlScheme::Https ? "443" : "80");
        // Example: "[::1]:8443" splits at its last colon, index 5, into "[::1]" and "8443", and
        // the brackets are then stripped to give "::1".
        const std::size_t colon = hostAndPort.rfind(':');
        std::string host = hostAndPort.substr(0, colon);
        if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
        const std::string port = hostAndPort.substr(colon + 1);
        // Zeroed hints leave the address family open, so both IPv4 and IPv6 results are tried.
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        // Owns the lookup's list and frees it on every return. A null list from a failed lookup is
        // never handed to freeaddrinfo.
        const AddressList enderecos(found, &freeaddrinfo);
        if (resolved != 0) {
            relatorio.Erro(Item, "o nome " + host + " n\xE3o resolve (" + gai_strerror(resolved) + "). " +
                                     common::ExplicarSemConexao(servico.Url));
            return;
        }
        if (const std::string falha = Conectar(enderecos.get()); !falha.empty()) {
            relatorio.Erro(Item, "nada aceitou a conex\xE3o em " + hostAndPort + " (" + falha + "). " +
                                     common::ExplicarSemConexao(servico.Url));
            return;
        }
        relatorio.Ok(Item, servico.Url + ": " + host +
                               " resolve e aceita conex\xF5"
                               "es na porta " +
                               port);
    }

    // The program's own login, with its checks and its explanations; nothing else is sent.
    rest::TRestClient client("verificacao");
    client.SetConnectionType(rest::THttpConnectionType::hctWinHttp);
    client.SetEnabledCompression(false);
    client.Loaded();
    client.TimeOut() = rest::TTimeOut{EsperaMs, EsperaMs, EsperaMs};
    NoticeKeeper notices;
    common::TzynFuncoesWin win(notices);
    std::string token;
    // A failed login ends in SilentAbort after showing its notice; any other exception reaches the
    // caller.
    try {
        rest::RequestSessionToken(client, win, servico.Url, servico.Url, servico.Login, servico.Senha, token);
    } catch (const common::SilentAbort&) {
        const std::string explicacao = common::ExplicacaoDe(notices.Last);
        const std::string texto = common::SemExplicacao(notices.Last);
        // With an explanation E and a text T the line reads "E (T)"; without an explanation it is
        // only T.
        relatorio.Erro(Item, explicacao.empty() ? texto : explicacao + " (" + texto + ")");
        return;
    }
    if (rest::SchemeOf(servico.Url) == rest::UrlScheme::Https)
        relatorio.Ok(Item, "TLS verificado com o pacote de CAs " + rest::CaBundleInUse());
    relatorio.Ok(Item, "login de " + servico.Login + " aceito em " + servico.Url + "/sessions");
}

}  // namespace quorvel::app
