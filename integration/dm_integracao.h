#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "data/dm_acesso.h"
#include "data/rep_padrao_dm.h"
#include "integration/creation_journal.h"
#include "integration/cycle_stop.h"
#include "integration/delivered_rows.h"
#include "integration/entity_descriptor.h"
#include "integration/log_sink.h"
#include "integration/row_ahead.h"
#include "integration/send_outcome.h"
#include "integration/token_renewal.h"
#include "rest/rest_client.h"

namespace quorvel::integration {

class ControleSobrecarga;
struct LinhaEmVoo;

// The integration data module: runs cycles over the entity descriptors it is handed, in
// the order given, through its own REST client and the access module's statement slots.
class TdmIntegracao : public data::TrepPadraoDm {
public:
    TdmIntegracao(data::TdmAcesso& dmAcesso, std::vector<EntityDescriptor> entidades);

    rest::TRestClient RestClient;

    std::int32_t QtdeErros = 0;
    std::int32_t QtdeUpdates = 0;
    std::int32_t QtdeInserts = 0;
    // Rows sent (created or updated) and rows failed per table in the last cycle, in the cycle's
    // order; a cycle ended by an error holds the tables it reached.
    struct QtdeTabela {
        std::string Tabela;
        std::int32_t Enviados = 0;
        std::int32_t Erros = 0;
    };
    std::vector<QtdeTabela> QtdePorTabela;

    // Requests a pass keeps in flight (1 to 16). With more than one, each goes over a client and
    // connection of its own (RestClient and clients sharing its settings, made on first use) and the
    // rows are still done in their order: the log, the counters and the mapping rows are those
    // of one at a time; only the order the requests reach the service may differ. A 429 or 503
    // answer halves the number once per overload episode (see ControleSobrecarga).
    int RequisicoesSimultaneas = 1;

    // An open read-write transaction of another attachment holds the recorded bound of the
    // windows at its start for at most this long.
    std::chrono::minutes LimiteTransacaoLonga{8 * 60};

    // File that keeps, between runs, the rows delivered inside windows the next cycle reads again
    // (see LinhasEntregues); read at the start of every cycle and replaced when it changes. Empty:
    // they are kept in this object only.
    std::string ArquivoLinhasEntregues;

    // Where the journal of creations in flight is kept (creation_journal.h): a file of the
    // program's state folder. Empty keeps none: a kill between a creation's answer and its
    // mapping row then makes the next cycle create that record again without a word.
    std::string DiarioCriacoes;
    // Handed the creations an abrupt end left without their mapping, which the service may
    // therefore hold twice, once the cycle has logged them (in the cycle's table order) and before
    // the journal forgets them: what keeps them for people must hold them durably on return. What
    // it raises ends the cycle, and the next cycle names them again.
    std::function<void(const std::vector<CriacaoPendente>&)> AoNomearDuplicidades;

    // One cycle. Raises what ends it (database errors of the bookkeeping, the silent abort
    // of a failed re-login); record-level failures are counted and logged instead. A stop
    // requested through `parada` ends it between two rows with one log line saying where; the
    // cycle then counts as not complete.
    void ExecutarIntegracao(ProgressPanel& panel, LogSink& log, const CycleStop* parada = nullptr);
    // Whether the last call of ExecutarIntegracao got past its preconditions and ran to the end.
    bool UltimoCicloCompleto() const { return ultimoCicloCompleto_; }
    // Whether the last call of ExecutarIntegracao found another instance's cycle running on the
    // database and skipped its own (one log line says so; nothing else was done).
    bool OutraInstanciaSincronizando() const { return outraInstancia_; }

