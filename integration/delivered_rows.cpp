/*
 * Remembers the rows already delivered as (table, remote identifier, modification time) tuples in
 * an ordered set, and stores them in a text file. The file has a fixed header line, then one line
 * per row: table, tab, identifier, tab, then a time of exactly 24 characters. Because the set
 * orders by table first, each table's rows form one contiguous range, which EsquecerAntes and
 * TemLinhas reach with lower_bound. DeTexto rejects the whole file at its first malformed line.
 * LerLinhasEntregues treats a missing file as no rows, and GravarLinhasEntregues replaces the file
 * whole.
 */
#include "integration/delivered_rows.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"
#include "common/exception.h"

namespace quorvel::integration {

namespace {

// The first line of the file; another first line is another format, read as garbage.
constexpr std::string_view Cabecalho = "quorvel linhas entregues 1";

// Fixed widths, with zero padding: for example, year 5 is written as "0005". For in-range fields
// the output is always 24 characters, the length LerData requires.
std::string Data(const common::DateTime& d) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d.%04d", d.Year, d.Month, d.Day, d.Hour,
                  d.Minute, d.Second, d.Fraction);
    return texto;
}

// A whole number of exactly `digitos` digits at `pos`, within [minimo, maximo].
bool Numero(std::string_view texto, std::size_t pos, std::size_t digitos, int minimo, int maximo,
            int& valor) {
    if (pos + digitos > texto.size()) return false;
    const char* inicio = texto.data() + pos;
    const auto [fim, erro] = std::from_chars(inicio, inicio + digitos, valor);
    return erro == std::errc() && fim == inicio + digitos && valor >= minimo && valor <= maximo;
}

// Checks the separators first, then each field's range. A day is only checked against 1..31, not
// against its month.
bool LerData(std::string_view texto, common::DateTime& d) {
    // yyyy-mm-dd hh:nn:ss.ffff
    return texto.size() == 24 && texto[4] == '-' && texto[7] == '-' && texto[10] == ' ' && texto[13] == ':' &&
           texto[16] == ':' && texto[19] == '.' && Numero(texto, 0, 4, 1, 9999, d.Year) &&
           Numero(texto, 5, 2, 1, 12, d.Month) && Numero(texto, 8, 2, 1, 31, d.Day) &&
           Numero(texto, 11, 2, 0, 23, d.Hour) && Numero(texto, 14, 2, 0, 59, d.Minute) &&
           Numero(texto, 17, 2, 0, 59, d.Second) && Numero(texto, 20, 4, 0, 9999, d.Fraction);
}

}  // namespace

bool LinhasEntregues::Contem(const std::string& tabela, std::int32_t id,
                             const common::DateTime& modificacao) const {
    // A match needs all three fields, so the same row with a newer modification time is not
    // contained.
    return linhas_.count(Linha{tabela, id, modificacao}) > 0;
}

void LinhasEntregues::Incluir(const std::string& tabela, std::int32_t id,
                              const common::DateTime& modificacao) {
    linhas_.insert(Linha{tabela, id, modificacao});
}

bool LinhasEntregues::EsquecerAntes(const std::string& tabela, const common::DateTime& inicio) {
    bool esqueceu = false;
    // Starts from the smallest identifier for the table and walks on while the table name still
    // matches.
    for (auto it = linhas_.lower_bound(Linha{tabela, INT32_MIN, common::DateTime::Zero()});
         it != linhas_.end() && std::get<0>(*it) == tabela;) {
        // Strictly earlier only: a row modified exactly at `inicio` is kept.
        if (std::get<2>(*it) < inicio) {
            it = linhas_.erase(it);
            esqueceu = true;
        } else {
            ++it;
        }
    }
    return esqueceu;
}

bool LinhasEntregues::TemLinhas(const std::string& tabela) const {
    const auto it = linhas_.lower_bound(Linha{tabela, INT32_MIN, common::DateTime::Zero()});
    return it != linhas_.end() && std::get<0>(*it) == tabela;
}

std::string LinhasEntregues::Texto() const {
    std::string texto(Cabecalho);
    texto += '\n';
    for (const auto& [tabela, id, modificacao] : linhas_)
        texto += tabela + '\t' + std::to_string(id) + '\t' + Data(modificacao) + '\n';
    return texto;
}

LinhasEntregues LinhasEntregues::DeTexto(std::string_view texto) {
    LinhasEntregues lidas;
    std::size_t inicio = 0;
    int numero = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find('\n', inicio);
        // Every line, including the last, must end with '\n'.
        if (fim == std::string_view::npos) throw common::Exception("the last line is cut short");
        const std::string_view linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (++numero == 1) {
            if (linha != Cabecalho)
                throw common::Exception("line 1 is not \"" + std::string(Cabecalho) + "\"");
            continue;
        }
        const std::size_t tab1 = linha.find('\t');
        // When the first tab is missing, npos is carried on so that `valida` becomes false.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : linha.find('\t', tab1 + 1);
        std::int32_t id = 0;
        common::DateTime modificacao;
        // `tab1 > 0` rejects an empty table name.
        bool valida = tab2 != std::string_view::npos && tab1 > 0;
        if (valida) {
            const std::string_view idTexto = linha.substr(tab1 + 1, tab2 - tab1 - 1);
            // The identifier must fill its whole field: "12x" or an empty field is rejected.
            const auto [fimId, erro] = std::from_chars(idTexto.data(), idTexto.data() + idTexto.size(), id);
            valida = !idTexto.empty() && erro == std::errc() && fimId == idTexto.data() + idTexto.size() &&
                     LerData(linha.substr(tab2 + 1), modificacao);
        }
        if (!valida) throw common::Exception("line " + std::to_string(numero) + " is not a delivered row");
        // Duplicate lines collapse into one row of the set.
        lidas.Incluir(std::string(linha.substr(0, tab1)), id, modificacao);
    }
    // An empty text has no header, so it is refused rather than read as no rows.
    if (numero == 0) throw common::Exception("the file is empty");
    return lidas;
}

LinhasEntregues LerLinhasEntregues(const std::string& caminho) {
    std::error_code erro;
    // Only a missing file means no rows. Any other status falls through to the open, which then
    // raises with the system's error text.
    if (std::filesystem::status(caminho, erro).type() == std::filesystem::file_type::not_found) return {};
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) throw common::Exception(caminho + ": " + std::strerror(errno));
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    if (arquivo.bad()) throw common::Exception(caminho + ": read error");
    try {
        return LinhasEntregues::DeTexto(conteudo.str());
    } catch (const common::Exception& e) {
        // Prefixes the path so that the log names the file that failed to parse.
        throw common::Exception(caminho + ": " + e.Message());
    }
}

void GravarLinhasEntregues(const std::string& caminho, const LinhasEntregues& linhas) {
    // Written with permission bits 0640.
    common::WriteFileAtomically(caminho, linhas.Texto(), 0640);
}

}  // namespace quorvel::integration
