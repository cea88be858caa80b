/*
 * Runs the installation check once on a worker thread and shows its lines in a read-only text
 * view. Start launches the thread, which checks the dialog's own copy of the environment. The
 * result is posted back to the dialog's thread, where Show replaces the waiting text, marks the
 * dialog finished and emits CheckEnded. Worker owns the thread.
 */
#include "app/verificacao_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <thread>

#include "app/display_text.h"

namespace quorvel::app {

struct VerificacaoDialog::Worker {
    std::thread thread;
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

VerificacaoDialog::VerificacaoDialog(AmbienteVerificacao ambiente, QWidget* parent)
    : QDialog(parent), ambiente_(std::move(ambiente)), worker_(std::make_unique<Worker>()) {
    setWindowTitle(QString::fromStdString(DisplayText("Verificar instala\xE7\xE3o")));
    auto* layout = new QVBoxLayout(this);
    lines_ = new QPlainTextEdit(this);
    lines_->setReadOnly(true);
    lines_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lines_->setPlainText(QString::fromStdString(DisplayText("Verificando a instala\xE7\xE3o...")));
    layout->addWidget(lines_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}

// The window waits for a check still running: its thread reads the window's settings.
VerificacaoDialog::~VerificacaoDialog() = default;

void VerificacaoDialog::Start() {
    // The thread stays joinable after it ends, so only the first call starts a check and later
    // calls do nothing.
    if (worker_->thread.joinable()) return;
    worker_->thread = std::thread([this] {
        const std::vector<LinhaVerificacao> linhas = VerificarInstalacao(ambiente_);
        // The lines are copied into the queued call so they outlive this thread. The queued
        // connection makes Show run on the dialog's thread, where the widgets may be touched.
        QMetaObject::invokeMethod(
            this, [this, linhas] { Show(linhas); }, Qt::QueuedConnection);
    });
}

void VerificacaoDialog::Show(const std::vector<LinhaVerificacao>& linhas) {
    lines_->setPlainText(QString::fromStdString(DisplayText(TextoVerificacao(linhas))));
    finished_ = true;
    emit CheckEnded();
}

// Before the check ends this returns the waiting text.
QString VerificacaoDialog::Text() const {
    return lines_->toPlainText();
}

}  // namespace quorvel::app
