#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ciclo_command.h"
#include "app/daily_log_file.h"
#include "app/last_box_memory.h"
#include "app/status_file.h"
#include "common/settings.h"
#include "data/dm_acesso.h"
#include "integration/cycle_stop.h"
#include "integration/dm_integracao.h"
#include "integration/log_sink.h"

namespace quorvel::app {

// The engine's journal of creations in flight, in the state folder.
inline constexpr const char* CreationJournalFileName = "creations-in-flight.txt";

// What the programs keep of their cycles beyond the screen, in the state folder: the daily log
// files (LogFile, which the caller puts beside its screen log) and status.json, replaced after every
// cycle; the possible duplicates it holds are carried from record to record until acknowledged. Neither ever
// stops a cycle: a failure to write is reported once on errors.
class CycleJournal {
public:
    // Seconds since the epoch, for the records' times.
    using Clock = std::function<std::int64_t()>;
    // The pause between the end of a cycle and the next one, of the service's timer and, unless
    // integracao.ini sets another, of the tray's.
    static constexpr std::int64_t CyclePauseSeconds = 10 * 60;

    CycleJournal(const std::string& stateFolder, const common::Settings& settings, LastBoxMemory& boxes,
                 std::ostream& errors, Clock clock = &SystemSeconds);

    integration::LogSink& LogFile() { return logFile_; }
    // The folder of status.json, with its trailing '/'.
    const std::string& StateFolder() const { return stateFolder_; }

    // The pause after each cycle, from which the record's next cycle is computed: the tray
    // program sets its own timer's.
    void SetPauseSeconds(std::int64_t seconds) { pauseSeconds_ = seconds; }
    std::int64_t PauseSeconds() const { return pauseSeconds_; }

    // One checked cycle (RunCheckedCycle) with log, then its record. Returns the cycle's exit
    // status (CicloStateNotWritten for a cycle that ran but whose record or log lines could not be
    // written); what ended the cycle is rethrown after it is recorded. A stop requested through
    // `stop` ends the cycle between two rows (status CicloNotRun, recorded as a stop). A cycle
    // skipped for another instance's is recorded beside the last cycle that ran, never over it.
    CicloStatus RunCycle(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                         integration::ProgressPanel& panel, integration::LogSink& log,
                         const integration::CycleStop* stop = nullptr);

    // Records a run that could not reach its cycle (start-up failed), with the text of what
    // stopped it (Windows-1252).
    void RecordNotRun(std::int64_t start, const std::string& error);

    // "<PastaLogs>" resolved against the state folder ("logs" when empty).
    static std::string LogFolder(const std::string& stateFolder, const common::Settings& settings);
    static std::int64_t SystemSeconds();

    // The record of the last cycle or run recorded. A cycle on a worker thread: read it only once
    // the worker has ended.
    const CycleRecord& LastRecord() const { return lastRecord_; }

private:
    // False when status.json could not be written.
    bool Record(CycleRecord record);
    // Adds them to status.json at once. Raises common::Exception when it cannot be written.
    void RecordPossibleDuplicates(const std::vector<integration::CriacaoPendente>& criacoes);

    const std::string stateFolder_;
    const std::string statusPath_;
    std::int64_t pauseSeconds_ = CyclePauseSeconds;
    DailyLogFile logFile_;
    LastBoxMemory& boxes_;
    std::ostream& errors_;
    Clock clock_;
    bool statusFailureReported_ = false;
    std::string statusFailure_;  // why the last record could not be written (UTF-8); empty when it was
    std::vector<std::string> standingWarnings_;  // seen in this run's log (UTF-8)
    CycleRecord lastRecord_;
};

}  // namespace quorvel::app
