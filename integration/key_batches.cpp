/*
 * Splits a key set, in ascending order, into comma-separated lists of at most ChavesPorComando
 * keys each.
 */
#include "integration/key_batches.h"

namespace quorvel::integration {

std::vector<std::string> ListasEmLotes(const std::set<std::int32_t>& chaves) {
    std::vector<std::string> listas;
    std::string lista;
    std::size_t n = 0;
    for (const std::int32_t chave : chaves) {
        if (n > 0) lista += ",";
        lista += std::to_string(chave);
        if (++n == ChavesPorComando) {
            listas.push_back(lista);
            lista.clear();
            n = 0;
        }
    }
    // A last, partial batch is kept; an empty set gives no lists at all.
    if (n > 0) listas.push_back(lista);
    return listas;
}

}  // namespace quorvel::integration
