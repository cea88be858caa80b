#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "integration/next_cycle.h"

namespace quorvel::integration {

// What the next cycle would do with one record.
enum class Acao {
    Atualizar,  // the update pass sends it (PUT), once per mapping row
    Criar,      // the insert pass creates it (POST)
    Nenhuma,    // neither pass selects it
};

// Why, or what to know about the send.
enum class Motivo {
    ForaDaJanela,             // QRV_MODIFICACAO outside the window
    CorteVendas,              // its order was entered before the sales documents' start date
    PedidoSemMapeamento,      // its order has no mapping and the cycle does not create it first
    PedidoCriadoAntes,        // its order has no mapping yet, and an earlier step creates it
    ReferenciaSemMapeamento,  // a mapped reference without mapping: sent with a null there
    ReferenciaCriadaAntes,    // a mapped reference without mapping yet, that an earlier step creates
    NaoSelecionado,           // the pass's text does not select it, for none of the reasons above
};

struct Observacao {
    Motivo Tipo;
    std::string Texto;  // Windows-1252, one sentence
};

struct Explicacao {
    std::string Tabela;
    std::int32_t Chave = 0;
    std::string Etapa;                            // "16/17"
    std::optional<common::DateTime> Modificacao;  // QRV_MODIFICACAO; none when NULL
    std::optional<common::DateTime> DataGravada;  // INTEGRACAO_TABELA; none when not recorded
    common::DateTime InicioJanela;
    common::DateTime FimJanela;
    std::vector<std::string> Avisos;       // what limits the windows' end, as the cycle logs it
    std::vector<std::string> Mapeamentos;  // remote identifiers in INTEGRACAO
    Acao Proxima = Acao::Nenhuma;
    std::size_t Envios = 0;  // requests the pass would send for it
    std::vector<Observacao> Observacoes;
    std::optional<bool> Remarcado;  // sales documents: whether the closing statements re-mark it
    std::string SobreRemarcacao;    // why, for a sales document
};

// Explains one record of a synchronised table. Raises common::Exception, with a message for the
// technician, for a table the cycle does not synchronise, a key that is no integer, or a key the
// table does not hold.
Explicacao ExplicarRegistro(ProximoCiclo& ciclo, std::string_view tabela, std::string_view chave);

}  // namespace quorvel::integration
