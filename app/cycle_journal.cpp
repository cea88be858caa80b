#include "app/cycle_journal.h"

#include <chrono>
#include <exception>

#include "app/checked_cycle.h"
#include "app/display_text.h"
#include "common/exception.h"

namespace quorvel::app {

namespace {

// Passes every line on and keeps the message of the last record error ("... - Erro: <message>").
class ErrorLineWatch : public integration::LogSink {
public:
    explicit ErrorLineWatch(integration::LogSink& log) : log_(log) {}
    void AddLine(const std::string& line) override {
        static const std::string Marker = " - Erro: ";
        const auto found = line.find(Marker);
        if (found != std::string::npos) last_ = line.substr(found + Marker.size());
        log_.AddLine(line);
    }
    void Repaint() override { log_.Repaint(); }
    const std::string& Last() const { return last_; }

private:
    integration::LogSink& log_;
    std::string last_;
};

}  // namespace

CycleJournal::CycleJournal(const std::string& stateFolder, const common::Settings& settings,
                           LastBoxMemory& boxes, std::ostream& errors, Clock clock)
    : statusPath_(stateFolder + StatusFileName),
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
    ErrorLineWatch watch(log);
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
    record.LastError = DisplayText(ended);
    Record(std::move(record));
    if (failure) std::rethrow_exception(failure);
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

void CycleJournal::Record(CycleRecord record) {
    record.End = clock_();
    record.NextCycleDue = record.End + CyclePauseSeconds;
    try {
        auto unacknowledged = ReadStatusFile(statusPath_).PossibleDuplicates;
        record.PossibleDuplicates.insert(record.PossibleDuplicates.begin(), unacknowledged.begin(),
                                         unacknowledged.end());
    } catch (const common::Exception&) {
        // No status yet, or one that cannot be read: it held none that could be carried.
    }
    lastRecord_ = record;
    try {
        WriteStatusFile(statusPath_, record);
    } catch (const common::Exception& error) {
        if (statusFailureReported_) return;
        statusFailureReported_ = true;
        errors_ << "quorvel: " << error.Message() << "; the program goes on without it\n" << std::flush;
    }
}

}  // namespace quorvel::app
