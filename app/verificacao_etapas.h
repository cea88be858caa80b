#pragma once

// The steps of the readiness check, one file each; internal to it.

#include <memory>
#include <string>
#include <vector>

#include "app/verificacao.h"
#include "data/connection.h"

namespace quorvel::app {

// The lines gathered so far.
class Relatorio {
public:
    void Ok(const std::string& item, const std::string& texto) { Add(Nivel::Ok, item, texto); }
    void Aviso(const std::string& item, const std::string& texto) { Add(Nivel::Aviso, item, texto); }
    void Erro(const std::string& item, const std::string& texto) { Add(Nivel::Erro, item, texto); }
    std::vector<LinhaVerificacao> Linhas;

private:
    void Add(Nivel grau, const std::string& item, const std::string& texto) {
        Linhas.push_back({grau, item, texto});
    }
};

// database.ini (readable, its keys) and integracao.ini; the lines of database.ini as the program
// uses them, or none when it cannot be read.
std::vector<std::string> VerificarArquivos(const AmbienteVerificacao& ambiente, Relatorio& relatorio);

// The state folder: its owner and mode, logs/, today's log and status.json.
void VerificarPastaEstado(const AmbienteVerificacao& ambiente, Relatorio& relatorio);

// Attaches with the lines; null (and an ERRO) when it cannot.
std::unique_ptr<data::Connection> VerificarConexao(const std::vector<std::string>& linhas,
                                                   Relatorio& relatorio);

// Tables, columns, triggers and the generator the cycle needs.
void VerificarEsquema(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio);

// The rights of the attachment's user and role, from the system tables.
void VerificarDireitos(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio);

// The indexes a quiet cycle needs, and INTEGRACAO's statistics.
void VerificarIndices(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio);

// PAR_GERAL's service settings, the way to the service and a login.
void VerificarServico(data::Connection& conexao, Relatorio& relatorio);

// The one-cycle lock, and whether both a timer and an autostart program are set up.
void VerificarExecucao(data::Connection* conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio);

}  // namespace quorvel::app
