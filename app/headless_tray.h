#pragma once

#include <QObject>

#include <functional>
#include <ostream>

#include "app/caption_panel.h"
#include "app/cycle_journal.h"
#include "app/error_display.h"
#include "app/log_fan_out.h"
#include "app/stream_log.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"

class QTimer;

namespace quorvel::app {

// The tray program's hidden start where no display can be reached: no window and no icon, the
// same timer, checks and cycles on the event loop, the log on a stream. Constructing it runs
// the creation steps (parameters reloaded, first cycle at once).
class HeadlessTray : public QObject {
    Q_OBJECT

public:
    HeadlessTray(data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                 ErrorDisplay& errorDisplay, CycleJournal& journal, std::ostream& logStream);

    QTimer* tmrImpressao;

    void tmrImpressaoTimer();

private:
    void Dispatch(const std::function<void()>& handler);

    data::TdmAcesso& dmAcesso_;
    integration::TdmIntegracao& dmIntegracao_;
    ErrorDisplay& errorDisplay_;
    CycleJournal& journal_;
    StreamLog screen_;
    LogFanOut log_;
    CaptionPanel panel_;
};

}  // namespace quorvel::app
