/*
 * Keeps the journal of creations in flight as a tab-separated text file. Acrescentar opens the
 * file once for appending, writes one line and syncs it to disk before returning. It also syncs
 * the folder on first open so that a new file's name survives a crash. Ler parses every complete
 * line, refusing malformed ones, and keeps the latest line per table and key. Substituir closes
 * the append descriptor and rewrites or removes the whole file.
 */
#include "integration/creation_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"
#include "common/exception.h"

namespace quorvel::integration {

namespace {

// "<TABELA>\t<chave>\t<segundos>[\t<id>]\n"
std::string Linha(const CriacaoPendente& c) {
    // Times and keys are written in decimal, matching what LerInteiro reads back. The id field
    // exists only when one was answered.
    std::string linha = c.Tabela + '\t' + std::to_string(c.Chave) + '\t' + std::to_string(c.EnviadaEm);
    if (c.Id) linha += '\t' + std::to_string(*c.Id);
    return linha + '\n';
}

template <typename Inteiro>
bool LerInteiro(const std::string& texto, Inteiro& valor) {
    const char* fim = texto.data() + texto.size();
    const auto [onde, erro] = std::from_chars(texto.data(), fim, valor);
    // Rejects empty text, a trailing non-digit and a value out of the type's range, so "12x" and
    // "" both fail.
    return erro == std::errc() && onde == fim && !texto.empty();
}

std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::istringstream partes(linha);
    for (std::string campo; std::getline(partes, campo, '\t');) campos.push_back(campo);
    return campos;
}

bool Decifrar(const std::string& linha, CriacaoPendente& c) {
    const std::vector<std::string> campos = Campos(linha);
    // Exactly three or four fields; a blank line yields none and is refused.
    if (campos.size() != 3 && campos.size() != 4) return false;
    c.Tabela = campos[0];
    if (c.Tabela.empty() || !LerInteiro(campos[1], c.Chave) || !LerInteiro(campos[2], c.EnviadaEm))
        return false;
    if (campos.size() == 4) {
        std::int32_t id = 0;
        if (!LerInteiro(campos[3], id)) return false;
        c.Id = id;
    }
    return true;
}

bool SincronizarPasta(const std::string& arquivo) {
    const std::size_t barra = arquivo.rfind('/');
    // The folder of "a/b/j" is "a/b", of "/j" is "/", and of a bare "j" the working folder.
    const std::string pasta = barra == std::string::npos ? "." : barra == 0 ? "/" : arquivo.substr(0, barra);
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // errno is saved across close so the caller reports the fsync's own error.
    const int erro = errno;
    ::close(fd);
    errno = erro;
    return ok;
}

}  // namespace

CreationJournal::CreationJournal(std::string path) : path_(std::move(path)) {}

CreationJournal::~CreationJournal() {
    Fechar();
}

void CreationJournal::Fechar() noexcept {
    if (arquivo_ >= 0) ::close(arquivo_);
    arquivo_ = -1;
}

std::vector<CriacaoPendente> CreationJournal::Ler() const {
    std::ifstream arquivo(path_, std::ios::binary);
    if (!arquivo) {
        if (errno == ENOENT) return {};
        throw common::Exception("cannot read " + path_ + ": " + std::strerror(errno));
    }
    std::stringstream conteudo;
    conteudo << arquivo.rdbuf();
    const std::string texto = conteudo.str();
    std::vector<CriacaoPendente> criacoes;
    std::size_t inicio = 0;
    int numero = 0;
    // Only text ended by '\n' is parsed, so a cut-off last line never reaches Decifrar.
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1) {
        ++numero;
        CriacaoPendente c;
        if (!Decifrar(texto.substr(inicio, fim - inicio), c))
            throw common::Exception(path_ + ", line " + std::to_string(numero) +
                                    ": not a creation in flight");
        // A later line of the same table and key replaces the earlier one, and it moves to the
        // later position.
        std::erase_if(criacoes, [&](const CriacaoPendente& outra) {
            return outra.Tabela == c.Tabela && outra.Chave == c.Chave;
        });
        criacoes.push_back(std::move(c));
    }
    return criacoes;
}

void CreationJournal::Acrescentar(const CriacaoPendente& criacao) {
    if (arquivo_ < 0) {
        // Opened lazily with O_APPEND, so each write lands at the current end even if the file
        // grew.
        arquivo_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (arquivo_ < 0) throw common::Exception("cannot write " + path_ + ": " + std::strerror(errno));
        // The file may be new: its name must be on disk as surely as its lines.
        if (!SincronizarPasta(path_)) {
            const int erro = errno;
            // Closing lets the next append reopen the file and retry the folder sync instead of
            // skipping it.
            Fechar();
            throw common::Exception("cannot write " + path_ + ": " + std::strerror(erro));
        }
    }
    const std::string linha = Linha(criacao);
    std::size_t feito = 0;
    while (feito < linha.size()) {
        const ssize_t n = ::write(arquivo_, linha.data() + feito, linha.size() - feito);
        // An interrupted write is retried, and a short one continues from the bytes already
        // written.
        if (n < 0 && errno == EINTR) continue;
        // Any other write error leaves feito short, which the check below reports with the write's
        // errno.
        if (n < 0) break;
        feito += static_cast<std::size_t>(n);
    }
    // One sync of the data (and of the length it grew by) per line: the cheaper of the two ways
    // measured, a replacement of the whole file costing twice as much.
    if (feito < linha.size() || ::fdatasync(arquivo_) != 0) {
        const int erro = errno;
        Fechar();
        throw common::Exception("cannot write " + path_ + ": " + std::strerror(erro));
    }
}

void CreationJournal::Substituir(const std::vector<CriacaoPendente>& criacoes) {
    // The append descriptor is dropped first so that the next append opens the file afresh after
    // the replacement.
    Fechar();
    if (criacoes.empty()) {
        // Removing a file that is already gone counts as done.
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
            throw common::Exception("cannot remove " + path_ + ": " + std::strerror(errno));
        return;
    }
    std::string texto;
    for (const CriacaoPendente& c : criacoes) texto += Linha(c);
    common::WriteFileAtomically(path_, texto);
}

}  // namespace quorvel::integration
