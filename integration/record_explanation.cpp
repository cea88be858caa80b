// One record, asked the questions a cycle asks of it: is it in its table's window, does the
// update or the insert text select it, and when a text does not, which of its conditions fails.
// Each condition is a small select restricted to the record; the passes' own selects, restricted
// to the key, decide.

#include "integration/record_explanation.h"

#include "common/exception.h"
#include "integration/answer_text.h"
#include "integration/engine_text.h"
#include "integration/pass_selects.h"
#include "integration/sales_remarking.h"
#include "integration/sales_tables.h"

namespace quorvel::integration {

namespace {

// Every probe goes through the one ProximoCiclo, so all answers share its cached window starts and
// cycle time.
class Investigacao {
public:
    explicit Investigacao(ProximoCiclo& ciclo) : ciclo_(ciclo) {}

    // The leading " and " lets it follow a where clause, e.g. table PEDIDO with key ID and 42
    // gives " and PEDIDO.ID = 42".
    static std::string Filtro(const EntityDescriptor& e, std::int32_t chave) {
        return " and " + e.Tabela + "." + e.KeyColumn + " = " + std::to_string(chave);
    }

    std::string Rotulo(const EntityDescriptor& e) const {
        // Steps are counted from 0 by the cycle and shown from 1, alongside the total number of
        // steps.
        return RotuloEtapa(static_cast<int>(ciclo_.Etapa(e)) + 1,
                           static_cast<int>(ciclo_.Entidades().size()));
    }

    // The column of the record; none when the table holds no such record.
    std::optional<data::Field> Valor(const EntityDescriptor& e, std::int32_t chave,
                                     const std::string& coluna) {
        // Only the first field of the first row is kept; a record that exists with a NULL column
        // yields a Field whose IsNull is set, not nullopt.
        const auto linhas =
            ciclo_.Linhas("select " + e.Tabela + "." + coluna + " from " + e.Tabela + " where " + e.Tabela +
                          "." + e.KeyColumn + " = " + std::to_string(chave));
        if (linhas.empty()) return std::nullopt;
        return linhas.front().front();
    }

    bool NaJanela(const EntityDescriptor& e, std::int32_t chave) {
        // Tests the window condition alone, none of the text's other conditions.
        return ciclo_.TemLinha("select 1 from " + e.Tabela + " where " + e.Tabela + "." + e.KeyColumn +
                               " = " + std::to_string(chave) + " " +
                               CondicaoJanela(e.Tabela, ciclo_.InicioJanela(e), ciclo_.FimJanela()));
    }

    std::string ForaDaJanela(const EntityDescriptor& e, std::int32_t chave) {
        const std::optional<data::Field> modificacao = Valor(e, chave, "QRV_MODIFICACAO");
        // A missing record or a NULL modification time has no time to report, so only the bare
        // reason is given.
        if (!modificacao || modificacao->IsNull) return "fora da janela";
        const common::DateTime quando = modificacao->DateTimeValue;
        if (quando < ciclo_.InicioJanela(e))
            return "fora da janela: QRV_MODIFICACAO " + DataHoraSistema(quando) +
                   " \xE9 anterior ao in\xED"
                   "cio da janela; volta s\xF3 se o registro mudar";
        // Any time not before the start is reported as past the end, taken up by the next cycle.
        return "fora da janela: QRV_MODIFICACAO " + DataHoraSistema(quando) +
               " \xE9 posterior ao fim da janela; entra no ciclo seguinte";
    }

