// The upper bound of the cycle's change windows.
//
// The ERP's triggers stamp a row when its statement runs, before its transaction commits. A
// row written by a transaction that is still open while a window is read is invisible to that
// read, and its stamp lies below the window's upper bound, so no later window would contain it.
// The bound therefore stops at the start of the oldest open read-write transaction of another
// attachment that has written something: every row such a transaction writes is stamped at or
// after its start and falls into a later window. A transaction that has written nothing yet
// stamps its future rows after this moment, which lies after the cycle time. Transactions open
// longer than the cut-off (forms that keep one open all day) are passed over so that they
// cannot stall synchronisation.

#include <chrono>
#include <string>

#include "integration/dm_integracao.h"
#include "integration/engine_text.h"

namespace quorvel::integration {

namespace {

// Read-write transactions of other attachments that have inserted, updated or deleted a
// record, oldest first. Commit retaining keeps a transaction's start time and its counts.
const char* const TransacoesGravando =
    "select T.MON$ATTACHMENT_ID as ANEXO, T.MON$TIMESTAMP as INICIO from MON$TRANSACTIONS T "
    "join MON$RECORD_STATS R on R.MON$STAT_ID = T.MON$STAT_ID "
    "where T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and T.MON$READ_ONLY = 0 and "
    "R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES + R.MON$RECORD_DELETES > 0 "
    "order by T.MON$TIMESTAMP";

// Whether this attachment sees others in the monitoring tables, and who it is: a user that is
// neither SYSDBA nor the database's owner nor in the RDB$ADMIN role sees only its own.
const char* const Visibilidade =
    "select (select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION) as OUTRAS, "
    "trim(CURRENT_USER) as USUARIO, trim(CURRENT_ROLE) as PAPEL, trim(MON$OWNER) as DONO from MON$DATABASE";

common::DateTime SegundoInteiro(const common::DateTime& valor) {
    return common::DateTime::FromTotalSeconds(valor.TotalSeconds());
}

}  // namespace

common::DateTime TdmIntegracao::FimDaJanela(const common::DateTime& dataCiclo, LogSink& log) {
    data::SqlQuery& q = dmAcesso_.sqlVariant;
    q.Close();
    q.SetCommandText(TransacoesGravando);
    q.Open();
    common::DateTime fim = dataCiclo;
    common::DateTime limitante;
    bool limitada = false;
    bool viuGravacao = false;
    std::set<std::string> longasAbertas;
    for (; !q.Eof(); q.Next()) {
        viuGravacao = true;
        const common::DateTime inicio = q.FieldByName("INICIO").DateTimeValue;
        if (dataCiclo.TotalSeconds() - inicio.TotalSeconds() >
            std::chrono::seconds(LimiteTransacaoLonga).count()) {
            // One transaction keeps its attachment and start time across commit retaining.
            const std::string chave = q.FieldByName("ANEXO").AsString() + "@" +
                                      std::to_string(inicio.TotalSeconds()) + "." +
                                      std::to_string(inicio.Fraction);
            longasAbertas.insert(chave);
            if (transacoesLongasAvisadas_.count(chave) == 0) {
                log.AddLine(LinhaLog("Transa\xE7\xE3o aberta desde " + DataHoraSistema(inicio) +
                                     " h\xE1 mais de " + std::to_string(LimiteTransacaoLonga.count()) +
                                     " minutos: n\xE3o limita a janela"));
            }
            continue;
        }
        const common::DateTime corte = SegundoInteiro(inicio);
        if (!limitada && corte < fim) {
            fim = corte;
            limitante = inicio;
            limitada = true;
        }
    }
    // Transactions that ended are forgotten, so the set holds only those still open.
    transacoesLongasAvisadas_ = std::move(longasAbertas);
    if (limitada) {
        log.AddLine(LinhaLog("Janela limitada a " + DataHoraSistema(fim) + ": transa\xE7\xE3o aberta desde " +
                             DataHoraSistema(limitante)));
    }

    if (!viuGravacao && !avisouSemMonitoramento_) {
        q.Close();
        q.SetCommandText(Visibilidade);
        q.Open();
        const std::string usuario = q.FieldByName("USUARIO").AsString();
        const bool privilegiado = usuario == "SYSDBA" || usuario == q.FieldByName("DONO").AsString() ||
                                  q.FieldByName("PAPEL").AsString() == "RDB$ADMIN";
        if (!privilegiado && q.FieldByName("OUTRAS").AsInteger() == 0) {
            avisouSemMonitoramento_ = true;
            log.AddLine(
                LinhaLog("Grava\xE7\xF5"
                         "es ainda n\xE3o confirmadas por outras conex\xF5"
                         "es n\xE3o "
                         "limitam a janela: o usu\xE1rio " +
                         usuario +
                         " n\xE3o v\xEA as outras conex\xF5"
                         "es no monitoramento"));
        }
    }
    q.Close();
    return fim;
}

}  // namespace quorvel::integration
