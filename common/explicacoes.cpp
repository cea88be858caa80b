/*
 * Builds and takes apart messages that carry an explanation line starting with ExplicacaoMarca,
 * and holds the explanation texts. ComExplicacao and ExplicacaoPrimeiro join the two parts with
 * CR. ExplicacaoDe and SemExplicacao find the first line that begins with the marker and accept
 * either CR or LF as a line break.
 */
#include "common/explicacoes.h"

#include <string_view>

namespace quorvel::common {

namespace {

// Joined parts use CR only, while the readers below also accept LF.
constexpr char LineBreak = '\r';
// A message shown on a screen may have had its line breaks turned into LF.
constexpr const char* LineBreaks = "\r\n";

// Where the explanation's line starts in message (its lead included); npos when there is none.
std::size_t ExplanationStart(const std::string& message) {
    const std::string_view lead = ExplicacaoMarca;
    // Tests only the start of a line: position 0 first, then the position after each break. A
    // marker in the middle of a line is not matched.
    for (std::size_t at = 0; at < message.size(); ++at) {
        if (std::string_view(message).substr(at).starts_with(lead)) return at;
        // The break's own position is returned here, and the loop's ++at then steps past it.
        at = message.find_first_of(LineBreaks, at);
        if (at == std::string::npos) break;
    }
    return std::string::npos;
}

}  // namespace

std::string ComExplicacao(const std::string& text, const std::string& explicacao) {
    return text + LineBreak + ExplicacaoMarca + explicacao;
}

std::string ExplicacaoPrimeiro(const std::string& explicacao, const std::string& text) {
    return ExplicacaoMarca + explicacao + LineBreak + text;
}

std::string ExplicacaoDe(const std::string& message) {
    const std::size_t start = ExplanationStart(message);
    if (start == std::string::npos) return {};
    // The text starts right after the marker and runs to the next break, or to the end of the
    // message. For "Falha\r" + marker + "x\rmais" the result is "x".
    const std::size_t from = start + std::string_view(ExplicacaoMarca).size();
    const std::size_t end = message.find_first_of(LineBreaks, from);
    return message.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string SemExplicacao(const std::string& message) {
    const std::size_t start = ExplanationStart(message);
    if (start == std::string::npos) return message;
    const std::size_t end = message.find_first_of(LineBreaks, start);
    // When the explanation is the last line, the break before it is dropped too, so "A\r" + marker
    // + "x" gives "A". When it is the only line, the result is empty.
    if (end == std::string::npos) return message.substr(0, start == 0 ? 0 : start - 1);
    // Keeps the text before the line and the text after its break, so "A\r" + marker + "x\rB"
    // gives "A\rB".
    return message.substr(0, start) + message.substr(end + 1);
}

std::string ExplicarSenhaRecusada(const std::string& userName) {
    // The user name is put between quotes so that a blank or mistyped name shows.
    return "O servidor Firebird recusou o usu\xE1rio \"" + userName +
           "\" ou a sua senha; o caminho da base est\xE1 certo. Confira as linhas User_Name e Password do "
           "arquivo database.ini.";
}

std::string ExplicarServidorParado(const std::string& host, int port) {
    // The port is written in decimal after the host, as in host:port.
    return "Nada respondeu em " + host + ":" + std::to_string(port) +
           ". O servidor Firebird est\xE1 em execu\xE7\xE3o nessa m\xE1quina? Confira tamb\xE9m o host e a "
           "porta na linha Database do arquivo database.ini (host/porta:caminho).";
}

std::string ExplicarBaseEmUso(const std::string& path) {
    // The path goes at the very end, so the message ends with a complete Database=localhost: line
    // for the operator to copy.
    return "O arquivo do banco de dados j\xE1 est\xE1 aberto por outro programa neste computador (outra "
           "inst\xE2ncia da integra\xE7\xE3o, o ERP ou o pr\xF3prio servidor Firebird); o caminho est\xE1 "
           "certo. Para que v\xE1rios programas o usem ao mesmo tempo, indique no database.ini o banco pelo "
           "servidor Firebird: Database=localhost:" +
           path;
}

std::string ExplicarUrlVazia() {
    return "Preencha a coluna PAR_GERAL.PARG_BALCORA_URL na linha de menor CODPARGERAL (a \xFAnica que o "
           "programa l\xEA) com o endere\xE7o do servi\xE7o, por exemplo https://servidor.exemplo.";
}

std::string ExplicarSemConexao(const std::string& url) {
    return "N\xE3o houve conex\xE3o com o servi\xE7o em " + url +
           ". H\xE1 internet nesta m\xE1quina? O endere\xE7o em PAR_GERAL.PARG_BALCORA_URL est\xE1 certo? O "
           "servi\xE7o est\xE1 no ar?";
}

std::string ExplicarLoginRecusado(const std::string& login, const std::string& url,
                                  const std::string& reason) {
    // The service's reason goes in parentheses, and only when it is not empty.
    return "O servi\xE7o em " + url + " recusou o login \"" + login + "\"" +
           (reason.empty() ? std::string() : " (" + reason + ")") +
           ". Confira PARG_BALCORA_LOGIN / PARG_BALCORA_SENHA na tabela PAR_GERAL.";
}

std::string ExplicarEnderecoErrado(const std::string& url) {
    // Shows the exact address that answered 404, the URL with /sessions appended.
    return "O servi\xE7o n\xE3o conhece o endere\xE7o " + url +
           "/sessions (404). Confira o endere\xE7o em PAR_GERAL.PARG_BALCORA_URL (sem /sessions no fim).";
}

std::string ExplicarCertificado(const std::string& host, const std::string& caBundle) {
    return "O certificado de " + host + " n\xE3o \xE9 confi\xE1vel para o pacote de CAs " + caBundle +
           ". Se o servi\xE7o usa uma CA pr\xF3pria, instale-a no sistema (update-ca-certificates) ou aponte "
           "CURL_CA_BUNDLE para um pacote que a contenha (veja o README).";
}

}  // namespace quorvel::common
