#include "integration/overload_control.h"

#include <algorithm>
#include <thread>

namespace quorvel::integration {

void ControleSobrecarga::Recusa(std::uint64_t epoca, std::chrono::seconds espera) {
    if (!ativo_ || epoca != epoca_) return;
    limite_ = std::max<std::size_t>(1, limite_ / 2);
    ++epoca_;
    retomarEm_ = Relogio::now() + espera;
}

bool ControleSobrecarga::AguardarRetomada(const std::function<bool()>& parada) const {
    // A stop must not sit out a hold of up to a minute: it is looked at every few tens of ms.
    constexpr std::chrono::milliseconds Passo{50};
    for (;;) {
        if (parada()) return false;
        const Relogio::time_point agora = Relogio::now();
        if (agora >= retomarEm_) return true;
        std::this_thread::sleep_for(std::min<Relogio::duration>(Passo, retomarEm_ - agora));
    }
}

}  // namespace quorvel::integration
