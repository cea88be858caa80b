#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "common/date_time.h"

namespace quorvel::integration {

// Rows the service holds as they are now: (table, remote identifier, modification time) of what
// a cycle created or updated inside a window that the next cycle reads again. A row read again
// with the same modification time was not written since, so sending it would repeat the same
// body. Keyed by the remote identifier rather than the local key: a key mapped twice is two
// records at the service, each delivered on its own, and a row whose mapping was removed is
// created again whatever it held.
class LinhasEntregues {
public:
    bool Contem(const std::string& tabela, std::int32_t id, const common::DateTime& modificacao) const;
    void Incluir(const std::string& tabela, std::int32_t id, const common::DateTime& modificacao);
    // Forgets the table's rows modified before `inicio`, the lower bound of its next window: no
    // window reads them again. Answers whether any was forgotten.
    bool EsquecerAntes(const std::string& tabela, const common::DateTime& inicio);
    bool TemLinhas(const std::string& tabela) const;
    bool Vazia() const { return linhas_.empty(); }
    void Limpar() { linhas_.clear(); }

    // The file's content: a header line, then one line per row.
    std::string Texto() const;
    // Parses what Texto wrote. Raises common::Exception saying what is wrong (the first bad line).
    static LinhasEntregues DeTexto(std::string_view texto);

private:
    using Linha = std::tuple<std::string, std::int32_t, common::DateTime>;
    std::set<Linha> linhas_;
};

// The rows remembered in the file at `caminho`: none when it does not exist. Raises
// common::Exception naming the file when it cannot be read or does not parse; the caller then
// starts from nothing, which only sends those rows again.
LinhasEntregues LerLinhasEntregues(const std::string& caminho);
// Replaces the file at `caminho` whole (see common::WriteFileAtomically); raises common::Exception.
void GravarLinhasEntregues(const std::string& caminho, const LinhasEntregues& linhas);

}  // namespace quorvel::integration
