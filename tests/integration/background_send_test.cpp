/*
 * Tests EnvioEmSegundoPlano. Iniciar runs a function on another thread, Aguardar waits for it and
 * rethrows its exception once, and destroying the object waits for a function still running.
 */
#include "integration/background_send.h"
#include "tests/support/expect_throw_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quorvel::integration {
namespace {

TEST(EnvioEmSegundoPlano, RunsEachExchangeOnItsThreadAndRaisesAFailureOnceWhereItIsAwaited) {
    EnvioEmSegundoPlano envio;
    std::thread::id onde;
    int vezes = 0;
    envio.Iniciar([&] {
        onde = std::this_thread::get_id();
        ++vezes;
    });
    // vezes and onde are written on the worker and read here only after Aguardar has returned.
    envio.Aguardar();
    EXPECT_EQ(vezes, 1);
    EXPECT_NE(onde, std::this_thread::get_id());

    envio.Iniciar([] { throw std::runtime_error("recusado"); });
    // The worker's exception leaves Aguardar with its message intact.
    EXPECT_THROW_MESSAGE(envio.Aguardar(), std::runtime_error, "recusado");

    // The failure belongs to that exchange only: the next one runs and ends cleanly.
    envio.Iniciar([&] { ++vezes; });
    EXPECT_NO_THROW(envio.Aguardar());
    EXPECT_EQ(vezes, 2);
}

TEST(EnvioEmSegundoPlano, EndingItWaitsForTheExchangeInFlight) {
    std::atomic<bool> terminou{false};
    {
        EnvioEmSegundoPlano envio;
        envio.Iniciar([&] {
            // The sleep keeps the function running when the object leaves scope without Aguardar
            // having been called.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            terminou = true;
        });
    }
    // terminou is atomic because the worker sets it and this thread reads it.
    EXPECT_TRUE(terminou);
}

}  // namespace
}  // namespace quorvel::integration
