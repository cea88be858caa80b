#include "catalogue/member_name.h"

#include <gtest/gtest.h>

namespace quorvel::catalogue {
namespace {

TEST(NomeMembro, FollowsTheNamingRule) {
    const struct {
        const char* coluna;
        const char* membro;
    } cases[] = {
        {"MOE_PER_DESC", "perDesc"},                  // prefix dropped, later words capitalised
        {"CON_COBRAR_SERVICO", "cobrarServico"},      //
        {"MOE_DESCRICAO", "descricao"},               // one word after the prefix
        {"CODBANCO", "codbanco"},                     // no underscore: whole name
        {"CODPRODUTOUNIDADE_COMP", "comp"},           // a code column with a suffix keeps only the suffix
        {"CODFAIXAFATURAMENTO_SIMUL_AN", "simulAn"},  //
        {"CODPESSOA_DEFAULT", "default"},             //
        {"DATA_ATUALIZ", "atualiz"},                  //
        {"PES_CNH_DT_1CART", "cnhDt1cart"},           // a word that starts with a digit
        {"PRO_CODPESQ_1", "codpesq1"},                // a word that is only digits
        {"PRO_ST_MVA_12", "stMva12"},                 //
        {"PARV_ECF_VELOC_115200", "ecfVeloc115200"},  //
        {"PARV_ASSINATURA_2_PEDIDO", "assinatura2Pedido"},
        {"PRO_MARKP01", "markp01"},  // digits inside a word
        {"PRO_ANTERIOR_CALC_CUSTO_PRODUT", "anteriorCalcCustoProdut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coluna);
        EXPECT_EQ(NomeMembro(c.coluna), c.membro);
    }
}

}  // namespace
}  // namespace quorvel::catalogue
