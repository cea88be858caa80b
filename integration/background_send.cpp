#include "integration/background_send.h"

#include <chrono>
#include <utility>

namespace quorvel::integration {

namespace {

// A hand-off between the pass and its sending thread costs little while the other side is still
// running, and much more once it sleeps: waking it takes a system call, a switch and, on a virtual
// machine, often the waking of an idle processor as well. A request to a near service, and the
// pass's work between two requests, take about this long; so each side watches for the other
// that long before it sleeps. On a slow link the watch is a small part of the wait.
constexpr auto Vigilia = std::chrono::microseconds(100);

// Whether `pronto` came true within the watch; the thread gives way to others meanwhile.
template <typename Condicao>
bool Vigiar(Condicao pronto) {
    const auto ate = std::chrono::steady_clock::now() + Vigilia;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() >= ate) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

EnvioEmSegundoPlano::EnvioEmSegundoPlano() : thread_([this] { Executar(); }) {}

EnvioEmSegundoPlano::~EnvioEmSegundoPlano() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        sinal_.wait(lock, [this] { return !emCurso_; });
        fim_ = true;
        ocupado_ = true;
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
        ocupado_ = true;
    }
    // Wakes the thread only if it stopped watching and sleeps.
    sinal_.notify_all();
}

void EnvioEmSegundoPlano::Aguardar() {
    Vigiar([this] { return !ocupado_.load(); });
    std::exception_ptr erro;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        sinal_.wait(lock, [this] { return !emCurso_; });
        erro = std::exchange(erro_, nullptr);
    }
    if (erro) std::rethrow_exception(erro);
}

void EnvioEmSegundoPlano::Executar() {
    for (;;) {
        Vigiar([this] { return ocupado_.load(); });
        std::unique_lock<std::mutex> lock(mutex_);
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
        ocupado_ = false;
        lock.unlock();
        sinal_.notify_all();
    }
}

}  // namespace quorvel::integration
