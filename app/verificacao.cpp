/*
 * Runs the readiness checks in a fixed order and collects their lines in one Relatorio. Each check
 * is guarded, so an unexpected exception becomes an ERRO line for its item and the rest still run.
 * The database checks run only when the files gave connection lines and the attachment opened. The
 * lines then become an exit status and a text report.
 */
#include "app/verificacao.h"

#include <algorithm>

#include "app/verificacao_etapas.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

const char* Rotulo(Nivel grau) {
    switch (grau) {
        case Nivel::Ok: return "OK   ";
        case Nivel::Aviso: return "AVISO";
        case Nivel::Erro: return "ERRO ";
    }
    // Reached only for a value outside the enum, which is labelled as an error.
    return "ERRO ";
}

// A check that fails in a way it did not foresee still gives its line, and the others run.
template <typename Step>
void Guarded(Relatorio& relatorio, const char* item, Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        relatorio.Erro(item, std::string("a verifica\xE7\xE3o falhou: ") + error.what());
    }
}

}  // namespace

std::vector<LinhaVerificacao> VerificarInstalacao(const AmbienteVerificacao& ambiente) {
    Relatorio relatorio;
    std::vector<std::string> linhas;
    Guarded(relatorio, "Arquivos", [&] { linhas = VerificarArquivos(ambiente, relatorio); });
    Guarded(relatorio, "Pasta de estado", [&] { VerificarPastaEstado(ambiente, relatorio); });
    std::unique_ptr<data::Connection> conexao;
    // No connection is tried when database.ini was missing, unreadable or failed to parse, because
    // VerificarArquivos then returns no lines.
    if (!linhas.empty()) Guarded(relatorio, "Banco", [&] { conexao = VerificarConexao(linhas, relatorio); });
    if (conexao) {
        Guarded(relatorio, "Esquema", [&] { VerificarEsquema(*conexao, ambiente, relatorio); });
        Guarded(relatorio, "Direitos", [&] { VerificarDireitos(*conexao, ambiente, relatorio); });
        Guarded(relatorio, "\xCDndices", [&] { VerificarIndices(*conexao, ambiente, relatorio); });
        Guarded(relatorio, "PAR_GERAL", [&] { VerificarServico(*conexao, relatorio); });
    }
    // Runs in every case, receiving a null pointer when no connection opened.
    Guarded(relatorio, "Execu\xE7\xE3o", [&] { VerificarExecucao(conexao.get(), ambiente, relatorio); });
    return relatorio.Linhas;
}

int StatusVerificacao(const std::vector<LinhaVerificacao>& linhas) {
    Nivel pior = Nivel::Ok;
    // Relies on the enum's order: the maximum over Ok=0, Aviso=1 and Erro=2 is the worst level.
    // For example, OK, AVISO, OK gives 1.
    for (const LinhaVerificacao& linha : linhas) pior = std::max(pior, linha.Grau);
    return static_cast<int>(pior);
}

std::string TextoVerificacao(const std::vector<LinhaVerificacao>& linhas) {
    std::string texto;
    for (const LinhaVerificacao& linha : linhas)
        texto += std::string(Rotulo(linha.Grau)) + " " + linha.Item + ": " + linha.Texto + "\n";
    return texto;
}

}  // namespace quorvel::app