    // Whether the step of `e` creates the unmapped record `chave`; says why not, or on what it
    // waits, in `porque`.
    bool Criaria(const EntityDescriptor& e, std::int32_t chave, std::vector<Observacao>& porque) {
        const std::string filtro = Filtro(e, chave);
        // The pass's own select decides first: when it yields the record, no condition is probed
        // and porque is left as it was.
        if (ciclo_.TemLinha(SelectInclusoes(e, ciclo_.InicioJanela(e), ciclo_.FimJanela()) + filtro))
            return true;
        // Every failing condition is collected rather than stopping at the first, so the report
        // names each of them.
        bool impedido = false;
        if (!NaJanela(e, chave)) {
            porque.push_back({Motivo::ForaDaJanela, ForaDaJanela(e, chave)});
            impedido = true;
        }
        // The cut condition is tested with its join, so a join that finds no matching row fails it
        // too, hence the extra note when a join exists.
        if (e.Corte &&
            !ciclo_.TemLinha("select 1 from " + e.Tabela + e.Corte->Juncao + " where " + e.Tabela + "." +
                             e.KeyColumn + " = " + std::to_string(chave) + " and " + e.Corte->Condicao)) {
            porque.push_back({Motivo::CorteVendas,
                              "data de corte das vendas: o pedido n\xE3o atende " + e.Corte->Condicao +
                                  (e.Corte->Juncao.empty() ? "" : " (ou n\xE3o existe)")});
            impedido = true;
        }
        const ReferenciaMapeada* exigida = ReferenciaExigida(e);
        bool aguardaPedido = false;
        if (exigida != nullptr) {
            const std::optional<data::Field> valor = Valor(e, chave, exigida->Coluna);
            const std::string pedido = valor ? valor->AsString() : "";
            // A missing record, or a column read as empty text, counts as having no order.
            if (pedido.empty()) {
                porque.push_back({Motivo::PedidoSemMapeamento, exigida->Coluna + " nulo: sem pedido"});
                impedido = true;
            } else if (!ciclo_.Mapeado(exigida->TabelaReferida, valor->AsInteger())) {
                std::vector<Observacao> doPedido;
                const EntityDescriptor* referida = ciclo_.Entidade(exigida->TabelaReferida);
                const std::string nome = exigida->TabelaReferida + " " + pedido;
                // CriadoAntes recurses into Criaria for the order's table; its reasons go to
                // doPedido and show up only in parentheses when the order is not created, as "
                // (first; second)".
                if (CriadoAntes(referida, e, valor->AsInteger(), doPedido)) {
                    porque.push_back({Motivo::PedidoCriadoAntes,
                                      "o pedido " + nome + " ainda n\xE3o tem mapeamento; a etapa " +
                                          Rotulo(*referida) + " o cria antes"});
                    // Waiting on the order does not block: by this table's step the earlier step
                    // will have mapped it.
                    aguardaPedido = true;
                } else {
                    std::string detalhe;
                    for (const Observacao& o : doPedido) detalhe += (detalhe.empty() ? " (" : "; ") + o.Texto;
                    porque.push_back({Motivo::PedidoSemMapeamento, "o pedido " + nome +
                                                                       " n\xE3o tem mapeamento e este ciclo "
                                                                       "n\xE3o o cria" +
                                                                       detalhe +
                                                                       (detalhe.empty() ? "" : ")")});
                    impedido = true;
                }
            }
        }
        if (impedido) return false;
        // As the cycle would find it once the order is mapped (the same probe as the dry run's).
        if (aguardaPedido && !ciclo_.NaoMapeadosNaJanela(e, exigida->Coluna, filtro).empty()) return true;
        // Reached when no collected condition explains the refusal: the text rejects the record
        // for a reason not probed here.
        porque.push_back({Motivo::NaoSelecionado, "o texto de inclus\xE3o da tabela n\xE3o o seleciona"});
        return false;
    }

    // Whether an earlier step than that of `depois` creates record `chave` of `referida`.
    bool CriadoAntes(const EntityDescriptor* referida, const EntityDescriptor& depois, std::int32_t chave,
                     std::vector<Observacao>& porque) {
        // Checks run in order (not synchronised, step not earlier, record absent, already mapped)
        // and the first failure is the only reason added.
        if (referida == nullptr) {
            porque.push_back({Motivo::NaoSelecionado, "a tabela n\xE3o \xE9 sincronizada"});
            return false;
        }
        // A step at or after the dependent one cannot supply the mapping in time; since each
        // recursion moves to a strictly earlier step, the chain of orders always ends.
        if (ciclo_.Etapa(*referida) >= ciclo_.Etapa(depois)) {
            porque.push_back({Motivo::NaoSelecionado, "a etapa da tabela vem depois"});
            return false;
        }
        if (!Valor(*referida, chave, referida->KeyColumn)) {
            porque.push_back({Motivo::NaoSelecionado, "o registro n\xE3o existe"});
            return false;
        }
        // The callers ask this only after Mapeado said no, so mapping rows here mean none holds an
        // identifier above 0; the cycle will not create that record again.
        if (!ciclo_.Mapeamentos(referida->Tabela, chave).empty()) {
            porque.push_back({Motivo::NaoSelecionado, "mapeado sem identificador remoto v\xE1lido"});
            return false;
        }
        return Criaria(*referida, chave, porque);
    }

