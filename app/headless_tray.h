#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <ostream>

#include "app/box_notices.h"
#include "app/caption_panel.h"
#include "app/cycle_journal.h"
#include "app/cycle_schedule.h"
#include "app/log_fan_out.h"
#include "app/stop_flag.h"
#include "app/stream_log.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"

class QTimer;

namespace quorvel::app {

// The tray program's hidden start where no display can be reached: no window and no icon, the
// same timer, checks and cycles (on a worker thread, as the window runs them), the log on a
// stream, each notice also a line of it. Constructing it runs the creation steps (parameters
// reloaded, first cycle at once).
class HeadlessTray : public QObject {
    Q_OBJECT

public:
    HeadlessTray(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao, BoxNotices& notices,
                 CycleJournal& journal, StopFlag& stop, std::ostream& logStream);
    ~HeadlessTray() override;

    QTimer* tmrImpressao;

    void tmrImpressaoTimer();
    // As the window's: a running cycle stops after its current row, then EndRequested.
    void RequestEnd();
    bool CycleRunning() const { return schedule_->Running(); }

signals:
    void EndRequested();
    void CycleEnded();

private:
    void Dispatch(const std::function<void()>& handler);

    data::TdmAcesso& dmAcesso_;
    integration::TdmIntegracao& dmIntegracao_;
    BoxNotices& notices_;
    CycleJournal& journal_;
    StopFlag& stop_;
    StreamLog screen_;
    LogFanOut log_;
    CaptionPanel panel_;
    std::unique_ptr<CycleSchedule> schedule_;
};

}  // namespace quorvel::app
