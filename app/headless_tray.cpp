/*
 * Runs the tray's checks and cycles without any window: the constructor builds a CycleSchedule
 * whose body runs one journal cycle with the stream-plus-log-file fan-out, the caption panel and
 * the stop flag, forwards the schedule's two signals as its own, routes notices into the log and
 * starts the first cycle under the guard.
 */
#include "app/headless_tray.h"

#include "app/handler_guard.h"

namespace quorvel::app {

HeadlessTray::HeadlessTray(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                           BoxNotices& notices, CycleJournal& journal, StopFlag& stop,
                           std::ostream& logStream)
    : dmAcesso_(dmAcesso),
      dmIntegracao_(dmIntegracao),
      notices_(notices),
      journal_(journal),
      stop_(stop),
      screen_(logStream),
      log_{&screen_, &journal_.LogFile()} {
    // The lambda captures this and uses log_, panel_ and stop_, so the schedule must be gone
    // before those members are.
    schedule_ = std::make_unique<CycleSchedule>(notices_, stop_, journal_.PauseSeconds(), [this] {
        journal_.RunCycle(dmAcesso_, dmIntegracao_, panel_, log_, &stop_);
    });
    tmrImpressao = schedule_->Timer();
    connect(schedule_.get(), &CycleSchedule::CycleEnded, this, &HeadlessTray::CycleEnded);
    connect(schedule_.get(), &CycleSchedule::EndRequested, this, &HeadlessTray::EndRequested);
    notices_.SetLog(&log_);
    // If reloading the parameters throws, the guard turns it into a notice and the first cycle is
    // not started from here.
    Dispatch([this] {
        dmAcesso_.ReabrirParametroGeral();
        tmrImpressaoTimer();
    });
}

HeadlessTray::~HeadlessTray() {
    // Reset explicitly so the schedule goes while the notices can still write into log_.
    schedule_.reset();
    notices_.SetLog(nullptr);
}

void HeadlessTray::Dispatch(const std::function<void()>& handler) {
    RunGuarded(notices_, handler);
}

void HeadlessTray::tmrImpressaoTimer() {
    schedule_->Start();
}

void HeadlessTray::RequestEnd() {
    schedule_->RequestEnd();
}

}  // namespace quorvel::app
