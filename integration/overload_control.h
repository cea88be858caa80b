#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvel::integration {

// How a pass with several requests in flight meets a service that says it is overloaded (429 or
// 503). The first such answer of an episode halves the requests in flight (down to one) and
// holds every send for as long as the service asked; the answers to the requests that were
// already out by then belong to the same episode and change nothing more. A refused row is sent
// again, after that hold, a few times before it counts as failed. With one request in flight
// none of this applies: the refused row fails at once, as it always did.
class ControleSobrecarga {
public:
    using Relogio = std::chrono::steady_clock;

    // Resends of one row before its refusal counts as its failure.
    static constexpr int MaximoReenvios = 3;
    // The hold when the answer names none, and the longest whatever it names.
    static constexpr std::chrono::seconds EsperaPadrao{1};
    static constexpr std::chrono::seconds EsperaMaxima{60};

    explicit ControleSobrecarga(std::size_t simultaneas) : ativo_(simultaneas > 1), limite_(simultaneas) {}

    bool Ativo() const { return ativo_; }
    std::size_t Limite() const { return limite_; }
    // Stamped on a request as it goes out: the episode it may start.
    std::uint64_t Epoca() const { return epoca_; }
    // An overloaded answer to a request that went out at `epoca`, asking to wait `espera`.
    void Recusa(std::uint64_t epoca, std::chrono::seconds espera);
    // Waits until the hold ends; false, at once, when `parada` says the cycle must stop.
    bool AguardarRetomada(const std::function<bool()>& parada) const;

private:
    bool ativo_;
    std::size_t limite_;
    std::uint64_t epoca_ = 0;
    Relogio::time_point retomarEm_{};
};

}  // namespace quorvel::integration
