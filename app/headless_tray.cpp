#include "app/headless_tray.h"

#include <QTimer>

#include "app/cycle_timer.h"
#include "app/handler_guard.h"
#include "app/timer_restart.h"

namespace quorvel::app {

HeadlessTray::HeadlessTray(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                           ErrorDisplay& errorDisplay, CycleJournal& journal, std::ostream& logStream)
    : dmAcesso_(dmAcesso),
      dmIntegracao_(dmIntegracao),
      errorDisplay_(errorDisplay),
      journal_(journal),
      screen_(logStream),
      log_{&screen_, &journal_.LogFile()} {
    tmrImpressao = NewCycleTimer(this);
    connect(tmrImpressao, &QTimer::timeout, this, [this] { Dispatch([this] { tmrImpressaoTimer(); }); });
    Dispatch([this] {
        dmAcesso_.ReabrirParametroGeral();
        tmrImpressaoTimer();
    });
}

void HeadlessTray::Dispatch(const std::function<void()>& handler) {
    RunGuarded(errorDisplay_, handler);
}

void HeadlessTray::tmrImpressaoTimer() {
    tmrImpressao->stop();
    TimerRestart restart(*tmrImpressao);
    journal_.RunCycle(dmAcesso_, dmIntegracao_, panel_, log_);
}

}  // namespace quorvel::app
