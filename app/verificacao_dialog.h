#pragma once

#include <QDialog>

#include "app/verificacao.h"

class QPlainTextEdit;

namespace quorvel::app {

// The readiness check in a window: the same lines as `quorvel-ciclo --verificar`. The check runs
// on a thread of its own (a login may wait for the network), the window says so meanwhile, and
// it may be closed at any time.
class VerificacaoDialog : public QDialog {
    Q_OBJECT

public:
    VerificacaoDialog(AmbienteVerificacao ambiente, QWidget* parent = nullptr);
    ~VerificacaoDialog() override;

    // Starts the check; the lines replace the waiting text when it ends.
    void Start();
    bool Finished() const { return finished_; }
    QString Text() const;

signals:
    void CheckEnded();

private:
    void Show(const std::vector<LinhaVerificacao>& linhas);

    AmbienteVerificacao ambiente_;
    QPlainTextEdit* lines_;
    bool finished_ = false;
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace quorvel::app
