#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel::integration {

// Runs a pass's exchanges, one at a time, on a thread of its own, so that the pass reads and
// prepares its next row while the current request is on the wire. Still one request in flight:
// the pass waits for each before it starts the next or touches the client otherwise.
class EnvioEmSegundoPlano {
public:
    EnvioEmSegundoPlano();
    // Waits for the exchange in flight, if any, and ends the thread.
    ~EnvioEmSegundoPlano();
    EnvioEmSegundoPlano(const EnvioEmSegundoPlano&) = delete;
    EnvioEmSegundoPlano& operator=(const EnvioEmSegundoPlano&) = delete;

    // Starts `troca`; nothing else may be in flight.
    void Iniciar(std::function<void()> troca);
    // Waits for the exchange started last and raises again what it raised.
    void Aguardar();

private:
    void Executar();

    std::mutex mutex_;
    std::condition_variable sinal_;
    std::function<void()> troca_;
    std::exception_ptr erro_;
    bool emCurso_ = false;
    bool fim_ = false;
    // What the two sides watch for before they sleep: an exchange to run, or its end. Written
    // with the state above, under the lock; read without it.
    std::atomic<bool> ocupado_{false};
    std::thread thread_;
};

}  // namespace quorvel::integration
