/*
 * Drives the real tray window in tests by spinning the Qt event loop. ProcessEventsUntil polls a
 * condition. ShellPresenter can keep a recorded box open while events run, which mimics an
 * operator who is away. ShellWindow builds the journal, the two data modules and the form in the
 * program's order, and counts the form's end requests.
 */
#include "tests/app/shell_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "catalogue/catalogo.h"

namespace quorvel::app {

// Events are processed in slices of up to 10 ms, with done() checked again between slices. The
// last call reports the condition itself, not whether time ran out.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void ShellPresenter::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    RecordingPresenter::Show(icon, caption, text);
    if (!holdUntil) return;
    ++open;
    // The box is recorded first, then the caller is blocked in a nested event loop. The open
    // counter shows how many held boxes are currently nested.
    released = ProcessEventsUntil(holdUntil, 30000);
    --open;
}

ShellWindow::ShellWindow(const std::string& folder, bool startVisible, std::function<bool()> holdBoxesUntil) {
    presenter.holdUntil = std::move(holdBoxesUntil);
    journal = std::make_unique<CycleJournal>(folder, common::Settings{}, boxes, journalErrors);
    dmAcesso = std::make_unique<data::TdmAcesso>(folder, notices);
    dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, catalogue::Catalogo());
    frmIntegracao =
        std::make_unique<TfrmIntegracao>(*dmAcesso, *dmIntegracao, notices, *journal, stop, startVisible);
    QObject::connect(frmIntegracao.get(), &TfrmIntegracao::EndRequested, [this] { ++endRequests; });
}

ShellWindow::~ShellWindow() = default;

// After the cycle stops, one more pass of processEvents delivers the boxes and lines queued just
// before its end, and FlushLog then writes them into the memo.
void ShellWindow::WaitForCycle() {
    ProcessEventsUntil([this] { return !frmIntegracao->CycleRunning(); }, 60000);
    // Boxes and lines the cycle handed over just before it ended.
    QCoreApplication::processEvents();
    frmIntegracao->FlushLog();
}

std::string ShellWindow::Log() const {
    frmIntegracao->FlushLog();
    return frmIntegracao->memLog->toPlainText().toStdString();
}

}  // namespace quorvel::app
