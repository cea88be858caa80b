#include "tests/app/shell_window.h"

#include <QPlainTextEdit>

#include "catalogue/catalogo.h"

namespace quorvel::app {

ShellWindow::ShellWindow(const std::string& folder, bool startVisible) {
    journal = std::make_unique<CycleJournal>(folder, common::Settings{}, boxes, journalErrors);
    dmAcesso = std::make_unique<data::TdmAcesso>(folder, notices);
    dmIntegracao = std::make_unique<integration::TdmIntegracao>(*dmAcesso, catalogue::Catalogo());
    frmIntegracao =
        std::make_unique<TfrmIntegracao>(*dmAcesso, *dmIntegracao, notices, *journal, startVisible);
    QObject::connect(frmIntegracao.get(), &TfrmIntegracao::EndRequested, [this] { ++endRequests; });
}

ShellWindow::~ShellWindow() = default;

std::string ShellWindow::Log() const {
    return frmIntegracao->memLog->toPlainText().toStdString();
}

}  // namespace quorvel::app
