/*
 * Generates the SQL that fills a sample ERP database with synthetic restaurant data: every column
 * of row N is derived by arithmetic on N, so the same sizes always give the same rows.
 * BulkStatements returns the texts labelled by what they fill, in the order they must run, since
 * later ones read rows earlier ones wrote: items read product prices, the totals pass reads items,
 * and closings read order totals and status. Orders and items share the date and time expressions,
 * so an item's times follow its order's.
 */
#include "tools/erp-sample/bulk_data.h"

#include "tools/erp-sample/sql_text.h"

namespace quorvel::erp_sample {

namespace {

std::string Str(int value) {
    return std::to_string(value);
}

// A block that runs `body` for N = 1 .. count, with `declarations` available to it.
std::string ForEachRow(int count, const std::string& declarations, const std::string& body) {
    // The body is pasted right before the counter step, so it must end with its own semicolon;
    // declarations follow the one for N. A count of 0 gives a loop that never runs. Example:
    // ForEachRow(2, "", "X;") runs X for N = 1 and N = 2.
    return "EXECUTE BLOCK AS DECLARE N INTEGER = 1; " + declarations + " BEGIN WHILE (N <= " + Str(count) +
           ") DO BEGIN " + body + " N = N + 1; END END";
}

// Hand-aligned tables and SQL texts: kept as written.
// clang-format off
struct Prato {
    const char* descricao;
    // Goes into CODPRODUTOGRUPO and, through G in Products, picks the printer columns: 1 and 3
    // kitchen, 2 and 6 bar, 4 pizza, 5 grill.
    int grupo;
    // Goes into CODPRODUTOUNIDADE.
    int unidade;
    // Base price of a dish's first variant; later variants add 1.5 per step, as Products computes.
    int preco;  // in reais
};

// Group printers: kitchen, bar, pizza oven and grill, as the restaurant parameters name them.
const Prato Cardapio[] = {
    {"Feijoada completa", 1, 3, 62},      {"Fil\xE9 \xE0 parmegiana", 1, 3, 58},
    {"Moqueca de peixe", 1, 3, 89},       {"Fraldinha acebolada", 1, 3, 64},
    {"Fil\xE9 de frango grelhado", 1, 3, 39}, {"Bai\xE3o de dois", 1, 3, 45},
    {"Guaran\xE1 lata", 2, 1, 7},          {"Suco de maracuj\xE1", 2, 1, 11},
    {"\xC1gua mineral sem g\xE1s", 2, 1, 5}, {"Cerveja long neck", 2, 5, 13},
    {"Caipirinha de lim\xE3o", 2, 1, 22},   {"Chope 300 ml", 2, 1, 14},
    {"Pudim de leite", 3, 1, 16},          {"Mousse de maracuj\xE1", 3, 1, 15},
    {"Romeu e Julieta", 3, 1, 14},         {"Pizza calabresa", 4, 1, 69},
    {"Pizza quatro queijos", 4, 1, 74},    {"Pizza portuguesa", 4, 1, 72},
    {"Picanha na brasa (kg)", 5, 2, 139},  {"Lingui\xE7" "a toscana", 5, 2, 49},
    {"Cora\xE7\xE3o de frango", 5, 2, 55}, {"Caf\xE9 expresso", 6, 1, 6},
    {"Cappuccino", 6, 1, 10},              {"Ch\xE1 de camomila", 6, 1, 7},
};
// The 24 dishes; products cycle through them in table order, so adding or reordering a dish
// changes which dish every later product number gets.
constexpr int PratosNoCardapio = static_cast<int>(std::size(Cardapio));

// Every third table is occupied and every tenth does not charge service; modification times step
// one minute per row from a fixed timestamp.
std::string RestaurantControls(int count) {
    return ForEachRow(count, "",
                      "INSERT INTO RES_CONTROLE (CODCONTROLE, CON_STATUS, CON_COBRAR_SERVICO, QRV_MODIFICACAO) "
                      "VALUES (:N, CASE WHEN MOD(:N, 3) = 0 THEN 'Ocupado' ELSE 'Livre' END, "
                      "CASE WHEN MOD(:N, 10) = 0 THEN 'N' ELSE 'S' END, "
                      "DATEADD(:N MINUTE TO TIMESTAMP '2023-09-15 11:00:00'));");
}

// First names follow MOD(N, 12) and surnames step every twelve rows through ten, so rows 1 to 120
// get distinct full names and row 121 repeats row 1; city and state share MOD(N, 6), keeping each
// city with its state.
std::string Persons(int count) {
    const std::string nome = CaseOfTexts("MOD(:N, 12)", {"Jo\xE3o", "Maria", "Jos\xE9", "Ana", "Lu\xEDs",
                                                          "Concei\xE7\xE3o", "Ant\xF4nio", "Fab\xEDola",
                                                          "Sebasti\xE3o", "In\xEAs", "Cau\xE3", "L\xFA" "cia"});
    const std::string sobrenome =
        CaseOfTexts("MOD(:N / 12, 10)", {"da Silva", "Gon\xE7" "alves", "Ara\xFAjo", "Magalh\xE3" "es",
                                         "Brand\xE3o", "Ferreira", "D'\xC1vila", "Concei\xE7\xE3o", "Ribeiro",
                                         "Sim\xF5" "es"});
    const std::string cidade = CaseOfTexts("MOD(:N, 6)", {"S\xE3o Paulo", "Belo Horizonte", "Florian\xF3polis",
                                                          "Goi\xE2nia", "Bras\xEDlia", "Jo\xE3o Pessoa"});
    const std::string uf = CaseOfTexts("MOD(:N, 6)", {"SP", "MG", "SC", "GO", "DF", "PB"});
    const std::string bairro = CaseOfTexts("MOD(:N, 5)", {"Centro", "Jardim Am\xE9rica", "Vila Concei\xE7\xE3o",
                                                          "Sa\xFA" "de", "Santa Efig\xEAnia"});
    const std::string rua = CaseOfTexts("MOD(:N, 4)", {"Rua das Ac\xE1" "cias", "Avenida Get\xFAlio Vargas",
                                                       "Rua S\xE3o Jo\xE3o", "Travessa Tiradentes"});
    // Every tenth person is a company (type J, with a trade name built from NOME and the supplier
    // flag set); every fourth has no mobile number, every third no credit limit and every
    // seventeenth is inactive. The 11-digit document comes from N * 7919 modulo 10^8 padded with
    // zeros: N = 1 gives 00000007919.
    return ForEachRow(
        count, "DECLARE NOME VARCHAR(100);",
        "NOME = " + nome + " || ' ' || " + sobrenome + "; "
        "INSERT INTO PESSOA (CODPESSOA, PES_TIPO_PESSOA, PES_NOME, PES_RAZAO_SOCIAL, PES_CPFCNPJ, PES_ENDERECO, "
        "PES_ENDERECO_NUMERO, PES_BAIRRO, PES_CIDADE, PES_UF, PES_CEP, PES_TELEFONE_DDD, PES_TELEFONE, "
        "PES_CELULAR, PES_CONTATOS, PES_EMAIL, PES_PONTO_REFERENCIA, PES_CLASS_CLI, PES_CLASS_FOR, PES_ATIVO, "
        "PES_LIMITE_CREDITO, PES_CONSUMIDOR_FINAL, PES_OBS, PES_DATA, PES_SEXO, PES_FILHOS, PES_DT_NASC, "
        "CODPESSOAGRUPO, CODFORMAPAGAMENTO, CODCENTCUSTO, PES_PONTOS, PES_NIVEL, QRV_MODIFICACAO) VALUES ("
        ":N, CASE WHEN MOD(:N, 10) = 0 THEN 'J' ELSE 'F' END, :NOME, "
        "CASE WHEN MOD(:N, 10) = 0 THEN 'Restaurante ' || :NOME || ' Ltda.' END, "
        "LPAD(CAST(MOD(:N * 7919, 100000000) AS VARCHAR(11)), 11, '0'), " + rua + ", "
        "CAST(MOD(:N * 37, 2000) + 1 AS VARCHAR(10)), " + bairro + ", " + cidade + ", " + uf + ", "
        "LPAD(CAST(MOD(:N * 131, 99999) AS VARCHAR(5)), 5, '0') || '-000', '0' || CAST(11 + MOD(:N, 80) AS VARCHAR(3)), "
        "'3' || LPAD(CAST(MOD(:N * 17, 10000000) AS VARCHAR(7)), 7, '0'), "
        "CASE WHEN MOD(:N, 4) = 0 THEN NULL ELSE '9' || LPAD(CAST(MOD(:N * 23, 100000000) AS VARCHAR(8)), 8, '0') END, "
        "CASE WHEN MOD(:N, 10) = 0 THEN 'Compras: Sr. Ant\xF4nio' || " + NovaLinha + " || 'Financeiro: Dona L\xFA" "cia' END, "
        "'cliente' || :N || '@exemplo.com.br', "
        "CASE MOD(:N, 5) WHEN 0 THEN 'Pr\xF3ximo \xE0 padaria' || " + NovaLinha + " || 'port\xE3o azul' "
        "WHEN 1 THEN NULL ELSE 'Em frente \xE0 pra\xE7" "a' END, "
        "'S', CASE WHEN MOD(:N, 10) = 0 THEN 'S' ELSE 'N' END, CASE WHEN MOD(:N, 17) = 0 THEN 'N' ELSE 'S' END, "
        "CASE WHEN MOD(:N, 3) = 0 THEN NULL ELSE 250.0 * MOD(:N, 9) END, 'S', "
        "CASE WHEN MOD(:N, 7) = 0 THEN 'Cliente antigo, prefere mesa \xE0 janela.' || " + NovaLinha +
        " || 'Al\xE9rgico a camar\xE3o.' END, "
        "DATEADD(MOD(:N, 700) DAY TO DATE '2022-01-10'), CASE WHEN MOD(:N, 2) = 0 THEN 'F' ELSE 'M' END, "
        "MOD(:N, 4), CASE WHEN MOD(:N, 5) = 0 THEN NULL ELSE DATEADD(-(7000 + MOD(:N * 97, 18000)) DAY TO DATE '2024-01-01') END, "
        "MOD(:N, 3) + 1, MOD(:N, 5) + 1, 2, MOD(:N * 3, 500), MOD(:N, 4), "
        "DATEADD(:N MINUTE TO TIMESTAMP '2023-09-20 08:00:00'));");
}

// Turns the dish table into four lists of SQL literals in table order, so one index picks the same
// dish's description, group, unit and price.
std::string Products(int count) {
    std::vector<std::string> descricao, grupo, unidade, preco;
    for (const auto& p : Cardapio) {
        descricao.push_back(Quoted(p.descricao));
        grupo.push_back(Str(p.grupo));
        unidade.push_back(Str(p.unidade));
        preco.push_back(Str(p.preco));
    }
    // Product N takes dish MOD(N - 1, 24) and variant (N - 1) / 24: N = 26 gives the second dish,
    // variant 1, its description suffixed with " 2" and price 58 + 1.5 = 59.5; variants 5 and 10
    // add nothing again.
    const std::string prato = "MOD(:N - 1, " + Str(PratosNoCardapio) + ")";
    // Kitchen dishes print in the kitchen, drinks at the bar, pizzas and grill at their own printers.
    const std::string impressora =
        CaseOf(":G - 1", {Quoted("\\\\SERVIDOR\\COZINHA"), "NULL", Quoted("\\\\SERVIDOR\\COZINHA"), "NULL", "NULL",
                         "NULL"});
    // Purchase price and cost are 35% and 40% of PRECO and the second price is 110% of it; every
    // 29th product is inactive and every eleventh has stock of -2.5. The EAN is 789 followed by N
    // padded to ten digits.
    return ForEachRow(
        count, "DECLARE G INTEGER; DECLARE PRECO DOUBLE PRECISION; DECLARE VARIANTE INTEGER;",
        "G = " + CaseOf(prato, grupo) + "; VARIANTE = (:N - 1) / " + Str(PratosNoCardapio) + "; "
        "PRECO = " + CaseOf(prato, preco) + " + MOD(:VARIANTE, 5) * 1.5; "
        "INSERT INTO PRODUTO (CODPRODUTO, PRO_CODPESQ_1, PRO_DESCRICAO, PRO_ATIVO, PRO_TIPO_PRODUTO, "
        "CODPRODUTOGRUPO, CODPRODUTOUNIDADE, PRO_ESTQ_ATUAL, PRO_ESTQ_MIN, PRO_CALC_PRECO_COMPRA, "
        "PRO_CALC_CUSTO_PRODUTO, PRO_MARKP01, PRO_PRECO01, PRO_PRECO02, PRO_DATA_ULT_COMPRA, PRO_IMP_COZINHA, "
        "PRO_IMP_BAR, PRO_IMP_PIZZA, PRO_IMP_CHURRASQUEIRA, PRO_NCM, PRO_ORIGEM, PRO_DT_CADASTRO, DATA_ATUALIZ, "
        "QRV_REVISAO, PRO_DESCRICAO_TEMP, PRO_DESC_TECNICA, PRO_ORDEM, PRO_CSOSN, PRO_EAN13, QRV_MODIFICACAO) "
        "VALUES (:N, CAST(1000 + :N AS VARCHAR(20)), " + CaseOf(prato, descricao) +
        " || CASE WHEN :VARIANTE > 0 THEN ' ' || (:VARIANTE + 1) ELSE '' END, "
        "CASE WHEN MOD(:N, 29) = 0 THEN 'N' ELSE 'S' END, '00', :G, " + CaseOf(prato, unidade) + ", "
        // Some stock runs negative when sales are entered before the purchase.
        "CASE WHEN MOD(:N, 11) = 0 THEN -2.5 ELSE MOD(:N * 7, 120) END, 5, :PRECO * 0.35, :PRECO * 0.4, 150.0, "
        ":PRECO, :PRECO * 1.1, CASE WHEN MOD(:N, 6) = 0 THEN NULL ELSE DATEADD(MOD(:N, 300) DAY TO DATE '2023-03-01') END, " +
        impressora + ", CASE WHEN :G IN (2, 6) THEN '\\\\SERVIDOR\\BAR' END, "
        "CASE WHEN :G = 4 THEN '\\\\SERVIDOR\\PIZZARIA' END, CASE WHEN :G = 5 THEN '\\\\SERVIDOR\\CHURRASQUEIRA' END, "
        "'2106.90.90', '0', DATE '2023-02-01', DATEADD(:N MINUTE TO TIMESTAMP '2023-09-21 08:00:00'), MOD(:N, 7), "
        "CASE WHEN MOD(:N, 13) = 0 THEN 'Promo\xE7\xE3o \\ combo do dia' END, "
        "CASE WHEN MOD(:N, 8) = 0 THEN 'Serve duas pessoas.' || " + std::string(NovaLinha) +
        " || 'Acompanha arroz e farofa.' END, MOD(:N, 100), '102', '789' || LPAD(CAST(:N AS VARCHAR(10)), 10, '0'), "
        "DATEADD(:N MINUTE TO TIMESTAMP '2023-09-21 09:00:00'));");
}

// Orders are spread over 274 days from 1 October 2023 to 30 June 2024, so they fall before
// and after 1 January 2024 and 19 February 2024; every seventh is still open.
const char* const EntradaDoPedido = "DATEADD(MOD(:J * 37, 274) DAY TO DATE '2023-10-01')";
// Both expressions read J, and the time also ENTRADA, so any block using them must declare and set
// those first. Since 37 and 274 share no factor, orders 1 to 274 land on 274 different days; the
// time falls 660 to 1259 minutes after midnight, 11:00 to 20:59.
const char* const HoraDoPedido = "DATEADD(660 + MOD(:J * 11, 600) MINUTE TO CAST(:ENTRADA AS TIMESTAMP))";

// Order N gets J = N. Every fourth order has no customer while the rest cycle through the persons;
// every seventh is open and so has no invoicing date; every ninth carries a 5.00 discount; every
// sixth is a delivery with delivery person 3. Totals start at 0 and are filled in by OrderTotals.
std::string Orders(const SampleSize& size) {
    return ForEachRow(
        size.Pedidos, "DECLARE J INTEGER; DECLARE ENTRADA DATE; DECLARE HORA TIMESTAMP; DECLARE ABERTO SMALLINT;",
        std::string("J = :N; ENTRADA = ") + EntradaDoPedido + "; HORA = " + HoraDoPedido + "; "
        "ABERTO = CASE WHEN MOD(:J, 7) = 0 THEN 1 ELSE 0 END; "
        "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_TIPOPRECO, PEDV_DATA_ENTRADA, PEDV_STATUS, "
        "PEDV_DESC_VLR, PEDV_TOTAL_PRODUTOS, CODFORMAPAGAMENTO, CODVENDEDOR, PEDV_TOTAL_PEDIDO, PEDV_ENTREGA, "
        "PEDV_TIPO, PEDV_OBS, PEDV_USUARIO, PEDV_VLRSERVICO, PEDV_NR_PEDIDO, PEDV_DATA_FATURAMENTO, "
        "PEDV_HORA_PEDIDO, PEDV_VLR2, CODEMPRESA, DATA_ATUALIZ, QRV_REVISAO, CODPARGERAL, "
        "CODGARCONENTREGADOR, CODCENTCUSTO, CODMOEDA, QRV_MODIFICACAO) VALUES ("
        ":J, CASE WHEN MOD(:J, 4) = 0 THEN NULL ELSE MOD(:J - 1, " + Str(size.Pessoas) + ") + 1 END, 1, "
        ":ENTRADA, CASE WHEN :ABERTO = 1 THEN 'Aberto' ELSE 'Faturado' END, "
        "CASE WHEN MOD(:J, 9) = 0 THEN 5.0 ELSE 0 END, 0, MOD(:J, 5) + 1, MOD(:J, 4) + 1, 0, "
        "CASE WHEN MOD(:J, 6) = 0 THEN 'S' ELSE 'N' END, CASE WHEN MOD(:J, 6) = 0 THEN 'Delivery' ELSE 'Mesa' END, "
        "CASE WHEN MOD(:J, 6) = 0 THEN 'Entregar no port\xE3o dos fundos.' || " + NovaLinha +
        " || 'Troco para R$ 100,00' WHEN MOD(:J, 10) = 1 THEN 'Anivers\xE1rio \\ mesa decorada' END, "
        "CASE MOD(:J, 3) WHEN 0 THEN 'CAIXA1' WHEN 1 THEN 'CAIXA2' ELSE 'GER\xCANCIA' END, 0, :J, "
        "CASE WHEN :ABERTO = 1 THEN NULL ELSE :ENTRADA END, CAST(:HORA AS TIME), NULL, 1, :HORA, 1, 1, "
        "CASE WHEN MOD(:J, 6) = 0 THEN 3 END, 2, MOD(:J, 5) + 1, :HORA);");
}

// Items are dealt to orders in turn: with 100 orders and 350 items, orders 1 to 50 get four items
// and the rest three. The customer and status expressions repeat those in Orders, so an item
// agrees with its order, and its unit price is read from product P = MOD(N * 7, products) + 1, so
// Products must have run. Every fifth item has quantity 2.
std::string Items(const SampleSize& size) {
    return ForEachRow(
        size.Itens,
        "DECLARE J INTEGER; DECLARE ENTRADA DATE; DECLARE HORA TIMESTAMP; DECLARE P INTEGER; "
        "DECLARE PRECO DOUBLE PRECISION;",
        // Item N belongs to order MOD(N - 1, orders) + 1, so every order gets three or four items.
        "J = MOD(:N - 1, " + Str(size.Pedidos) + ") + 1; ENTRADA = " + EntradaDoPedido + "; HORA = " + HoraDoPedido +
        "; P = MOD(:N * 7, " + Str(size.Produtos) + ") + 1; "
        "SELECT PRO_PRECO01 FROM PRODUTO WHERE CODPRODUTO = :P INTO :PRECO; "
        "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_TIPOPRECO, PEDI_QTDE, "
        "PEDI_DESCVLR, PEDI_VLRUNIT, PEDI_QTDE_FAT, PEDI_CUSTO_PRODUTO, PEDI_TOTAL_DESCONTO, CODCONTROLE, "
        "PEDI_STATUS, PEDI_VLR2, PEDI_OBS, CODPESSOA, QRV_REVISAO, CODEMPRESA, PEDI_PREPARACAO, CODVENDEDOR, "
        "PEDI_ESTOQUE_BAIXADO, QRV_MODIFICACAO) VALUES ("
        ":N, :J, :P, 1, CASE WHEN MOD(:N, 5) = 0 THEN 2 ELSE 1 END, 0, :PRECO, "
        "CASE WHEN MOD(:N, 5) = 0 THEN 2 ELSE 1 END, :PRECO * 0.4, 0, MOD(:J, " + Str(size.Controles) + ") + 1, "
        "CASE WHEN MOD(:J, 7) = 0 THEN 'Pendente' ELSE 'Entregue' END, CAST(:PRECO AS NUMERIC(15, 2)), "
        "CASE WHEN MOD(:N, 9) = 0 THEN 'Sem cebola' || " + NovaLinha + " || 'Ponto da carne: mal passado' END, "
        "CASE WHEN MOD(:J, 4) = 0 THEN NULL ELSE MOD(:J - 1, " + Str(size.Pessoas) + ") + 1 END, 0, 1, "
        "CASE WHEN MOD(:N, 13) = 0 THEN 'Caprichar no molho \\ extra' END, MOD(:J, 4) + 1, 'S', "
        "DATEADD(MOD(:N, 20) MINUTE TO :HORA));");
}

// One pass over the items gives every order its totals, with the 10% service charge.
std::string OrderTotals() {
    // Example: items 2 x 10.00 and 1 x 15.00 give products 35.00, service 3.50 and order total
    // 38.50, less the order's discount. An order with no items yields no row here and keeps the
    // zero totals Orders wrote.
    return "EXECUTE BLOCK AS DECLARE J INTEGER; DECLARE TOTAL DOUBLE PRECISION; BEGIN "
           "FOR SELECT CODPEDVENDA, SUM(PEDI_QTDE * PEDI_VLRUNIT) FROM PEDVENDA_ITEM GROUP BY CODPEDVENDA "
           "INTO :J, :TOTAL DO "
           "UPDATE PEDVENDA SET PEDV_TOTAL_PRODUTOS = :TOTAL, PEDV_VLRSERVICO = ROUND(:TOTAL * 0.1, 2), "
           "PEDV_TOTAL_PEDIDO = ROUND(:TOTAL * 1.1, 2) - PEDV_DESC_VLR WHERE CODPEDVENDA = :J; END";
}

// Invoiced orders are settled by one closing, every fifth by two (half each, the second by card).
std::string Closings(const SampleSize& size, bool segundo) {
    // The second closing's key is offset by the order count so it cannot collide with a first
    // closing keyed by its order number: with 100 orders, order 5 gets closings 5 and 105. For
    // orders divisible by five the first closing uses CODMOEDA 1 and the second 2, each worth the
    // order total halved and rounded.
    const std::string chave = segundo ? "CODPEDVENDA + " + Str(size.Pedidos) : "CODPEDVENDA";
    const std::string moeda = segundo ? "2" : "MOD(CODPEDVENDA, 5) + 1";
    const std::string valor =
        "CASE WHEN MOD(CODPEDVENDA, 5) = 0 THEN ROUND(PEDV_TOTAL_PEDIDO / 2, 2) ELSE PEDV_TOTAL_PEDIDO END";
    // The chosen CODMOEDA expression is repeated inside the CASEs: codes 2 and 3 get an
    // authorisation number and the POS fields, code 1 gets change of MOD(order, 20); each closing
    // is stamped 30 minutes after the order. Only invoiced orders are selected, so open ones stay
    // unsettled.
    return "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, CODMOEDA, PEDF_VLR, "
           "CODCAIXAABERTURA, PEDF_POS_NR_AUTORIZACAO, PEDF_POS_PESSOA, PEDF_QTDE, QRV_REVISAO, CODEMPRESA, "
           "PEDF_USUARIO, PEDF_TROCO, QRV_MODIFICACAO) SELECT " + chave + ", CODPEDVENDA, " + moeda + ", " + valor +
           ", 1, CASE WHEN " + moeda + " IN (2, 3) THEN LPAD(CAST(MOD(CODPEDVENDA * 7919, 1000000) AS VARCHAR(6)), 6, '0') END, "
           "CASE WHEN " + moeda + " IN (2, 3) THEN 'Cielo' END, 1, 0, 1, PEDV_USUARIO, "
           "CASE WHEN " + moeda + " = 1 THEN CAST(MOD(CODPEDVENDA, 20) AS NUMERIC(15, 2)) END, "
           "DATEADD(30 MINUTE TO QRV_MODIFICACAO) FROM PEDVENDA WHERE PEDV_STATUS = 'Faturado'" +
           (segundo ? std::string(" AND MOD(CODPEDVENDA, 5) = 0") : std::string());
}

}  // namespace

// SampleSize supplies every count; Orders, Items and Closings also use the counts of the tables
// they point into, so their references stay within the rows generated.
std::vector<SampleStatement> BulkStatements(const SampleSize& size) {
    return {{"RES_CONTROLE", RestaurantControls(size.Controles)},
            {"PESSOA", Persons(size.Pessoas)},
            {"PRODUTO", Products(size.Produtos)},
            {"PEDVENDA", Orders(size)},
            {"PEDVENDA_ITEM", Items(size)},
            {"PEDVENDA totals", OrderTotals()},
            {"PEDVENDA_FECHAMENTO", Closings(size, false)},
            {"PEDVENDA_FECHAMENTO (split payments)", Closings(size, true)}};
}

}  // namespace quorvel::erp_sample
// clang-format on
