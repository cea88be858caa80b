#pragma once

#include <cstddef>
#include <string>

#include "integration/cycle_preview.h"
#include "integration/record_explanation.h"

namespace quorvel::integration {

// The answers are read on a terminal: no line is longer than this (Windows-1252, a column a byte).
inline constexpr std::size_t LarguraTerminal = 100;

// `inicio` followed by the words of `texto`, broken into lines of at most LarguraTerminal
// columns; the lines after the first begin with `recuo` blanks. Ends without a line break.
std::string Quebrar(const std::string& inicio, const std::string& texto, std::size_t recuo);

// The reports of the two questions, in Windows-1252, each line ended by '\n'.
std::string TextoPrevisao(const PrevisaoCiclo& previsao);
std::string TextoExplicacao(const Explicacao& explicacao);

}  // namespace quorvel::integration
