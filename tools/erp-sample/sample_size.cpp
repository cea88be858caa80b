/*
 * Derives each growing table's row count from N by fixed multiples, capping only the restaurant
 * controls.
 */
#include "tools/erp-sample/sample_size.h"

#include <algorithm>

namespace quorvel::erp_sample {

SampleSize SampleSize::For(int n) {
    SampleSize size;
    size.Pessoas = n;
    size.Produtos = n;
    size.Pedidos = 3 * n;
    size.Itens = 10 * n;
    // n = 1 gives 5, and 5 + n / 20 reaches the cap of 100 at n = 1900.
    size.Controles = std::min(5 + n / 20, 100);
    return size;
}

}  // namespace quorvel::erp_sample
