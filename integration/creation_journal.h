#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::integration {

// A creation that was about to go to the service, or went, and whose mapping row was not yet
// known to be stored.
struct CriacaoPendente {
    std::string Tabela;
    std::int32_t Chave = 0;
    std::int64_t EnviadaEm = 0;  // seconds since the epoch, when it was written down
    // The identifier the service answered, kept when the database refused its mapping row.
    std::optional<std::int32_t> Id;

    bool operator==(const CriacaoPendente&) const = default;
};

// The journal of creations in flight: a file of one line per creation, appended and synced to
// disk before its request goes out. A kill between the service's answer and the mapping row's
// commit leaves the line behind, which is how the next cycle learns that the service may hold
// that record twice. A mapping row that did commit needs no line of its own: the next cycle
// finds it in INTEGRACAO. So the program writes nothing when a creation is mapped, and replaces
// the whole file only when a pass is done with its rows.
class CreationJournal {
public:
    explicit CreationJournal(std::string path);
    ~CreationJournal();
    CreationJournal(const CreationJournal&) = delete;
    CreationJournal& operator=(const CreationJournal&) = delete;

    const std::string& Path() const { return path_; }

    // The creations the file holds, one per table and key (a later line of a key replaces an
    // earlier one); none when there is no file. A last line without its line break is an append
    // that an abrupt end cut short, before its request could go out, and is left out. Raises
    // common::Exception naming the file for anything else it cannot read.
    std::vector<CriacaoPendente> Ler() const;
    // Appends the creation and returns once it is on disk. Raises common::Exception naming the
    // file when it cannot be written.
    void Acrescentar(const CriacaoPendente& criacao);
    // Replaces the file with these creations in one step (no file when there are none).
    void Substituir(const std::vector<CriacaoPendente>& criacoes);

private:
    void Fechar() noexcept;

    std::string path_;
    int arquivo_ = -1;  // open for appending from the first append until the next replacement
};

}  // namespace quorvel::integration
