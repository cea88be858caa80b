#pragma once

namespace quorvel::erp_sample {

// Row counts of the tables that grow with the requested size N. Persons and products grow as N,
// orders as 3 N, order items as 10 N (three or four per order); invoiced orders have one closing,
// every fifth of them a second one. Restaurant controls are 5 + N / 20, at most 100. The
// reference and parameter tables keep their fixed handful of rows.
struct SampleSize {
    int Pessoas = 0;
    int Produtos = 0;
    int Pedidos = 0;
    int Itens = 0;
    int Controles = 0;

    // Largest N accepted: ten million order items.
    static constexpr int MaximoN = 1'000'000;

    static SampleSize For(int n);
};

}  // namespace quorvel::erp_sample
