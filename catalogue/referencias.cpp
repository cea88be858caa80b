/*
 * Defines the six restaurant and payment reference tables the catalogue composes into descriptors.
 * Each one gives its table, key column and key-in-body flag, no sales-document narrowing, and the
 * items selected after the key. ComporDescritor derives the rest: the key member and resource come
 * from these names, and both SQL texts list the items in the order given here. Reordering items
 * reorders both selects.
 */
#include "catalogue/entidades.h"

namespace quorvel::catalogue {

// The names give key member "codcontrole" and resource "rescontroles": underscores are dropped,
// the name is lowered and an s is appended.
EntityDefinition ResControle() {
    // The only entity whose key travels in the body as well.
    return {"RES_CONTROLE",
            "CODCONTROLE",
            true,
            VinculoPedido::Nenhum,
            {
                Coluna("status", "CON_STATUS"),
                Coluna("cobrarServico", "CON_COBRAR_SERVICO"),
            }};
}

EntityDefinition Moeda() {
    // CODBANCO is a plain Coluna, not Mapeado, so both texts read MOEDA.CODBANCO itself. The
    // descriptor gets no reference for it, and no bank mapping is looked up.
    return {"MOEDA",
            "CODMOEDA",
            false,
            VinculoPedido::Nenhum,
            {
                Coluna("descricao", "MOE_DESCRICAO"),
                Coluna("tipo", "MOE_TIPO"),
                Coluna("perDesc", "MOE_PER_DESC"),
                Coluna("diasComp", "MOE_DIAS_COMP"),
                Coluna("codecf", "MOE_CODECF"),
                Coluna("naoVisFech", "MOE_NAO_VIS_FECH"),
                Coluna("dadosPos", "MOE_DADOS_POS"),
                Coluna("baixarSempre", "MOE_BAIXAR_SEMPRE"),
                Coluna("numdias", "MOE_NUMDIAS"),
                Coluna("numdiasDemais", "MOE_NUMDIAS_DEMAIS"),
                Coluna("conChe", "MOE_CON_CHE"),
                Coluna("gp", "MOE_GP"),
                Coluna("descricaoEcf", "MOE_DESCRICAO_ECF"),
                Coluna("codbanco", "CODBANCO"),  // the local bank code
                Coluna("nfePag", "MOE_NFE_PAG"),
                Coluna("nfeBand", "MOE_NFE_BAND"),
                Coluna("nfeIntegrado", "MOE_NFE_INTEGRADO"),
            }};
}

EntityDefinition FormaPagamento() {
    // The item member "codmoeda" stays distinct from this table's key member "codformapagamento".
    // Like Moeda's bank code, it is read unmapped.
    return {"FORMAPAGAMENTO",
            "CODFORMAPAGAMENTO",
            false,
            VinculoPedido::Nenhum,
            {
                Coluna("descricao", "FPG_DESCRICAO"),
                Coluna("parcelas", "FPG_PARCELAS"),
                Coluna("numdias", "FPG_NUMDIAS"),
                Coluna("numdiasDemais", "FPG_NUMDIAS_DEMAIS"),
                Coluna("codmoeda", "CODMOEDA"),  // the local payment-means code
                Coluna("perAcres", "FPG_PER_ACRES"),
                Coluna("separar", "FPG_SEPARAR"),
                Coluna("vrp", "FPG_VRP"),
                Coluna("tipopreco", "FPG_TIPOPRECO"),
                Coluna("vlrMin", "FPG_VLR_MIN"),
                Coluna("perDesc", "FPG_PER_DESC"),
            }};
}

EntityDefinition ResGarcon() {
    // Each written-out member here equals what NomeMembro would yield; GAR_PERC, for example,
    // gives "perc". Changing one changes the alias in both selects.
    return {"RES_GARCON",
            "CODGARCON",
            false,
            VinculoPedido::Nenhum,
            {
                Coluna("nome", "GAR_NOME"), Coluna("senha", "GAR_SENHA"), Coluna("perc", "GAR_PERC"),
                Coluna("entregador", "GAN_ENTREGADOR"),  // the ERP spells this prefix GAN
            }};
}

EntityDefinition CentCusto() {
    // The level columns keep their digits in the member, so CEN_GRAU3 becomes "grau3".
    return {"CENTCUSTO",
            "CODCENTCUSTO",
            false,
            VinculoPedido::Nenhum,
            {
                Coluna("descricao", "CEN_DESCRICAO"),
                Coluna("grau1", "CEN_GRAU1"),
                Coluna("grau2", "CEN_GRAU2"),
                Coluna("grau3", "CEN_GRAU3"),
                Coluna("grau4", "CEN_GRAU4"),
                Coluna("grau5", "CEN_GRAU5"),
                Coluna("grau6", "CEN_GRAU6"),
                Coluna("ultimoNivel", "CEN_ULTIMO_NIVEL"),
                Coluna("numeracao", "CEN_NUMERACAO"),
            }};
}

EntityDefinition Banco() {
    // Its key member "codbanco" is the same name Moeda uses for its local bank code item.
    return {"BANCO",
            "CODBANCO",
            false,
            VinculoPedido::Nenhum,
            {
                Coluna("descricao", "BAN_DESCRICAO"),
                Coluna("saldoInicial", "BAN_SALDO_INICIAL"),
                Coluna("saldoAtual", "BAN_SALDO_ATUAL"),
                Coluna("contas", "BAN_CONTAS"),
                Coluna("revisao", "QRV_REVISAO"),
                Coluna("agencia", "BAN_AGENCIA"),
                Coluna("operacao", "BAN_OPERACAO"),
                Coluna("conta", "BAN_CONTA"),
                Coluna("dataInicial", "BAN_DATA_INICIAL"),
                Coluna("saldoConciliado", "BAN_SALDO_CONCILIADO"),
                Coluna("saldoExtrato", "BAN_SALDO_EXTRATO"),
                Coluna("dataExtrato", "BAN_DATA_EXTRATO"),
                Coluna("ativo", "BAN_ATIVO"),
            }};
}

}  // namespace quorvel::catalogue
