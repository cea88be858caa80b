#include "integration/background_send.h"

#include <utility>

namespace quorvel::integration {

EnvioEmSegundoPlano::EnvioEmSegundoPlano() : thread_([this] { Executar(); }) {}

EnvioEmSegundoPlano::~EnvioEmSegundoPlano() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        sinal_.wait(lock, [this] { return !emCurso_; });
        fim_ = true;
    }
    sinal_.notify_all();
    thread_.join();
}

void EnvioEmSegundoPlano::Iniciar(std::function<void()> troca) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        troca_ = std::move(troca);
        erro_ = nullptr;
        emCurso_ = true;
    }
    sinal_.notify_all();
}

void EnvioEmSegundoPlano::Aguardar() {
    std::exception_ptr erro;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        sinal_.wait(lock, [this] { return !emCurso_; });
        erro = std::exchange(erro_, nullptr);
    }
    if (erro) std::rethrow_exception(erro);
}

void EnvioEmSegundoPlano::Executar() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        sinal_.wait(lock, [this] { return fim_ || (emCurso_ && troca_); });
        if (fim_) return;
        std::function<void()> troca = std::move(troca_);
        troca_ = nullptr;
        lock.unlock();
        std::exception_ptr erro;
        try {
            troca();
        } catch (...) {
            erro = std::current_exception();
        }
        lock.lock();
        erro_ = erro;
        emCurso_ = false;
        sinal_.notify_all();
    }
}

}  // namespace quorvel::integration
