#pragma once

#include <random>
#include <string>

namespace quorvel::soak {

// Runs quorvel-ciclo on a program folder as its timer would, one cycle at a time, and ends some
// of them early by SIGTERM or SIGKILL at seeded moments. Every cycle's output is appended to
// ciclos.txt in the folder.
class CycleRunner {
public:
    CycleRunner(std::string ciclo, std::string folder, unsigned seed);

    enum class Ending { Own, Sigterm, Sigkill };
    struct Outcome {
        Ending How = Ending::Own;
        // The exit status when the process exited, -1 when a signal ended it.
        int ExitStatus = -1;
    };

    // One cycle with RequisicoesSimultaneas requests in flight, maybe ended early.
    Outcome RunInterrupted(int requisicoesSimultaneas);
    // One cycle run to its end.
    Outcome RunToEnd(int requisicoesSimultaneas);

private:
    int Spawn(int requisicoesSimultaneas);
    Outcome Wait(int child, Ending how);

    std::string ciclo_;
    std::string folder_;
    std::mt19937 random_;
};

}  // namespace quorvel::soak
