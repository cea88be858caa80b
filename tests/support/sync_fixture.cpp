#include "tests/support/sync_fixture.h"

#include <chrono>
#include <thread>

#include "common/date_time.h"
#include "integration/engine_text.h"

namespace quorvel::test_support {

namespace {

// The service gets the fixture's own login as an account, the same pair the constructor writes
// into PAR_GERAL.
standin::StandinOptions Servico() {
    standin::StandinOptions options;
    options.Accounts.push_back({SyncFixture::Login, SyncFixture::Senha});
    return options;
}

}  // namespace

std::vector<std::string> RecordingLog::Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Lines) {
        // A line without " - " is kept whole.
        const auto sep = line.find(" - ");
        messages.push_back(sep == std::string::npos ? line : line.substr(sep + 3));
    }
    return messages;
}

SyncFixture::SyncFixture(std::vector<integration::EntityDescriptor> entidadesDoCiclo)
    : service(Servico()), entidades(std::move(entidadesDoCiclo)) {
    service.Start();
    db.WriteDatabaseIni(programFolder.Folder());
    db.Execute(
        "INSERT INTO PAR_GERAL (CODPARGERAL, PARG_EMPRESA, PARG_BALCORA_URL, PARG_BALCORA_LOGIN, "
        "PARG_BALCORA_SENHA) VALUES (1, 'Restaurante Teste', " +
        integration::QuotarSql(service.BaseUrl()) + ", " + integration::QuotarSql(Login) + ", " +
        integration::QuotarSql(Senha) + ")");
    db.Execute("INSERT INTO PAR_VENDA (CODPARVENDA) VALUES (1)");
}

SyncFixture::~SyncFixture() {
    // The integration module holds a reference to dmAcesso, so it is released first.
    dmIntegracao.reset();
    dmAcesso.reset();
    service.Stop();
}

void SyncFixture::Start() {
    dmAcesso = std::make_unique<data::TdmAcesso>(programFolder.Folder(), notices);
    dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, entidades);
}

void SyncFixture::NextSecond() {
    const auto segundo = common::DateTime::LocalNow().TotalSeconds();
    while (common::DateTime::LocalNow().TotalSeconds() == segundo) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool SyncFixture::StampedThisSecond() {
    const std::string segundo = integration::LiteralSqlDataHora(common::DateTime::LocalNow());
    std::string sql =
        "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
        "T.MON$ATTACHMENT_ID WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0 AND "
        "T.MON$TIMESTAMP >= " +
        segundo;
    for (const integration::EntityDescriptor& entidade : entidades)
        sql += " UNION ALL SELECT COUNT(*) FROM " + entidade.Tabela + " WHERE QRV_MODIFICACAO >= " + segundo;
    // The query yields one count per UNION branch; any non-zero count means something is stamped
    // in the current second.
    for (const auto& row : db.Query(sql))
        if (row[0] != "0") return true;
    return false;
}

void SyncFixture::RunCycle(const integration::CycleStop* parada) {
    // The modules are created lazily, so a test may arrange rows without calling Start.
    if (!dmAcesso) Start();
    if (StampedThisSecond()) NextSecond();
    log = RecordingLog();
    // Logs in only while no token is stored; later cycles reuse the one saved through TrocarToken.
    if (dmAcesso->ParGeral("PARG_BALCORA_TOKEN").empty()) {
        std::string token;
        dmAcesso->RequestSessionToken(dmAcesso->ParGeral("PARG_BALCORA_URL"),
                                      dmAcesso->ParGeral("PARG_BALCORA_LOGIN"),
                                      dmAcesso->ParGeral("PARG_BALCORA_SENHA"), token);
        dmAcesso->TrocarToken(token);
    }
    dmIntegracao->ExecutarIntegracao(log, log, parada);
}

void SyncFixture::ExecuteKeepingTimes(const std::string& sql) {
    // The context variable belongs to this connection's session, so it affects only statements run
    // on this connection. It is cleared afterwards so that later writes get their times stamped
    // again.
    db.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1') FROM RDB$DATABASE");
    db.Execute(sql);
    db.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', NULL) FROM RDB$DATABASE");
}

std::map<int, std::vector<int>> SyncFixture::Mapping(const std::string& tabela) {
    std::map<int, std::vector<int>> mapa;
    for (const auto& row : db.Query("SELECT CODIGO, ID FROM INTEGRACAO WHERE TABELA = " +
                                    integration::QuotarSql(tabela) + " ORDER BY CODIGO, ID")) {
        if (row[0].empty()) continue;  // a row without a code maps no key
        mapa[std::stoi(row[0])].push_back(std::stoi(row[1]));
    }
    return mapa;
}

std::vector<std::string> SyncFixture::IntegrationTimes(const std::string& tabela) {
    std::vector<std::string> tempos;
    for (const auto& row : db.Query("SELECT DATA_INTEGRACAO FROM INTEGRACAO_TABELA WHERE TABELA = " +
                                    integration::QuotarSql(tabela))) {
        tempos.push_back(row[0]);
    }
    return tempos;
}

std::vector<standin::RecordedRequest> SyncFixture::DataRequests() const {
    std::vector<standin::RecordedRequest> dados;
    for (auto& r : service.Requests()) {
        // Logins go to "/sessions"; every other path counts as a data request.
        if (r.Path != "/sessions") dados.push_back(r);
    }
    return dados;
}

}  // namespace quorvel::test_support