    // Reads the table's rows up to the cycle time; records `fimGravado` (the cycle time, or an
    // earlier bound that an open transaction holds back) as its integration time after a clean
    // update pass. A row delivered before and not changed since is passed over.
    void IntegrarEntidade(const EntityDescriptor& entidade, const std::string& etapa, ProgressPanel& panel,
                          const common::DateTime& dataCiclo, const common::DateTime& fimGravado,
                          LogSink& log);
    // The lower bound of a table's window: its recorded integration time, or while none is
    // recorded the oldest modification time of the table (zero for an empty table).
    common::DateTime LerDataIntegracao(const std::string& tabela);
    // The table's recorded integration time (the latest of its INTEGRACAO_TABELA rows), if any.
    std::optional<common::DateTime> DataIntegracaoGravada(const std::string& tabela);
    void GravarDataIntegracao(const std::string& tabela, const common::DateTime& valor);
    // Both passes read the window [inicio, fim]; a row they deliver whose modification time is at
    // or after `fimGravado`, below `fim`, is read again by the next cycle and so is remembered.
    void SincronizarAtualizacoes(const EntityDescriptor& entidade, const std::string& etapa,
                                 ProgressPanel& panel, const common::DateTime& inicio,
                                 const common::DateTime& fim, const common::DateTime& fimGravado,
                                 LogSink& log);
    void SincronizarInclusoes(const EntityDescriptor& entidade, const std::string& etapa,
                              ProgressPanel& panel, const common::DateTime& inicio,
                              const common::DateTime& fim, const common::DateTime& fimGravado, LogSink& log);
    void GravarIntegracao(const std::string& tabela, std::int32_t codigo, std::int32_t id);
    // The bound the cycle records as the windows' end: the cycle time, or the start of the oldest
    // read-write transaction of another attachment, which may yet commit rows stamped before
    // the cycle time. Logs what limits it. Reads only.
    common::DateTime FimDaJanela(const common::DateTime& dataCiclo, LogSink& log);

    const std::vector<EntityDescriptor>& Entidades() const { return entidades_; }

private:
    // Records whose send failed in this cycle, per table (see resend_marking.cpp).
    struct Falhas {
        std::set<std::int32_t> criacoes;      // failed creations (local keys)
        std::set<std::int32_t> atualizacoes;  // failed updates of sales records (remote identifiers)
    };

    // Raised between rows when a stop was requested; `onde` says where, for the log.
    struct CicloInterrompido {
        std::string onde;
    };
    bool ParadaPedida() const { return parada_ != nullptr && parada_->Requested(); }
    static void RegistrarInterrupcao(const CicloInterrompido& interrupcao, LogSink& log);
    static std::string PontoDaParada(const std::string& etapa, const char* acao, const std::string& tabela,
                                     int feitos, const std::string& quantidade);

