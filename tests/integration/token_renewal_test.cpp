#include "integration/token_renewal.h"

#include <gtest/gtest.h>

namespace quorvel::integration {
namespace {

TEST(TokenRenewal, OncePerRowAndNotAfterTwoFutileRenewalsInARow) {
    RenovacaoToken r;
    EXPECT_FALSE(r.PodeRenovar(true));  // a row renews at most once
    EXPECT_TRUE(r.PodeRenovar(false));
    r.ResultadoDoReenvio(true);
    EXPECT_TRUE(r.PodeRenovar(false));  // one futile renewal is not enough to give up
    r.ResultadoDoReenvio(false);        // a resend that went through starts the count again
    r.ResultadoDoReenvio(true);
    EXPECT_TRUE(r.PodeRenovar(false));
    r.ResultadoDoReenvio(true);
    EXPECT_FALSE(r.PodeRenovar(false));  // two in a row: no more logins in this pass
}

}  // namespace
}  // namespace quorvel::integration
