/*
 * Holds the fixed table of served collections and their key members in static storage, so the span
 * and the pointers handed out stay valid for the whole run.
 */
#include "tools/balcora-standin/remote_resources.h"

#include <algorithm>
#include <array>

namespace quorvel::standin {

namespace {

// The entry order is the one RemoteResources exposes and Summary prints.
constexpr std::array<RemoteResource, 17> Resources{{
    {"rescontroles", "codcontrole"},
    {"moedas", "codmoeda"},
    {"formapagamentos", "codformapagamento"},
    {"resgarcons", "codgarcon"},
    {"centcustos", "codcentcusto"},
    {"produtounidades", "codprodutounidade"},
    {"produtogrupos", "codprodutogrupo"},
    {"pessoagrupos", "codpessoagrupo"},
    {"bancos", "codbanco"},
    {"pessoas", "codpessoa"},
    {"produtos", "codproduto"},
    {"pargerals", "codpargeral"},
    {"parrestaurantes", "codparrestaurante"},
    {"parvendas", "codparvenda"},
    {"pedvendas", "codpedvenda"},
    {"pedvendaitems", "codpedvendaitem"},
    {"pedvendafechamentos", "codpedvendfechamento"},
}};

}  // namespace

std::span<const RemoteResource> RemoteResources() {
    return Resources;
}

const RemoteResource* FindRemoteResource(std::string_view name) {
    // Exact, case-sensitive match on Name by linear scan over the seventeen entries; the result
    // points into the table.
    auto found = std::ranges::find(Resources, name, &RemoteResource::Name);
    return found == Resources.end() ? nullptr : &*found;
}

}  // namespace quorvel::standin
