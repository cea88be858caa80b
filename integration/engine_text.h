#pragma once

#include <string>
#include <string_view>

#include "common/date_time.h"

namespace quorvel::integration {

// dd/mm/yyyy hh:nn:ss, or dd/mm/yyyy alone when the time of day is exactly 00:00:00.
std::string DataHoraSistema(const common::DateTime& valor);
// The date-time as the engine writes it into SQL: '08.12.2026 09:47:05' (day first, dotted).
std::string LiteralSqlDataHora(const common::DateTime& valor);
// A text literal for SQL: in apostrophes, inner apostrophes doubled.
std::string QuotarSql(std::string_view texto);
// "<local time now> - <message>".
std::string LinhaLog(std::string_view mensagem);
// "4/17".
std::string RotuloEtapa(int etapa, int total);
// The change-window condition a pass appends to its select, beginning "and ((" (no blank).
std::string CondicaoJanela(std::string_view tabela, const common::DateTime& inicio,
                           const common::DateTime& fim);
// A decimal 32-bit integer as the service and the database hand it over; raises
// common::Exception "'<text>' is not a valid integer value" otherwise.
int TextoParaInteiro(std::string_view texto);

}  // namespace quorvel::integration
