#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/status_file.h"

namespace quorvel::app {

// What the tray icon shows at a glance.
enum class TrayState {
    Clean,         // idle; the last cycle ran without errors (or none has run yet)
    Running,       // a cycle runs
    RecordErrors,  // the last cycle ran and some records failed
    NotRun,        // the last cycle could not run
    Skipped,       // the last cycle gave way to another instance's, which synchronised meanwhile
};

// A desktop notification (UTF-8).
struct TrayNotification {
    bool Critical = false;  // the cycle could not run (otherwise: records failed)
    std::string Title;
    std::string Text;
};

// The tray's account of the cycles: its state, its tooltip and when to notify. A notification
// goes out once for a cycle that had errors or could not run, and only when that cycle's
// outcome differs from the previous cycle's: a shop whose service stays unreachable all night
// is told once, not every ten minutes. A cycle that gave way to another instance's is shown calmly,
// with its reason, and never notified. Times are seconds since the epoch, shown in local time.
class TrayStatus {
public:
    void CycleStarted(std::int64_t now);
    // The cycle recorded in `record` ended; `nextCycle` is when the next one is due (none when
    // no cycle is scheduled). Returns the notification to show, if any.
    std::optional<TrayNotification> CycleEnded(const CycleRecord& record,
                                               std::optional<std::int64_t> nextCycle);

    TrayState State() const { return running_ ? TrayState::Running : shown_; }
    // The title, then the last cycle's end and counters (or that none has run), the running
    // cycle's start, and the time of the next cycle.
    std::string ToolTip() const;

private:
    TrayState shown_ = TrayState::Clean;
    TrayState last_ = TrayState::Clean;  // of the last cycle that ran or could not: what notifies
    bool running_ = false;
    std::int64_t runningSince_ = 0;
    std::optional<CycleRecord> record_;
    std::optional<std::int64_t> nextCycle_;
};

}  // namespace quorvel::app
