#include "app/cycle_journal.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>
#include <vector>

#include "app/checked_cycle.h"
#include "app/display_text.h"
#include "app/log_line_kind.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

// Passes every line on and keeps what the record needs of them: the message of the last record
// error ("... - Erro: <message>"), where a requested stop ended the cycle, and the standing warnings.
class ErrorLineWatch : public integration::LogSink {
public:
    ErrorLineWatch(integration::LogSink& log, std::vector<std::string>& warnings)
        : log_(log), warnings_(warnings) {}
    void AddLine(const std::string& line) override {
        static const std::string Marker = " - Erro: ";
        static const std::string StopMarker = "Integra\xE7\xE3o interrompida a pedido em ";
        const auto found = line.find(Marker);
        if (found != std::string::npos) last_ = line.substr(found + Marker.size());
        const std::string_view message = LogMessage(line);
        if (message.starts_with(StopMarker)) {
            const std::string_view where = message.substr(StopMarker.size());
            stopped_ = "interrompido a pedido em " + std::string(where.substr(0, where.find(';')));
        }
        if (IsStandingWarning(line)) {
            const std::string warning = DisplayText(message);
            if (std::find(warnings_.begin(), warnings_.end(), warning) == warnings_.end())
                warnings_.push_back(warning);
        }
        log_.AddLine(line);
    }
    void Repaint() override { log_.Repaint(); }
    const std::string& Last() const { return last_; }
    const std::string& Stopped() const { return stopped_; }

private:
    integration::LogSink& log_;
    std::vector<std::string>& warnings_;
    std::string last_;
    std::string stopped_;
};

}  // namespace

CycleJournal::CycleJournal(const std::string& stateFolder, const common::Settings& settings,
                           LastBoxMemory& boxes, std::ostream& errors, Clock clock)
    : stateFolder_(stateFolder),
      statusPath_(stateFolder + StatusFileName),
      logFile_(LogFolder(stateFolder, settings), settings.DiasLogs, errors),
      boxes_(boxes),
      errors_(errors),
      clock_(std::move(clock)) {}

std::string CycleJournal::LogFolder(const std::string& stateFolder, const common::Settings& settings) {
    if (settings.PastaLogs.empty()) return stateFolder + "logs";
    if (settings.PastaLogs.front() == '/') return settings.PastaLogs;
    return stateFolder + settings.PastaLogs;
}

std::int64_t CycleJournal::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CicloStatus CycleJournal::RunCycle(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                                   integration::ProgressPanel& panel, integration::LogSink& log,
                                   const integration::CycleStop* stop) {
    CycleRecord record;
    record.Start = clock_();
    boxes_.Forget();
    // Cleared here: a cycle stopped before it starts counting would leave the last cycle's tallies.
    dmIntegracao.QtdePorTabela.clear();
    ErrorLineWatch watch(log, standingWarnings_);
    // On disk before the engine's journal forgets them: the cycle that names them may be killed too.
    dmIntegracao.AoNomearDuplicidades = [this](const std::vector<integration::CriacaoPendente>& criacoes) {
        RecordPossibleDuplicates(criacoes);
    };
    struct Release {
        integration::TdmIntegracao& dm;
        ~Release() { dm.AoNomearDuplicidades = nullptr; }
    } release{dmIntegracao};
    std::exception_ptr failure;
    std::string ended;
    try {
        RunCheckedCycle(dmAcesso, dmIntegracao, panel, watch, stop);
    } catch (const common::SilentAbort&) {
        failure = std::current_exception();  // its reason was shown in a box
    } catch (const common::Exception& error) {
        failure = std::current_exception();
        ended = error.Message();
    } catch (const std::exception& error) {
        failure = std::current_exception();
        ended = error.what();
    } catch (...) {
        failure = std::current_exception();
    }

    CicloStatus status = CicloNotRun;
    if (!failure && dmIntegracao.UltimoCicloCompleto())
        status = dmIntegracao.QtdeErros == 0 ? CicloClean : CicloRecordErrors;
    if (!failure && dmIntegracao.OutraInstanciaSincronizando()) status = CicloOtherInstance;
    record.ExitStatus = status;
    // The engine's counters belong to this cycle only once it has started counting.
    if (!dmIntegracao.QtdePorTabela.empty()) {
        record.Errors = dmIntegracao.QtdeErros;
        record.Updates = dmIntegracao.QtdeUpdates;
        record.Inserts = dmIntegracao.QtdeInserts;
        for (const auto& tabela : dmIntegracao.QtdePorTabela)
            record.Tables.push_back({tabela.Tabela, tabela.Enviados, tabela.Erros});
    }
    if (ended.empty()) ended = boxes_.Last();
    if (ended.empty()) ended = watch.Last();
    // A stop is no error: what it left undone comes back next cycle, and no cycle follows it.
    if (status == CicloNotRun && !watch.Stopped().empty()) {
        record.Stopped = DisplayText(watch.Stopped());
        ended.clear();
    }
    record.LastError = DisplayText(ended);
    const bool recorded = Record(std::move(record));
    if (failure) std::rethrow_exception(failure);
    const bool kept = recorded && logFile_.Failure().empty();
    if (!kept && status != CicloNotRun) return CicloStateNotWritten;
    return status;
}

