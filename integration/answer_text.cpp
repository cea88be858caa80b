/*
 * Builds the two terminal reports: the preview of the next cycle and the explanation of one
 * record, both from structures computed elsewhere. Each report is assembled line by line. Free
 * text goes through Quebrar, which wraps words at LarguraTerminal and indents continuation lines.
 * The preview's summary table uses fixed widths padded by Coluna and ADireita. Key lists show the
 * keys kept plus a count of the rest.
 */
#include "integration/answer_text.h"

#include <sstream>

#include "integration/engine_text.h"

namespace quorvel::integration {

namespace {

// Joins the listed keys with ", ". When Quantidade exceeds them, it appends the rest's count: 3
// listed of 10 ends with " e mais 7".
std::string Lista(const ChavesListadas& chaves) {
    std::string texto;
    for (const std::string& chave : chaves.Primeiras) texto += (texto.empty() ? "" : ", ") + chave;
    if (chaves.Quantidade > chaves.Primeiras.size())
        texto += " e mais " + std::to_string(chaves.Quantidade - chaves.Primeiras.size());
    return texto;
}

// Pads on the right to the width but never cuts, so a longer name pushes the following columns
// over.
std::string Coluna(std::string texto, std::size_t largura) {
    if (texto.size() < largura) texto.resize(largura, ' ');
    return texto;
}

// Pads on the left, so counts line up on their last digit; a longer text is kept whole.
std::string ADireita(const std::string& texto, std::size_t largura) {
    return texto.size() < largura ? std::string(largura - texto.size(), ' ') + texto : texto;
}

// An empty value prints the fallback text instead of a date.
std::string Quando(const std::optional<common::DateTime>& valor, const char* senao) {
    return valor ? DataHoraSistema(*valor) : senao;
}

// Nenhuma, and any value outside the switch, falls through to the final return.
const char* Verbo(Acao acao) {
    switch (acao) {
        case Acao::Atualizar: return "atualiza o registro no servi\xE7o (PUT)";
        case Acao::Criar: return "cria o registro no servi\xE7o (POST)";
        case Acao::Nenhuma: break;
    }
    return "n\xE3o envia o registro";
}

}  // namespace

// Breaks before a word only when the current line already holds more than the indent. A word
// longer than the width therefore stands alone on an overlong line instead of producing empty
// lines.
std::string Quebrar(const std::string& inicio, const std::string& texto, std::size_t recuo) {
    std::string saida = inicio;
    std::size_t linha = inicio.size();
    bool primeiraPalavra = true;
    std::istringstream palavras(texto);
    for (std::string palavra; palavras >> palavra;) {
        // No blank goes before the first word when the start is empty or already ends in one, as
        // with "  - ".
        const std::size_t espaco = primeiraPalavra && (inicio.empty() || inicio.back() == ' ') ? 0 : 1;
        if (linha + espaco + palavra.size() > LarguraTerminal && linha > recuo) {
            saida += "\n" + std::string(recuo, ' ') + palavra;
            linha = recuo + palavra.size();
        } else {
            saida += std::string(espaco, ' ') + palavra;
            linha += espaco + palavra.size();
        }
        primeiraPalavra = false;
    }
    return saida;
}

std::string TextoPrevisao(const PrevisaoCiclo& previsao) {
    std::string t;
    t += Quebrar("",
                 "Simula\xE7\xE3o do pr\xF3ximo ciclo: nada foi enviado nem gravado. Contagens como se todo "
                 "envio desse certo.",
                 0) +
         "\n";
    t += "Hora do ciclo....: " + DataHoraSistema(previsao.DataCiclo) + "\n";
    t += "Fim das janelas..: " + DataHoraSistema(previsao.FimJanela) + "\n";
    for (const std::string& aviso : previsao.Avisos) t += Quebrar("", aviso, 2) + "\n";
    t += "\n";
    // The columns are 5 + 2 + 21 + 20 + 10 + 10 = 68 bytes wide, inside LarguraTerminal.
    t += "Etapa  " + Coluna("Tabela", 21) + Coluna("Janela desde", 20) + ADireita("Atualizar", 10) +
         ADireita("Criar", 10) + "\n";
    std::size_t atualizar = 0;
    std::size_t criar = 0;
    // Steps are numbered from 1 in the order of Tabelas, and the total is passed so that each
    // label can show its place among all.
    const int total = static_cast<int>(previsao.Tabelas.size());
    for (int i = 0; i < total; ++i) {
        const PrevisaoTabela& tabela = previsao.Tabelas[static_cast<std::size_t>(i)];
        t += ADireita(RotuloEtapa(i + 1, total), 5) + "  " + Coluna(tabela.Tabela, 21) +
             Coluna(DataHoraSistema(tabela.Inicio), 20) +
             ADireita(std::to_string(tabela.Atualizar.Quantidade), 10) +
             ADireita(std::to_string(tabela.Criar.Quantidade), 10) + "\n";
        atualizar += tabela.Atualizar.Quantidade;
        criar += tabela.Criar.Quantidade;
    }
    // The totals add every table's full Quantidade, not only the keys that were listed.
    t += "Total: " + std::to_string(atualizar) + " a atualizar, " + std::to_string(criar) + " a criar\n";

    for (const PrevisaoTabela& tabela : previsao.Tabelas) {
        // The detail section names only tables with something to send.
        if (tabela.Atualizar.Quantidade == 0 && tabela.Criar.Quantidade == 0) continue;
        t += "\n" + tabela.Tabela + "\n";
        if (tabela.Atualizar.Quantidade > 0) {
            t += Quebrar("  atualizar " + std::to_string(tabela.Atualizar.Quantidade) +
                             " (chave local e id remoto): ",
                         Lista(tabela.Atualizar), 4) +
                 "\n";
        }
        if (tabela.Criar.Quantidade > 0) {
            std::string rotulo = "  criar " + std::to_string(tabela.Criar.Quantidade);
            // The count of creations waiting on this cycle's order appears only when there is at
            // least one.
            if (tabela.CriarAposPedido > 0)
                rotulo +=
                    " (" + std::to_string(tabela.CriarAposPedido) + " depois do pedido criado neste ciclo)";
            t += Quebrar(rotulo + ": ", Lista(tabela.Criar), 4) + "\n";
        }
    }

    t += "\nRemarca\xE7\xE3o de vendas ao fim do ciclo:";
    // With no orders to remark, the items and closings lines are left out, even when their counts
    // are not zero.
    if (previsao.RemarcarPedidos.Quantidade == 0) {
        t += " nenhum documento\n";
    } else {
        t += "\n";
        t += Quebrar("  pedidos " + std::to_string(previsao.RemarcarPedidos.Quantidade) + ": ",
                     Lista(previsao.RemarcarPedidos), 4) +
             "\n";
        t += Quebrar("  itens sem mapeamento " + std::to_string(previsao.RemarcarItens.Quantidade) + ": ",
                     Lista(previsao.RemarcarItens), 4) +
             "\n";
        t += "  fechamentos desses pedidos: " + std::to_string(previsao.RemarcarFechamentos) + "\n";
    }
    return t;
}

std::string TextoExplicacao(const Explicacao& x) {
    std::string t;
    t += x.Tabela + " " + std::to_string(x.Chave) + " (etapa " + x.Etapa + " do ciclo)\n";
    t += "QRV_MODIFICACAO..........: " + Quando(x.Modificacao, "nulo (entra em toda janela)") + "\n";
    t += "Integra\xE7\xE3o da tabela.....: " +
         Quando(x.DataGravada,
                "nenhuma em INTEGRACAO_TABELA (a janela come\xE7"
                "a na modifica\xE7\xE3o mais antiga)") +
         "\n";
    t += "Janela do pr\xF3ximo ciclo..: de " + DataHoraSistema(x.InicioJanela) + " a " +
         DataHoraSistema(x.FimJanela) + "\n";
    for (const std::string& aviso : x.Avisos) t += Quebrar("  ", aviso, 2) + "\n";
    std::string mapeamentos;
    for (const std::string& id : x.Mapeamentos)
        mapeamentos += (mapeamentos.empty() ? "id " : ", id ") + (id.empty() ? "nulo" : id);
    t += Quebrar("Mapeamento (INTEGRACAO)..: ", mapeamentos.empty() ? "nenhum" : mapeamentos, 4) + "\n";
    std::string proxima = Verbo(x.Proxima);
    // Repeated sends are mentioned only for updates, one per mapping row.
    if (x.Proxima == Acao::Atualizar && x.Envios > 1)
        proxima += ", " + std::to_string(x.Envios) + " vezes (um por mapeamento)";
    t += "Pr\xF3ximo ciclo............: " + proxima + "\n";
    for (const Observacao& o : x.Observacoes) t += Quebrar("  - ", o.Texto, 4) + "\n";
    if (x.Remarcado) t += Quebrar("Remarca\xE7\xE3o de vendas.....: ", x.SobreRemarcacao, 4) + "\n";
    return t;
}

}  // namespace quorvel::integration
