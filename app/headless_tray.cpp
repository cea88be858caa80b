#include "app/headless_tray.h"

#include <QTimer>

#include "app/cycle_timer.h"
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
    tmrImpressao = NewCycleTimer(this);
    runner_ = std::make_unique<CycleRunner>(notices_, stop_);
    connect(runner_.get(), &CycleRunner::Finished, this, [this] {
        if (!ending_) tmrImpressao->start();
        emit CycleEnded();
        if (ending_) emit EndRequested();
    });
    connect(tmrImpressao, &QTimer::timeout, this, [this] { Dispatch([this] { tmrImpressaoTimer(); }); });
    notices_.SetLog(&log_);
    Dispatch([this] {
        dmAcesso_.ReabrirParametroGeral();
        tmrImpressaoTimer();
    });
}

HeadlessTray::~HeadlessTray() {
    runner_.reset();
    notices_.SetLog(nullptr);
}

void HeadlessTray::Dispatch(const std::function<void()>& handler) {
    RunGuarded(notices_, handler);
}

void HeadlessTray::tmrImpressaoTimer() {
    if (ending_ || runner_->Running()) return;
    tmrImpressao->stop();
    runner_->Start([this] { journal_.RunCycle(dmAcesso_, dmIntegracao_, panel_, log_, &stop_); });
}

void HeadlessTray::RequestEnd() {
    ending_ = true;
    tmrImpressao->stop();
    if (!runner_->Running()) {
        emit EndRequested();
        return;
    }
    stop_.Request();
}

}  // namespace quorvel::app
