#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/dm_acesso.h"
#include "integration/cycle_stop.h"
#include "integration/dm_integracao.h"
#include "integration/entity_descriptor.h"
#include "integration/log_sink.h"
#include "tests/support/fresh_database.h"
#include "tests/support/recording_notices.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::test_support {

// The engine's log and progress line, kept for inspection.
class RecordingLog : public integration::LogSink, public integration::ProgressPanel {
public:
    void AddLine(const std::string& line) override { Lines.push_back(line); }
    void Repaint() override { ++Repaints; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& Caption() const override { return caption_; }

    // The messages of the lines, without their leading "<time> - ".
    std::vector<std::string> Messages() const;

    std::vector<std::string> Lines;
    int Repaints = 0;

private:
    std::string caption_;
};

// A fresh ERP database, a fresh stand-in service and the real engine between them:
// arrange rows, run a cycle, compare what the service holds with INTEGRACAO/INTEGRACAO_TABELA.
class SyncFixture {
public:
    static constexpr const char* Login = "caixa@restaurante.com.br";
    static constexpr const char* Senha = "s3nha";

    // The database gets a PAR_GERAL row pointing at the service (no token) and a PAR_VENDA row;
    // call Arrange-style statements on Db, then Start() to create the access and integration modules.
    explicit SyncFixture(std::vector<integration::EntityDescriptor> entidades);
    ~SyncFixture();

    // Creates dmAcesso and dmIntegracao (as the program does at start).
    void Start();
    // One cycle as the tray timer runs it: log in when no token is held, then the cycle.
    // The log of this cycle replaces the previous one; what ends the cycle escapes.
    // Window bounds are whole seconds, so a row changed in the cycle time's own second belongs
    // to the next window: the cycle starts in a second of its own, after every change arranged
    // before the call, as cycles ten minutes apart do. It waits for the next second only when
    // StampedThisSecond() says that something needs it.
    void RunCycle(const integration::CycleStop* parada = nullptr);
    // Returns at the start of the next second of the local clock.
    static void NextSecond();
    // Whether the database holds something of the current second that a cycle starting in it
    // would misplace: a committed row of the cycle's tables changed in it (by the test, or
    // re-marked by the last cycle), or a transaction of another attachment started in it.
    bool StampedThisSecond();
    // Writes a statement on the fixture's own connection, with the modification-time triggers
    // switched to keeping what the statement writes.
    void ExecuteKeepingTimes(const std::string& sql);

    // INTEGRACAO rows of a table: local key -> remote identifiers.
    std::map<int, std::vector<int>> Mapping(const std::string& tabela);
    // INTEGRACAO_TABELA.DATA_INTEGRACAO of a table as the database writes it (empty when no row or NULL).
    std::vector<std::string> IntegrationTimes(const std::string& tabela);
    // Requests that reached the service since the last ClearRequests, logins excluded.
    std::vector<standin::RecordedRequest> DataRequests() const;
    void ClearRequests() { service.ClearLog(); }

    FreshDatabase db;
    TempDir programFolder;
    RecordingNotices notices;
    standin::BalcoraStandin service;
    std::vector<integration::EntityDescriptor> entidades;
    std::unique_ptr<data::TdmAcesso> dmAcesso;
    std::unique_ptr<integration::TdmIntegracao> dmIntegracao;
    RecordingLog log;
};

// Asks the cycle to stop once the fixture's service has received `after` data requests.
struct StopAfterRequests : integration::CycleStop {
    StopAfterRequests(const SyncFixture& fixture, std::size_t after) : f(fixture), n(after) {}
    bool Requested() const override { return f.DataRequests().size() >= n; }
    const SyncFixture& f;
    std::size_t n;
};

}  // namespace quorvel::test_support
