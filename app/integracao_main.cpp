#include <QApplication>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdint>
#include <iostream>
#include <memory>

#include "app/box_notices.h"
#include "app/command_line.h"
#include "app/cycle_journal.h"
#include "app/display_probe.h"
#include "app/engine_settings.h"
#include "app/frm_integracao.h"
#include "app/handler_guard.h"
#include "app/headless_tray.h"
#include "app/last_box_memory.h"
#include "app/program_folder.h"
#include "app/qt_presenter.h"
#include "app/run_as_root.h"
#include "app/stop_flag.h"
#include "app/stream_presenter.h"
#include "app/termination_notifier.h"
#include "app/ui_thread_presenter.h"
#include "app/windowed_application.h"
#include "catalogue/catalogo.h"
#include "common/settings.h"
#include "data/dm_acesso.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"

namespace {

using namespace quorvel;

// Status of a run ended by a termination requested during start-up (the database could not be
// reached): the process stops as soon as its event loop runs, and says so to whoever started it.
constexpr int StartUpFailed = 1;
constexpr int NoDisplayForWindow = 2;

// A termination requested while the objects were created takes effect once the loop runs.
int RunEventLoop(QCoreApplication& application, const app::BoxNotices& notices) {
    if (notices.TerminationRequested()) {
        QTimer::singleShot(0, &application, [] { QCoreApplication::exit(StartUpFailed); });
    }
    return application.exec();
}

// What both modes share: the settings, the database and the engine made in that order under the
// start-up guard, then the front `makeFront` returns (the window or the headless tray), wired to
// end on SIGTERM/SIGINT and on its own request, and the event loop.
template <typename MakeFront>
int RunProgram(QCoreApplication& application, app::MessageBoxPresenter& presenter, MakeFront makeFront) {
    app::StopFlag stop;
    app::UiThreadPresenter shown(presenter, stop);
    app::LastBoxMemory boxes(shown);
    app::BoxNotices notices(boxes);
    int status = StartUpFailed;
    const std::int64_t start = app::CycleJournal::SystemSeconds();
    app::RunGuarded(notices, [&] {
        const app::ProgramFolders folders = app::FindProgramFolders();
        // First: a settings file that cannot be used stops the start before anything is made. The
        // run is recorded all the same, with the default log settings.
        common::Settings settings;
        const bool configured =
            app::RunGuarded(notices, [&] { settings = common::ReadSettings(folders.Config); });
        app::CycleJournal journal(folders.State, settings, boxes, std::cerr);
        // A start that fails leaves its first notice, the cause, in the log file and status.json.
        if (!configured) journal.LogFile().AddLine(integration::LinhaLog(boxes.First()));
        journal.SetPauseSeconds(std::int64_t{settings.IntervaloMinutos} * 60);
        notices.SetLog(&journal.LogFile());
        std::unique_ptr<data::TdmAcesso> attached;
        const bool reached = app::RunGuarded(notices, [&] {
            attached = std::make_unique<data::TdmAcesso>(folders.Config, folders.State, notices);
        });
        notices.SetLog(nullptr);
        if (!configured || !reached || notices.TerminationRequested()) {
            journal.RecordNotRun(start, boxes.First());
            if (configured && reached) status = RunEventLoop(application, notices);
            return;
        }
        data::TdmAcesso& dmAcesso = *attached;
        // After the database client has put in its own signal handlers, before the first cycle.
        app::TerminationNotifier termination(stop);
        integration::TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
        dmIntegracao.RequisicoesSimultaneas = settings.RequisicoesSimultaneas;
        app::ApplyWindowSettings(dmIntegracao, settings, folders.State);
        dmIntegracao.DiarioCriacoes = folders.State + app::CreationJournalFileName;
        const auto front = makeFront(dmAcesso, dmIntegracao, notices, journal, stop);
        using Front = typename decltype(front)::element_type;
        QObject::connect(&termination, &app::TerminationNotifier::Signalled, front.get(),
                         [&] { front->RequestEnd(); });
        QObject::connect(front.get(), &Front::EndRequested, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        status = RunEventLoop(application, notices);
    });
    return status;
}

int RunWindowed(int argc, char** argv, bool startVisible) {
    QApplication application(argc, argv);
    app::SetUpWindowedApplication(application);
    app::QtPresenter presenter;
    return RunProgram(application, presenter,
                      [startVisible, &presenter](
                          data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                          app::BoxNotices& notices, app::CycleJournal& journal, app::StopFlag& stop) {
                          auto window = std::make_unique<app::TfrmIntegracao>(dmAcesso, dmIntegracao, notices,
                                                                              journal, stop, startVisible);
                          // Boxes stay in front of the log window, even of one shown after them. The window's
                          // handle is made now, hidden, so that a box opened before it is ever shown belongs
                          // to it.
                          window->winId();
                          presenter.SetOwner(window.get());
                          if (startVisible) {
                              window->show();
                          } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
                              std::cerr
                                  << "quorvel-integracao: no system tray on this display; the cycles run, "
                                     "but the log window can only be seen when started with -show\n";
                          }
                          return window;
                      });
}

int RunHeadless(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    app::StreamPresenter presenter(std::cerr);
    return RunProgram(application, presenter,
                      [](data::TdmAcesso& dmAcesso, integration::TdmIntegracao& dmIntegracao,
                         app::BoxNotices& notices, app::CycleJournal& journal, app::StopFlag& stop) {
                          return std::make_unique<app::HeadlessTray>(dmAcesso, dmIntegracao, notices, journal,
                                                                     stop, std::cout);
                      });
}

}  // namespace

int main(int argc, char** argv) {
    if (quorvel::app::IsVersionSwitch(argc, argv)) {
        std::cout << quorvel::app::VersionLine("quorvel-integracao") << '\n';
        return 0;
    }
    quorvel::app::MakeFilesGroupWritable();
    const bool startVisible = quorvel::app::IsShowSwitch(argc, argv);
    // Decided before any application object exists: a GUI one aborts the process without a display.
    if (quorvel::app::DisplayAvailable()) return RunWindowed(argc, argv, startVisible);
    if (startVisible) {
        std::cerr << "quorvel-integracao: -show needs a display, but none can be reached "
                     "(set DISPLAY or WAYLAND_DISPLAY, or start without -show to run in the background)\n";
        return NoDisplayForWindow;
    }
    return RunHeadless(argc, argv);
}