void CycleJournal::RecordPossibleDuplicates(const std::vector<integration::CriacaoPendente>& criacoes) {
    CycleRecord record;
    try {
        record = ReadStatusFile(statusPath_);
    } catch (const common::Exception&) {
        // No record of the run the abrupt end cut short: it did not end as a cycle should.
        record.Start = record.End = clock_();
        record.ExitStatus = CicloNotRun;
        record.NextCycleDue = record.End + CyclePauseSeconds;
    }
    for (const integration::CriacaoPendente& criacao : criacoes)
        record.PossibleDuplicates.push_back({criacao.Tabela, criacao.Chave, criacao.EnviadaEm});
    WriteStatusFile(statusPath_, record);
}

void CycleJournal::RecordNotRun(std::int64_t start, const std::string& error) {
    CycleRecord record;
    record.Start = start;
    record.ExitStatus = CicloNotRun;
    record.LastError = DisplayText(error);
    Record(std::move(record));
}

bool CycleJournal::Record(CycleRecord record) {
    record.End = clock_();
    const bool skip = record.ExitStatus == CicloOtherInstance;
    if (record.Stopped.empty()) record.NextCycleDue = record.End + pauseSeconds_;
    record.Warnings = standingWarnings_;
    if (const std::string logFailure = logFile_.Failure(); !logFailure.empty()) {
        record.Warnings.push_back(logFailure);
        if (record.ExitStatus != CicloNotRun) record.ExitStatus = CicloStateNotWritten;
    }
    // A failure to write the last record is told by the next one that can be written.
    if (!statusFailure_.empty()) record.Warnings.push_back(statusFailure_);
    try {
        auto unacknowledged = ReadStatusFile(statusPath_).PossibleDuplicates;
        record.PossibleDuplicates.insert(record.PossibleDuplicates.begin(), unacknowledged.begin(),
                                         unacknowledged.end());
    } catch (const common::Exception&) {
        // No status yet, or one that cannot be read: it held none that could be carried.
    }
    lastRecord_ = record;
    try {
        if (skip)
            RecordSkipInStatusFile(statusPath_, record);
        else
            WriteStatusFile(statusPath_, record);
        statusFailure_.clear();
        return true;
    } catch (const common::Exception& error) {
        statusFailure_ = DisplayText(error.Message());
        if (statusFailureReported_) return false;
        statusFailureReported_ = true;
        errors_ << "quorvel: " << error.Message() << "; the program goes on without it\n" << std::flush;
        return false;
    }
}

}  // namespace quorvel::app
