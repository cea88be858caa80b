#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "integration/next_cycle.h"

namespace quorvel::integration {

// A count of records and the first of their keys, for a report that fits a screen.
struct ChavesListadas {
    static constexpr std::size_t Listadas = 20;
    std::size_t Quantidade = 0;
    std::vector<std::string> Primeiras;  // at most Listadas

    void Acrescentar(std::string chave);
};

// What one table's step would send.
struct PrevisaoTabela {
    std::string Tabela;
    common::DateTime Inicio;          // the window's lower bound
    ChavesListadas Atualizar;         // rows of the update pass: "<local key> (id <remote identifier>)"
    ChavesListadas Criar;             // rows of the insert pass: local keys
    std::size_t CriarAposPedido = 0;  // of Criar: rows created once their order, created earlier in
                                      // the same cycle, is mapped
};

// What a cycle starting now would send, table by table, if every send succeeded, and which sales
// documents its closing statements would then re-mark.
struct PrevisaoCiclo {
    common::DateTime DataCiclo;
    common::DateTime FimJanela;
    std::vector<std::string> Avisos;  // what limits the windows' end, as the cycle logs it
    std::vector<PrevisaoTabela> Tabelas;
    ChavesListadas RemarcarPedidos;
    ChavesListadas RemarcarItens;
    std::size_t RemarcarFechamentos = 0;  // closings of the re-marked orders
};

// Runs the cycle's selects, in the cycle's order and windows; sends and writes nothing.
PrevisaoCiclo PreverCiclo(ProximoCiclo& ciclo);

}  // namespace quorvel::integration
