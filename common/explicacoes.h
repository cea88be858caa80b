#pragma once

#include <string>

namespace quorvel::common {

// The explanations of the failures an operator or a technician meets: what went wrong, naming the
// setting or file, and what to do, in Portuguese (Windows-1252). Each is written once, here; the
// console, --verificar, the tray's boxes, tooltip and notifications all take them from here. A
// failure's own text stays as it is and the explanation goes beside it (ComExplicacao).

// The lead of an explanation's line inside a message; it marks where the explanation starts.
inline constexpr const char* ExplicacaoMarca = "Explica\xE7\xE3o: ";

// text, then on a line of its own the explanation.
std::string ComExplicacao(const std::string& text, const std::string& explicacao);
// The explanation first (on a line of its own), then text.
std::string ExplicacaoPrimeiro(const std::string& explicacao, const std::string& text);
// The explanation a message holds (without its lead); empty when it holds none.
std::string ExplicacaoDe(const std::string& message);
// The message without its explanation's line.
std::string SemExplicacao(const std::string& message);

// Firebird refused the user name or the password of database.ini.
std::string ExplicarSenhaRecusada(const std::string& userName);
// Nothing answered at the Firebird server's host and port.
std::string ExplicarServidorParado(const std::string& host, int port);
// The database file is open in another program (a Firebird server or another embedded process).
std::string ExplicarBaseEmUso(const std::string& path);
// PAR_GERAL.PARG_BALCORA_URL is empty in the row the program reads.
std::string ExplicarUrlVazia();
// The service's host did not resolve, or nothing answered at its port, or it did not answer in time.
std::string ExplicarSemConexao(const std::string& url);
// The service refused the login; reason is its own text (may be empty).
std::string ExplicarLoginRecusado(const std::string& login, const std::string& url,
                                  const std::string& reason);
// The service answered that the login address does not exist.
std::string ExplicarEnderecoErrado(const std::string& url);
// The service's certificate was not trusted with the CA bundle in use.
std::string ExplicarCertificado(const std::string& host, const std::string& caBundle);

}  // namespace quorvel::common