    // Opens a pass's rows on the row cursor and returns their count as text ("#####" when
    // counting fails).
    std::string AbrirLinhas(const std::string& sql);
    // What a pass does with each of its rows. Troca runs on a sending thread and reads nothing
    // but the row and the texts handed to it; every other part runs on the pass's thread.
    struct PassoLinhas {
        bool atualizacao = false;  // the update pass; otherwise the insert pass
        std::string quantidade;    // the rows' count as the pass logged it
        // The row's exchange through this client with this token; answers the created record's
        // identifier (0 for an update).
        std::function<std::int32_t(rest::TRestClient& cliente, const LinhaLida& linha,
                                   const std::string& token)>
            troca;
        // The row was read and its request may go out from now on; runs before it does. What
        // this raises ends the pass.
        std::function<void(const LinhaLida& linha)> aoLer;
        // Row n is next: its caption, and its log line where the pass writes one.
        std::function<void(int n)> aoIniciar;
        // The exchange went through; inside the row's protected send, so what this raises fails the row.
        std::function<void(const LinhaLida& linha, std::int32_t id)> aoEnviar;
        std::function<void()> aoRenovar;  // after a renewal of the token, before the resend
        LeituraLinhas leitura;            // how the rows are read, and which are passed over
        // The row failed: its log lines. The pass's helper counts the error and records the failure.
        std::function<void(const LinhaLida& linha, const ResultadoEnvio& r)> aoFalhar;
    };
    // Sends the rows opened by AbrirLinhas, up to RequisicoesSimultaneas requests at a time, on
    // sending threads while the next rows are read. The rows are done in their order on this
    // thread (caption and log line, mapping row or failure), each before the next one starts;
    // with one request at a time, each row is done before the next request goes out. A stop
    // requested between rows lets the requests already out finish and be done, then ends the
    // pass. Every request has ended when this returns or raises.
    void EnviarLinhas(const EntityDescriptor& entidade, const std::string& etapa, const PassoLinhas& passo);
    // Runs one row's protected send until the row is done: it awaits the request already out,
    // renews a refused token and sends the row once more while the pass's renewal policy allows.
    // A row refused for a token that another row renewed after it went out is sent again with
    // the new one, as if it had gone out then. With several requests in flight, a row refused
    // for overload is sent again once the service's hold is over, as `sobrecarga` allows.
    ResultadoEnvio ConcluirLinha(LinhaEmVoo& linha, const PassoLinhas& passo, RenovacaoToken& renovacao,
                                 ControleSobrecarga& sobrecarga);
    // The client of sending slot `posto`: RestClient for the first.
    rest::TRestClient& ClienteDoPosto(std::size_t posto);
    void RegistrarFalha(const EntityDescriptor& entidade, bool atualizacao, const data::Field& chave);
    // Marks as changed the records of the step's table that this cycle's failures left stale
    // (see resend_marking.cpp). When `interrompivel` (the step had errors, so its window stays),
    // a stop requested between two of its statements raises CicloInterrompido.
    void MarcarParaReenvio(const EntityDescriptor& entidade, const std::string& etapa, bool interrompivel,
                           LogSink& log);
    std::set<std::int32_t> ChavesParaReenviar(const EntityDescriptor& entidade);
    void RenovarToken();
    // Before the cycle's first pass: writes the mapping rows the database refused earlier, with
    // the identifiers the service had answered, then names in the log the creations an abrupt
    // end left unmapped. The journal is empty afterwards. Raises FalhaDoCiclo when the database
    // still refuses a mapping row for want of a right.
    void RetomarCriacoes(LogSink& log);
    bool Mapeado(const std::string& tabela, std::int32_t chave);
    // The insert pass's row goes into the journal before its request goes out.
    void AnotarCriacao(const std::string& tabela, const data::Field& chave);
    // The created record's mapping row. When the database refuses it, the identifier the
    // service answered is kept in the journal, and a refusal for want of a right ends the cycle
    // (FalhaDoCiclo). Once a row is stored, those kept earlier in the cycle are tried again.
    void MapearCriacao(const std::string& tabela, std::int32_t chave, std::int32_t id);
    void GravarMapeamentosGuardados();
    // The insert pass is done with its rows: the journal keeps only the refused mapping rows.
    void ConcluirCriacoesDoPasso();
    // Names in the log, once per module each, the indexes a cycle with nothing to send would
    // need and the database lacks, and those whose statistics are stale. The program never
    // creates indexes nor computes their statistics.
    void AvisarSobreIndices(LogSink& log);
    std::string Parametro(const char* coluna) const;
    // Remembers a row the passes delivered to the service as record `id` when the next cycle
    // reads it again: the pass read up to `fim`, the table records `fimGravado`.
    void LembrarEntrega(const std::string& tabela, std::int32_t id, const LinhaLida& linha,
                        const common::DateTime& fim, const common::DateTime& fimGravado);
    // The rows delivered inside windows read again, as the cycle starts: the file's, or none
    // (with a log line) when it cannot be read.
    void LerEntregues(LogSink& log);
    // After a table's step: forgets its rows that its next window no longer reads, and replaces
    // the file when anything changed. A file that cannot be written costs resends, not the cycle.
    void GuardarEntregues(const std::string& tabela, const common::DateTime& inicioProxima, LogSink& log);

    data::TdmAcesso& dmAcesso_;
    std::vector<EntityDescriptor> entidades_;
    std::map<std::string, Falhas> falhas_;
    bool ultimoCicloCompleto_ = false;
    bool outraInstancia_ = false;
    LinhasEntregues entregues_;
    bool entreguesAlteradas_ = false;                 // since the file was last written
    bool avisouGravacaoEntregues_ = false;            // in this cycle
    std::set<std::string> transacoesLongasAvisadas_;  // long transactions already logged, still open
    bool avisouSemMonitoramento_ = false;
    bool indicesVerificados_ = false;
    bool estatisticasAvisadas_ = false;
    // The database refused a mapping row for want of a right. Rights granted later reach only
    // the attachments made after the grant, so the next cycle starts on a new one.
    bool reconectar_ = false;
    std::unique_ptr<CreationJournal> diario_;                            // while DiarioCriacoes names one
    std::vector<CriacaoPendente> criacoesEmVoo_;                         // in the journal and not yet mapped
    const CycleStop* parada_ = nullptr;                                  // set while ExecutarIntegracao runs
    std::vector<std::unique_ptr<rest::TRestClient>> clientesParalelos_;  // slots after the first
};

}  // namespace quorvel::integration