    // The mapped references of a record that is sent, other than one the creation waited for.
    void ObservarReferencias(const EntityDescriptor& e, std::int32_t chave, bool semExigida,
                             std::vector<Observacao>& observacoes) {
        for (const ReferenciaMapeada& referencia : e.Referencias) {
            // When the creation already reported on the required reference, it is not repeated
            // here.
            if (referencia.ExigidaNaCriacao && semExigida) continue;
            const std::optional<data::Field> valor = Valor(e, chave, referencia.Coluna);
            // A NULL or missing reference has nothing to map.
            if (!valor || valor->IsNull) continue;
            std::int32_t codigo = 0;
            try {
                codigo = valor->AsInteger();
            } catch (const common::Exception&) {
                continue;  // no integer: no mapping can name it
            }
            if (ciclo_.Mapeado(referencia.TabelaReferida, codigo)) continue;
            const std::string nome = referencia.Coluna + " = " + valor->AsString() + ": " +
                                     referencia.TabelaReferida + " " + valor->AsString();
            // Only whether an earlier step creates the referenced record matters here; its reasons
            // are dropped.
            std::vector<Observacao> ignorado;
            const EntityDescriptor* referida = ciclo_.Entidade(referencia.TabelaReferida);
            if (CriadoAntes(referida, e, codigo, ignorado)) {
                observacoes.push_back(
                    {Motivo::ReferenciaCriadaAntes,
                     nome + " ainda sem mapeamento; a etapa " + Rotulo(*referida) + " o cria antes"});
            } else {
                observacoes.push_back({Motivo::ReferenciaSemMapeamento,
                                       nome + " sem mapeamento: vai nulo no lugar do identificador remoto"});
            }
        }
    }

