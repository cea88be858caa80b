#include "integration/dm_integracao.h"

#include <optional>
#include <utility>

#include "data/par_geral.h"
#include "integration/cycle_lock.h"
#include "integration/engine_text.h"
#include "integration/missing_indexes.h"
#include "integration/sales_remarking.h"
#include "integration/sales_tables.h"
#include "rest/url_parts.h"

namespace quorvel::integration {

namespace {

// Closes both statement slots when the cycle ends, and with them their transactions.
class FecharAoSair {
public:
    explicit FecharAoSair(data::TdmAcesso& dmAcesso) : dmAcesso_(dmAcesso) {}
    ~FecharAoSair() {
        for (data::SqlQuery* slot : {&dmAcesso_.sqlVariant, &dmAcesso_.sqlVariant_3}) {
            try {
                slot->Close();
            } catch (...) {
                // Closing only ends a read; a connection that failed here fails the next statement.
            }
        }
    }
    FecharAoSair(const FecharAoSair&) = delete;
    FecharAoSair& operator=(const FecharAoSair&) = delete;

private:
    data::TdmAcesso& dmAcesso_;
};

// DATA_INTEGRACAO of the open query's row (none for no row or NULL); the query is closed, so its
// read-only transaction ends as soon as the value is taken.
std::optional<common::DateTime> DataLidaUmaVez(data::SqlQuery& q) {
    std::optional<common::DateTime> valor;
    if (!q.Eof() && !q.FieldByName("DATA_INTEGRACAO").IsNull)
        valor = q.FieldByName("DATA_INTEGRACAO").DateTimeValue;
    q.Close();
    return valor;
}

}  // namespace

TdmIntegracao::TdmIntegracao(data::TdmAcesso& dmAcesso, std::vector<EntityDescriptor> entidades)
    : TrepPadraoDm(dmAcesso.ProgramFolder()),
      RestClient("RestClient"),
      dmAcesso_(dmAcesso),
      entidades_(std::move(entidades)) {
    RestClient.SetConnectionType(rest::THttpConnectionType::hctWinHttp);
    RestClient.SetEnabledCompression(false);
    RestClient.Loaded();
    DataModuleCreate();
}

std::string TdmIntegracao::Parametro(const char* coluna) const {
    return dmAcesso_.ParGeral(coluna);
}

void TdmIntegracao::ExecutarIntegracao(ProgressPanel& panel, LogSink& log, const CycleStop* parada) {
    ultimoCicloCompleto_ = false;
    outraInstancia_ = false;
    parada_ = parada;
    struct SoltarParada {
        const CycleStop*& parada;
        ~SoltarParada() { parada = nullptr; }
    } soltarParada{parada_};
    const bool semUrl = Parametro(data::ParGeralUrl).empty();
    const bool semLogin = Parametro(data::ParGeralLogin).empty();
    const bool semSenha = Parametro(data::ParGeralSenha).empty();
    const bool semToken = Parametro(data::ParGeralToken).empty();
    if (semUrl) log.AddLine(LinhaLog("Voc\xEA precisa informar a URL do Balcora!"));
    if (semLogin) log.AddLine(LinhaLog("Voc\xEA precisa informar o LOGIN do Balcora!"));
    if (semSenha) log.AddLine(LinhaLog("Voc\xEA precisa informar a SENHA do Balcora!"));
    if (semToken) log.AddLine(LinhaLog("O token JWT n\xE3o foi autenticado!"));
    if (semUrl || semLogin || semSenha || semToken) return;
    // Nothing goes to an address that is not HTTP, whatever it would do with the records.
    if (const std::string url = Parametro(data::ParGeralUrl); rest::SchemeOf(url) == rest::UrlScheme::Other) {
        log.AddLine(LinhaLog(rest::UrlSchemeNotice(url)));
        return;
    }

    QtdeErros = 0;
    QtdeUpdates = 0;
    QtdeInserts = 0;
    QtdePorTabela.clear();
    falhas_.clear();
    if (reconectar_) {
        reconectar_ = false;
        try {
            dmAcesso_.sqlCon.Close();
        } catch (const common::Exception&) {
            // Forgotten all the same: the next statement attaches anew.
        }
    }
    // A cycle that lost the connection ended with the database's error; this one starts on a
    // new attachment.
    dmAcesso_.sqlCon.ReconnectIfLost();
    // Held until the last statement of the cycle has ended (declared before the slots' closer).
    CycleLock umCicloPorVez(dmAcesso_.sqlCon);
    if (!umCicloPorVez.Take()) {
        outraInstancia_ = true;
        log.AddLine(LinhaLog("Outra inst\xE2ncia est\xE1 sincronizando este banco de dados; ciclo ignorado"));
        return;
    }
    // Between cycles the program holds no transaction on the ERP's database, however this one ends.
    const FecharAoSair fecharSlots(dmAcesso_);
    const common::DateTime dataCiclo = dmAcesso_.DataHoraServidor();

    log.AddLine(LinhaLog(std::string(65, '*')));
    log.AddLine(LinhaLog("Inicio da integra\xE7\xE3o"));
    RetomarCriacoes(log);
    AvisarSobreIndices(log);
    // The selects read up to the cycle time; what the cycle records as the windows' end is this
    // bound, so that the next windows start where a transaction still open may yet commit rows.
    const common::DateTime fimJanela = FimDaJanela(dataCiclo, log);
    LerEntregues(log);

    const int total = static_cast<int>(entidades_.size());
    try {
        for (int i = 0; i < total; ++i) {
            IntegrarEntidade(entidades_[static_cast<std::size_t>(i)], RotuloEtapa(i + 1, total), panel,
                             dataCiclo, fimJanela, log);
            log.Repaint();
        }
    } catch (const CicloInterrompido& interrupcao) {
        // Nothing of the closing part runs: the sales windows stay where they are and the
        // records that failed in this cycle are still inside them.
        RegistrarInterrupcao(interrupcao, log);
        return;
    }

    if (QtdeErros == 0) {
        dmAcesso_.ExecutarSQL("UPDATE PAR_VENDA SET PARV_DATA_INTEGRACAO = " + LiteralSqlDataHora(fimJanela) +
                              " ");
    }

    const std::string sincronizado = "Sicronizado " + std::to_string(total) + " entidades!";
    log.AddLine(LinhaLog("Inicio: " + DataHoraSistema(dataCiclo)));
    log.AddLine(LinhaLog("Final.: " + DataHoraSistema(common::DateTime::LocalNow())));
    log.AddLine(LinhaLog("Qtde de Erros...: " + std::to_string(QtdeErros)));
    log.AddLine(LinhaLog("Qtde de Updates.: " + std::to_string(QtdeUpdates)));
    log.AddLine(LinhaLog("Qtde de Inserts.: " + std::to_string(QtdeInserts)));
    log.AddLine(LinhaLog(sincronizado));
    panel.SetCaption(sincronizado);
    log.AddLine(LinhaLog("Update para evitar bugs!"));

    // Each step marked what its failures left stale before its window could move. The sales
    // tables' windows move to the windows' end (not to the end of the cycle: a document changed
    // while the cycle ran must fall into the next window).
    for (const char* tabela : TabelasVenda) {
        dmAcesso_.ExecutarSQL("update integracao_tabela set data_integracao = " +
                              LiteralSqlDataHora(fimJanela) + " where tabela = " + QuotarSql(tabela));
    }
    dmAcesso_.ExecutarSQL(ComandoRemarcacaoVenda());
    ultimoCicloCompleto_ = true;
}

namespace {

std::string Lista(const std::vector<std::string>& nomes) {
    std::string lista;
    for (const std::string& nome : nomes) lista += (lista.empty() ? "" : ", ") + nome;
    return lista;
}

}  // namespace

void TdmIntegracao::AvisarSobreIndices(LogSink& log) {
    // Advice only: a database that does not let us read its catalogue gets none.
    if (!indicesVerificados_) {
        indicesVerificados_ = true;
        try {
            if (const auto ausentes = IndicesAusentes(dmAcesso_.sqlVariant, entidades_); !ausentes.empty())
                log.AddLine(LinhaLog(
                    "Aviso: faltam \xEDndices no banco; sem eles cada ciclo l\xEA tabelas inteiras: " +
                    Lista(ausentes)));
        } catch (const common::Exception&) {
        }
    }
    // INTEGRACAO grows from nothing with every record created: its statistics go stale while
    // the program runs, so this is looked at every cycle until it has been said once.
    if (estatisticasAvisadas_) return;
    try {
        if (const auto desatualizados = IndicesSemEstatisticas(dmAcesso_.sqlVariant);
            !desatualizados.empty()) {
            estatisticasAvisadas_ = true;
            log.AddLine(LinhaLog(
                "Aviso: \xEDndices de INTEGRACAO com estat\xEDsticas desatualizadas; cada ciclo l\xEA "
                "todos os mapeamentos at\xE9 que sejam recalculadas (SET STATISTICS INDEX): " +
                Lista(desatualizados)));
        }
    } catch (const common::Exception&) {
    }
}

void TdmIntegracao::IntegrarEntidade(const EntityDescriptor& entidade, const std::string& etapa,
                                     ProgressPanel& panel, const common::DateTime& dataCiclo,
                                     const common::DateTime& fimGravado, LogSink& log) {
    if (ParadaPedida()) throw CicloInterrompido{"etapa " + etapa + ", antes da tabela " + entidade.Tabela};
    const std::int32_t errosAntes = QtdeErros;
    const std::int32_t enviadosAntes = QtdeInserts + QtdeUpdates;
    const std::size_t posicao = QtdePorTabela.size();
    QtdePorTabela.push_back({entidade.Tabela});
    // Counted also when an error ends the cycle inside the table.
    const auto contar = [&] {
        QtdePorTabela[posicao].Enviados = QtdeInserts + QtdeUpdates - enviadosAntes;
        QtdePorTabela[posicao].Erros = QtdeErros - errosAntes;
    };
    const common::DateTime inicio = LerDataIntegracao(entidade.Tabela);
    try {
        SincronizarAtualizacoes(entidade, etapa, panel, inicio, dataCiclo, fimGravado, log);
        SincronizarInclusoes(entidade, etapa, panel, inicio, dataCiclo, fimGravado, log);
        // The passes are done with their rows: their read transaction ends here, not when the
        // next step opens the slot again.
        dmAcesso_.sqlVariant_3.Close();
    } catch (...) {
        contar();
        // The table keeps its window; what went out of it before the end is still worth knowing.
        GuardarEntregues(entidade.Tabela, inicio, log);
        throw;
    }
    contar();
    const bool semErros = QtdeErros == errosAntes;
    // Before the window moves, so that whatever ends the cycle later finds the records this
    // cycle's failures left stale already marked.
    MarcarParaReenvio(entidade, etapa, !semErros, log);
    // A failed creation holds the window back like a failed update: otherwise the row would
    // come back only when it changes again.
    if (semErros) GravarDataIntegracao(entidade.Tabela, fimGravado);
    GuardarEntregues(entidade.Tabela, semErros ? fimGravado : inicio, log);
}

void TdmIntegracao::LembrarEntrega(const std::string& tabela, std::int32_t id, const LinhaLida& linha,
                                   const common::DateTime& fim, const common::DateTime& fimGravado) {
    // Both bounds are written at whole seconds: a bound held back within the cycle time's own
    // second reads the same windows as the cycle time.
    const bool releitura = fimGravado.TotalSeconds() < fim.TotalSeconds();
    if (!releitura || !linha.modificacao || *linha.modificacao < fimGravado) return;
    entregues_.Incluir(tabela, id, *linha.modificacao);
    entreguesAlteradas_ = true;
}

void TdmIntegracao::LerEntregues(LogSink& log) {
    avisouGravacaoEntregues_ = false;
    if (ArquivoLinhasEntregues.empty()) return;
    entreguesAlteradas_ = false;
    try {
        entregues_ = LerLinhasEntregues(ArquivoLinhasEntregues);
    } catch (const common::Exception& erro) {
        entregues_.Limpar();
        log.AddLine(LinhaLog("Registros j\xE1 enviados n\xE3o lidos (" + erro.Message() +
                             "): os da janela repetida ser\xE3o enviados de novo"));
    }
}

void TdmIntegracao::GuardarEntregues(const std::string& tabela, const common::DateTime& inicioProxima,
                                     LogSink& log) {
    if (entregues_.EsquecerAntes(tabela, inicioProxima)) entreguesAlteradas_ = true;
    if (!entreguesAlteradas_ || ArquivoLinhasEntregues.empty()) return;
    try {
        GravarLinhasEntregues(ArquivoLinhasEntregues, entregues_);
        entreguesAlteradas_ = false;
    } catch (const common::Exception& erro) {
        if (avisouGravacaoEntregues_) return;
        avisouGravacaoEntregues_ = true;
        log.AddLine(LinhaLog("Registros j\xE1 enviados n\xE3o gravados (" + erro.Message() +
                             "): o pr\xF3ximo programa a sincronizar os enviar\xE1 de novo"));
    }
}

std::optional<common::DateTime> TdmIntegracao::DataIntegracaoGravada(const std::string& tabela) {
    // The latest recorded time wins, should the table hold several rows.
    data::SqlQuery& q = dmAcesso_.sqlVariant;
    q.Close();
    q.SetCommandText("select max(DATA_INTEGRACAO) as DATA_INTEGRACAO from INTEGRACAO_TABELA where TABELA = " +
                     QuotarSql(tabela));
    q.Open();
    return DataLidaUmaVez(q);
}

common::DateTime TdmIntegracao::LerDataIntegracao(const std::string& tabela) {
    if (const std::optional<common::DateTime> gravada = DataIntegracaoGravada(tabela)) return *gravada;

    data::SqlQuery& q = dmAcesso_.sqlVariant;
    q.Close();
    q.SetCommandText("select min(QRV_MODIFICACAO) as DATA_INTEGRACAO from " + tabela);
    q.Open();
    return DataLidaUmaVez(q).value_or(common::DateTime::Zero());
}

void TdmIntegracao::GravarDataIntegracao(const std::string& tabela, const common::DateTime& valor) {
    data::SqlQuery& q = dmAcesso_.sqlVariant;
    q.Close();
    q.SetCommandText("select count(*) as QTDE from INTEGRACAO_TABELA where TABELA = " + QuotarSql(tabela));
    q.Open();
    const bool existe = q.FieldByName("QTDE").AsInteger() > 0;
    q.Close();
    if (existe) {
        dmAcesso_.ExecutarSQL(" UPDATE INTEGRACAO_TABELA  SET DATA_INTEGRACAO = " +
                              LiteralSqlDataHora(valor) + " WHERE TABELA = " + QuotarSql(tabela));
    } else {
        dmAcesso_.ExecutarSQL(
            "INSERT INTO INTEGRACAO_TABELA (    CODINTEGRACAOTABELA,    TABELA,    DATA_INTEGRACAO)  VALUES "
            "(    "
            "GEN_ID(GEN_INTEGRACAO_TABELA, 1),    " +
            QuotarSql(tabela) + ", " + "   " + LiteralSqlDataHora(valor) + " )");
    }
}

void TdmIntegracao::GravarIntegracao(const std::string& tabela, std::int32_t codigo, std::int32_t id) {
    dmAcesso_.ExecutarSQL("INSERT INTO INTEGRACAO (    TABELA,    CODIGO,    ID)  VALUES (    " +
                          QuotarSql(tabela) + ", " + "   " + std::to_string(codigo) + ", " + "   " +
                          std::to_string(id) + " )");
}

void TdmIntegracao::RegistrarInterrupcao(const CicloInterrompido& interrupcao, LogSink& log) {
    log.AddLine(LinhaLog("Integra\xE7\xE3o interrompida a pedido em " + interrupcao.onde +
                         "; as tabelas n\xE3o conclu\xED"
                         "das voltam no pr\xF3ximo ciclo"));
    log.Repaint();
}

std::string TdmIntegracao::PontoDaParada(const std::string& etapa, const char* acao,
                                         const std::string& tabela, int feitos,
                                         const std::string& quantidade) {
    return "etapa " + etapa + ", " + acao + " a tabela " + tabela + ", depois de " + std::to_string(feitos) +
           " de " + quantidade + " registro(s)";
}

void TdmIntegracao::RenovarToken() {
    std::string token;
    dmAcesso_.RequestSessionToken(Parametro(data::ParGeralUrl), Parametro(data::ParGeralLogin),
                                  Parametro(data::ParGeralSenha), token);
    dmAcesso_.TrocarToken(token);
}

}  // namespace quorvel::integration
