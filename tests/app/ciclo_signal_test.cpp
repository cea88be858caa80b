// quorvel-ciclo stopped by a signal while the service holds an answer back: the row out finishes
// its exchange, the cycle ends between two rows, and the process says where and exits with 2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "app/ciclo_command.h"
#include "tests/app/ciclo_process.h"
#include "tests/support/sample_program_folder.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::app {
namespace {

// Whether `signal` waits to be delivered to the process: once it does not, its handler has run.
bool Pending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (signal - 1);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
            if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
        }
    }
    return false;
}

TEST(CicloSignals, SigintAndSigtermStopTheCycleBetweenTwoRowsWithStatusTwo) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        standin::StandinOptions options;
        options.Accounts.push_back({"caixa@loja.example", "segredo"});
        standin::BalcoraStandin service(options);
        service.Start();
        const test_support::SampleProgramFolder folder(ERP_SAMPLE_EXE, 1, service.BaseUrl(),
                                                       "caixa@loja.example", "segredo");
        service.HoldAnswers();
        CicloProcess ciclo(folder.Folder());
        const bool held = service.WaitForHeldAnswers(1, std::chrono::seconds(60));
        ciclo.Send(signal);
        // The answer goes out only once the program has taken the signal in.
        for (int i = 0; i < 1000 && Pending(ciclo.Pid(), signal); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        service.ReleaseAnswers();
        ASSERT_TRUE(held) << ciclo.Out() << ciclo.Err();

        EXPECT_EQ(ciclo.Wait(), CicloNotRun) << ciclo.Out() << ciclo.Err();
        EXPECT_THAT(ciclo.Out(),
                    ::testing::HasSubstr("Integra\xC3\xA7\xC3\xA3o interrompida a pedido em etapa 1/17, "
                                         "inserir a tabela RES_CONTROLE, depois de 1 de "));
        int dataRequests = 0;
        for (const auto& request : service.Requests()) dataRequests += request.Path != "/sessions";
        EXPECT_EQ(dataRequests, 1);
    }
}

}  // namespace
}  // namespace quorvel::app