    // Whether the closing statements re-mark the sales document, and why.
    void Remarcacao(const EntityDescriptor& e, std::int32_t chave, Explicacao& explicacao) {
        std::string filtro;
        // An item is filtered by itself, an order by itself, and any other sales table through its
        // order column.
        if (e.Tabela == TabelasVenda[1]) {
            filtro = DoItem(chave);
        } else if (e.Tabela == TabelasVenda[0]) {
            filtro = DoPedido(chave);
        } else {
            const std::optional<data::Field> pedido = Valor(e, chave, ColunaPedidoDoFechamento);
            // Without an order the re-marking statements cannot reach the record.
            if (!pedido || pedido->IsNull) {
                explicacao.Remarcado = false;
                explicacao.SobreRemarcacao = "n\xE3o: sem pedido";
                return;
            }
            filtro = DoPedido(pedido->AsInteger());
        }
        const EntityDescriptor* itens = ciclo_.Entidade(TabelasVenda[1]);
        std::string pendentes;
        std::size_t selecionados = 0;
        // Each item the re-marking select yields is pending unless this cycle's item step would
        // create it; when the item table is not synchronised every such item is pending.
        for (const auto& linha : ciclo_.Linhas(SelectItensRemarcados(filtro))) {
            ++selecionados;
            const std::int32_t item = linha[0].AsInteger();
            std::vector<Observacao> ignorado;
            if (itens != nullptr && Criaria(*itens, item, ignorado)) continue;
            pendentes += (pendentes.empty() ? "" : ", ") + linha[0].AsString();
        }
        // Re-marked only when at least one selected item stays unmapped after this cycle.
        explicacao.Remarcado = !pendentes.empty();
        if (!pendentes.empty()) {
            explicacao.SobreRemarcacao =
                "sim: os comandos de remarca\xE7\xE3o ao fim do ciclo o marcam (pedido faturado com item sem "
                "mapeamento que este ciclo n\xE3o cria: " +
                pendentes + "); ele volta no ciclo seguinte";
        } else if (selecionados > 0) {
            explicacao.SobreRemarcacao =
                "n\xE3o: os itens sem mapeamento do pedido s\xE3o criados neste ciclo antes da "
                "remarca\xE7\xE3o";
        } else {
            explicacao.SobreRemarcacao =
                "n\xE3o: os comandos de remarca\xE7\xE3o n\xE3o o selecionam (s\xF3 pedidos faturados, a "
                "partir "
                "da data deles, com item sem mapeamento)";
        }
    }

private:
    ProximoCiclo& ciclo_;
};

std::string NomesDasTabelas(const ProximoCiclo& ciclo) {
    std::string nomes;
    for (const EntityDescriptor& e : ciclo.Entidades()) nomes += (nomes.empty() ? "" : ", ") + e.Tabela;
    return nomes;
}

}  // namespace

// Rejects, in this order, an unsynchronised table, a key that is not an integer and an absent
// record, each with its own message; only then does it build the report.
Explicacao ExplicarRegistro(ProximoCiclo& ciclo, std::string_view tabela, std::string_view chave) {
    const EntityDescriptor* e = ciclo.Entidade(tabela);
    if (e == nullptr) {
        throw common::Exception("A tabela " + std::string(tabela) +
                                " n\xE3o \xE9 sincronizada pelo ciclo.\n" +
                                Quebrar("Tabelas do ciclo: ", NomesDasTabelas(ciclo), 2));
    }
    std::int32_t codigo = 0;
    try {
        codigo = TextoParaInteiro(chave);
    } catch (const common::Exception&) {
        throw common::Exception("A chave '" + std::string(chave) + "' n\xE3o \xE9 um n\xFAmero inteiro (" +
                                e->KeyColumn + " de " + e->Tabela + ").");
    }
    Investigacao investigacao(ciclo);
    // One read serves both as the existence test and as the modification time shown in the report.
    const std::optional<data::Field> modificacao = investigacao.Valor(*e, codigo, "QRV_MODIFICACAO");
    if (!modificacao) {
        throw common::Exception("A tabela " + e->Tabela + " n\xE3o tem registro com " + e->KeyColumn + " = " +
                                std::to_string(codigo) + ".");
    }

    Explicacao x;
    x.Tabela = e->Tabela;
    x.Chave = codigo;
    x.Etapa = investigacao.Rotulo(*e);
    if (!modificacao->IsNull) x.Modificacao = modificacao->DateTimeValue;
    x.DataGravada = ciclo.DataGravada(*e);
    x.InicioJanela = ciclo.InicioJanela(*e);
    x.FimJanela = ciclo.FimJanela();
    x.Avisos = ciclo.Avisos();
    x.Mapeamentos = ciclo.Mapeamentos(e->Tabela, codigo);

    // A record with any mapping row follows the update pass; one without any follows the insert
    // pass.
    if (!x.Mapeamentos.empty()) {
        // Envios counts the rows the update select yields for this key, so a text that joins
        // several rows per record can report more than one.
        x.Envios = ciclo
                       .PrimeiraColuna(SelectAtualizacoes(*e, x.InicioJanela, x.FimJanela) +
                                       Investigacao::Filtro(*e, codigo))
                       .size();
        if (x.Envios > 0) {
            x.Proxima = Acao::Atualizar;
            investigacao.ObservarReferencias(*e, codigo, false, x.Observacoes);
        } else if (!investigacao.NaJanela(*e, codigo)) {
            x.Observacoes.push_back({Motivo::ForaDaJanela, investigacao.ForaDaJanela(*e, codigo)});
        } else {
            x.Observacoes.push_back(
                {Motivo::NaoSelecionado, "o texto de atualiza\xE7\xE3o da tabela n\xE3o o seleciona"});
        }
    } else if (investigacao.Criaria(*e, codigo, x.Observacoes)) {
        x.Proxima = Acao::Criar;
        // A creation is one send.
        x.Envios = 1;
        investigacao.ObservarReferencias(*e, codigo, true, x.Observacoes);
    }
    // Re-marking is checked for every sales table whatever the next action is, because it happens
    // at the end of the cycle either way.
    if (EhTabelaVenda(e->Tabela)) investigacao.Remarcacao(*e, codigo, x);
    return x;
}

}  // namespace quorvel::integration
