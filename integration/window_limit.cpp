// The bound a cycle records as the end of its change windows.
//
// The ERP's triggers stamp a row with the start of its statement, before its transaction
// commits. A row still uncommitted while a window is read is invisible to that read although its
// stamp may lie below the cycle time: an UPDATE that waits on a row lock, or a procedure that
// reads before it writes, stamps rows it commits much later. The cycle therefore reads up to the
// cycle time but records as the windows' end the start of the oldest open read-write
// transaction of another attachment, whether or not it has written yet: every row such a
// transaction stamps lies at or after its start, so the next windows still contain it. Rows
// read twice that way are passed over once delivered (see LinhasEntregues). Transactions open
// longer than the cut-off (forms that keep one open all day) are passed over, so that the windows
// read again stay bounded.

#include <chrono>
#include <string>

#include "integration/dm_integracao.h"
#include "integration/engine_text.h"

namespace quorvel::integration {

namespace {

// Read-write transactions of other user attachments, oldest first. Commit retaining keeps a
// transaction's start time.
const char* const TransacoesAbertas =
    "select T.MON$ATTACHMENT_ID as ANEXO, T.MON$TIMESTAMP as INICIO from MON$TRANSACTIONS T "
    "join MON$ATTACHMENTS A on A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
    "where T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and T.MON$READ_ONLY = 0 and A.MON$SYSTEM_FLAG = 0 "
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
    q.SetCommandText(TransacoesAbertas);
    q.Open();
    common::DateTime fim = dataCiclo;
    common::DateTime limitante;
    bool limitada = false;
    bool viuOutra = false;
    std::set<std::string> longasAbertas;
    for (; !q.Eof(); q.Next()) {
        viuOutra = true;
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

    if (!viuOutra && !avisouSemMonitoramento_) {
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
