#pragma once

#include <string_view>

namespace quorvel::integration {

// The sales documents: the cycle's closing statements move their windows and re-mark them.
inline constexpr const char* TabelasVenda[] = {"PEDVENDA", "PEDVENDA_ITEM", "PEDVENDA_FECHAMENTO"};

inline bool EhTabelaVenda(std::string_view tabela) {
    for (const char* venda : TabelasVenda) {
        if (tabela == venda) return true;
    }
    return false;
}

}  // namespace quorvel::integration
