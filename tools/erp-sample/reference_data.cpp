/*
 * Builds the INSERT texts of the sample's fixed rows, one helper per table, each appending to a
 * shared vector in the order ReferenceStatements calls them. Every value is handed over as a
 * finished SQL expression. Q quotes texts, N prints numbers and Null writes NULL, and a few
 * columns receive raw literals or concatenations with NovaLinha. Insert joins the columns and
 * values and adds QRV_MODIFICACAO with the shared Cadastro time to every row. Codes are counted
 * from 1 in array order, so a row's code is its position, and conditions on cod pick out
 * particular rows.
 */
#include "tools/erp-sample/reference_data.h"

#include <utility>

#include "data/par_geral.h"
#include "tools/erp-sample/sql_text.h"

namespace quorvel::erp_sample {

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// All reference rows were last changed while the restaurant was being set up.
const char* const Cadastro = "TIMESTAMP '2023-09-15 10:00:00'";

// Columns and values are joined in the same pass, so they stay paired. For table T and {{"A",
// "1"}, {"B", "'x'"}} the result is INSERT INTO T (A, B, QRV_MODIFICACAO) VALUES (1, 'x', then
// Cadastro and the closing parenthesis. Values go in as given, with no quoting of their own.
std::string Insert(const std::string& table, const Values& values) {
    std::string columns;
    std::string literals;
    for (const auto& [column, value] : values) {
        columns += (columns.empty() ? "" : ", ") + column;
        literals += (literals.empty() ? "" : ", ") + value;
    }
    return "INSERT INTO " + table + " (" + columns + ", QRV_MODIFICACAO) VALUES (" + literals + ", " +
           Cadastro + ")";
}

// Short local names keep the column tables compact; Q adds nothing beyond Quoted's doubled
// apostrophes.
std::string Q(std::string_view text) {
    return Quoted(text);
}
// std::to_string prints six decimals, so 2.5 becomes 2.500000 and -1520.3 becomes -1520.300000;
// digits past the sixth are rounded away.
std::string N(double value) {
    return std::to_string(value);
}
std::string N(int value) {
    return std::to_string(value);
}
// The SQL keyword itself, for columns that must be written out as NULL rather than left out of the
// insert.
const std::string Null = "NULL";

// Hand-aligned tables and SQL texts: kept as written.
// clang-format off
void Moedas(std::vector<std::string>& out) {
    struct Moeda {
        const char* descricao;
        const char* tipo;
        const char* nfePag;
        int banco;
    };
    // A hex escape takes in every hex digit that follows it. So a literal is split where an
    // escaped byte is followed by a letter such as d, which one literal would read into the
    // escape.
    const Moeda moedas[] = {
        {"Dinheiro", "D", "01", 1},
        {"Cart\xE3o de Cr\xE9" "dito", "C", "03", 2},
        {"Cart\xE3o de D\xE9" "bito", "C", "04", 2},
        {"PIX", "P", "17", 3},
        {"Vale-Refei\xE7\xE3o", "V", "10", 2},
        {"Cheque", "H", "02", 1},
    };
    // Conditions below pick rows by code. Only code 4 gets a 2.5 discount. Code 1 has a NULL
    // MOE_DIAS_COMP, code 2 gets 30 there and the others get 1. Only code 6 gets S in
    // MOE_NAO_VIS_FECH, and codes 1 to 4 get S in MOE_BAIXAR_SEMPRE.
    int cod = 1;
    for (const auto& m : moedas) {
        // MOE_DESCRICAO_ECF keeps the first 12 bytes of the description, one byte per character in
        // Windows-1252; shorter descriptions are kept whole. banco uses the codes Bancos gives its
        // three rows.
        out.push_back(Insert("MOEDA", {{"CODMOEDA", N(cod)},
                                       {"MOE_DESCRICAO", Q(m.descricao)},
                                       {"MOE_TIPO", Q(m.tipo)},
                                       {"MOE_PER_DESC", N(cod == 4 ? 2.5 : 0.0)},
                                       {"MOE_DIAS_COMP", cod == 1 ? Null : N(cod == 2 ? 30 : 1)},
                                       {"MOE_NAO_VIS_FECH", Q(cod == 6 ? "S" : "N")},
                                       {"MOE_BAIXAR_SEMPRE", Q(cod <= 4 ? "S" : "N")},
                                       {"MOE_NUMDIAS", N(cod == 2 ? 30 : 0)},
                                       {"MOE_DESCRICAO_ECF", Q(std::string(m.descricao).substr(0, 12))},
                                       {"CODBANCO", N(m.banco)},
                                       {"MOE_NFE_PAG", Q(m.nfePag)},
                                       {"MOE_NFE_INTEGRADO", Q("N")}}));
        ++cod;
    }
}

void FormasPagamento(std::vector<std::string>& out) {
    // moeda holds a code of the MOEDA rows above, that is, a position in their array.
    struct Forma {
        const char* descricao;
        int parcelas;
        int numdias;
        int moeda;
        double acrescimo;
    };
    const Forma formas[] = {
        {"\xC0 vista", 1, 0, 1, 0.0},
        {"30 dias", 1, 30, 6, 0.0},
        {"2x sem juros", 2, 30, 2, 0.0},
        {"30/60/90", 3, 30, 2, 3.5},
        {"Conv\xEAnio empresa", 1, 30, 5, 0.0},
    };
    int cod = 1;
    for (const auto& f : formas) {
        // Only terms with more than one instalment get 30 in FPG_NUMDIAS_DEMAIS and 100 in
        // FPG_VLR_MIN; single instalments get NULL for both.
        out.push_back(Insert("FORMAPAGAMENTO", {{"CODFORMAPAGAMENTO", N(cod)},
                                                {"FPG_DESCRICAO", Q(f.descricao)},
                                                {"FPG_PARCELAS", N(f.parcelas)},
                                                {"FPG_NUMDIAS", N(f.numdias)},
                                                {"FPG_NUMDIAS_DEMAIS", f.parcelas > 1 ? N(30) : Null},
                                                {"CODMOEDA", N(f.moeda)},
                                                {"FPG_PER_ACRES", N(f.acrescimo)},
                                                {"FPG_SEPARAR", Q("N")},
                                                {"FPG_TIPOPRECO", N(1)},
                                                {"FPG_VLR_MIN", f.parcelas > 1 ? N(100.0) : Null},
                                                {"FPG_PER_DESC", N(0.0)}}));
        ++cod;
    }
}

void Garcons(std::vector<std::string>& out) {
    out.push_back(Insert("RES_GARCON", {{"CODGARCON", N(1)}, {"GAR_NOME", Q("Jos\xE9 Ant\xF4nio")},
                                        {"GAR_SENHA", Q("1234")}, {"GAR_PERC", N(10.0)},
                                        {"GAN_ENTREGADOR", Q("N")}}));
    out.push_back(Insert("RES_GARCON", {{"CODGARCON", N(2)}, {"GAR_NOME", Q("M\xE1rcia Concei\xE7\xE3o")},
                                        {"GAR_SENHA", Q("4321")}, {"GAR_PERC", N(10.0)},
                                        {"GAN_ENTREGADOR", Q("N")}}));
    // Unlike the other three, this row has a NULL GAR_SENHA, a zero percentage and S in
    // GAN_ENTREGADOR; the apostrophe in its name is doubled by Q.
    out.push_back(Insert("RES_GARCON", {{"CODGARCON", N(3)}, {"GAR_NOME", Q("Jo\xE3o Pedro D'\xC1vila")},
                                        {"GAR_SENHA", Null}, {"GAR_PERC", N(0.0)}, {"GAN_ENTREGADOR", Q("S")}}));
    out.push_back(Insert("RES_GARCON", {{"CODGARCON", N(4)}, {"GAR_NOME", Q("Lu\xEDs Fernando")},
                                        {"GAR_SENHA", Q("0000")}, {"GAR_PERC", N(8.5)},
                                        {"GAN_ENTREGADOR", Q("N")}}));
}

void CentrosCusto(std::vector<std::string>& out) {
    const char* const nomes[] = {"Cozinha", "Sal\xE3o", "Delivery", "Administra\xE7\xE3o"};
    int cod = 1;
    for (const char* nome : nomes) {
        // CEN_GRAU1 is always 1 and CEN_GRAU2 is the code, so code 4 gets CEN_GRAU2 4 and
        // CEN_NUMERACAO '1.4'.
        out.push_back(Insert("CENTCUSTO", {{"CODCENTCUSTO", N(cod)},
                                           {"CEN_DESCRICAO", Q(nome)},
                                           {"CEN_GRAU1", N(1)},
                                           {"CEN_GRAU2", N(cod)},
                                           {"CEN_ULTIMO_NIVEL", Q("S")},
                                           {"CEN_NUMERACAO", Q("1." + std::to_string(cod))}}));
        ++cod;
    }
}

void Bancos(std::vector<std::string>& out) {
    // Each bank lists only the columns it fills, and the rest are left out of its insert.
    // BAN_SALDO_CONCILIADO is given as a literal with two decimals instead of going through N.
    out.push_back(Insert("BANCO", {{"CODBANCO", N(1)}, {"BAN_DESCRICAO", Q("Caixa do restaurante")},
                                   {"BAN_SALDO_INICIAL", N(500.0)}, {"BAN_SALDO_ATUAL", N(2345.67)},
                                   {"BAN_CONTAS", Q("N")}, {"QRV_REVISAO", N(3)},
                                   {"BAN_DATA_INICIAL", "DATE '2023-01-02'"}, {"BAN_ATIVO", Q("S")}}));
    out.push_back(Insert("BANCO", {{"CODBANCO", N(2)}, {"BAN_DESCRICAO", Q("Banco do Brasil")},
                                   {"BAN_SALDO_INICIAL", N(10000.0)}, {"BAN_SALDO_ATUAL", N(-1520.3)},
                                   {"BAN_CONTAS", Q("S")}, {"QRV_REVISAO", N(12)}, {"BAN_AGENCIA", Q("1234-5")},
                                   {"BAN_OPERACAO", Q("001")}, {"BAN_CONTA", Q("98765-4")},
                                   {"BAN_DATA_INICIAL", "DATE '2023-01-02'"}, {"BAN_SALDO_CONCILIADO", "-1520.30"},
                                   {"BAN_SALDO_EXTRATO", N(-1520.3)}, {"BAN_DATA_EXTRATO", "DATE '2024-02-29'"},
                                   {"BAN_ATIVO", Q("S")}}));
    out.push_back(Insert("BANCO", {{"CODBANCO", N(3)}, {"BAN_DESCRICAO", Q("Ita\xFA Unibanco")},
                                   {"BAN_SALDO_INICIAL", N(0.0)}, {"BAN_SALDO_ATUAL", N(780.0)},
                                   {"BAN_CONTAS", Q("S")}, {"QRV_REVISAO", N(1)}, {"BAN_AGENCIA", Q("0456")},
                                   {"BAN_CONTA", Q("11223-3")}, {"BAN_SALDO_CONCILIADO", "780.00"},
                                   {"BAN_ATIVO", Q("N")}}));
}

// Five units, coded 1 to 5 in array order.
void Unidades(std::vector<std::string>& out) {
    const std::pair<const char*, const char*> unidades[] = {
        {"Unidade", "UN"}, {"Quilograma", "KG"}, {"Por\xE7\xE3o", "POR"}, {"Litro", "L"}, {"Garrafa", "GF"}};
    int cod = 1;
    for (const auto& [descricao, sigla] : unidades) {
        out.push_back(Insert("PRODUTO_UNIDADE",
                             {{"CODPRODUTOUNIDADE", N(cod)}, {"PROU_DESCRICAO", Q(descricao)}, {"PROU_SIGLA", Q(sigla)}}));
        ++cod;
    }
}

void Grupos(std::vector<std::string>& out) {
    // A doubled backslash in the C++ source is one backslash, and Quoted leaves backslashes alone,
    // so the stored text holds a single one.
    const char* const grupos[] = {"Pratos principais", "Bebidas", "Sobremesas", "Pizzas", "Churrasco",
                                  "Caf\xE9s\\Ch\xE1s"};
    int cod = 1;
    for (const char* descricao : grupos) {
        // PROG_ICMS_PADRAO is 18 only for code 2 and 12 for the rest. PROG_COR adds 16 per code to
        // 0xFF8000, so code 1 gives 0xFF8010 and code 6 gives 0xFF8060. Only code 6 gets S in
        // PROG_DESATIVAR_TOUCH.
        out.push_back(Insert("PRODUTO_GRUPO", {{"CODPRODUTOGRUPO", N(cod)},
                                               {"PROG_DESCRICAO", Q(descricao)},
                                               {"PROG_IPI_PADRAO", N(0.0)},
                                               {"PROG_ICMS_PADRAO", N(cod == 2 ? 18.0 : 12.0)},
                                               {"PROG_GRAU1", N(cod)},
                                               {"PROG_ULTIMO_NIVEL", Q("S")},
                                               {"PROG_NUMERACAO", Q(std::to_string(cod))},
                                               {"PROG_COR", N(0xFF8000 + cod * 16)},
                                               {"PROG_ORDEM", N(cod)},
                                               {"PROG_DESATIVAR_TOUCH", Q(cod == 6 ? "S" : "N")}}));
        ++cod;
    }
}

void GruposPessoa(std::vector<std::string>& out) {
    // Codes 1 to 3 are written out by hand rather than counted.
    out.push_back(Insert("PESSOA_GRUPO", {{"CODPESSOAGRUPO", N(1)}, {"PESG_DESCRICAO", Q("Clientes")},
                                          {"PESG_TAXA", N(0.0)}, {"PESG_PERC_DESCONTO", N(0.0)}}));
    out.push_back(Insert("PESSOA_GRUPO", {{"CODPESSOAGRUPO", N(2)}, {"PESG_DESCRICAO", Q("Funcion\xE1rios")},
                                          {"PESG_TAXA", N(0.0)}, {"PESG_PERC_DESCONTO", N(15.0)}}));
    // This group has a NULL PESG_PERC_DESCONTO, while the first two give 0 and 15.
    out.push_back(Insert("PESSOA_GRUPO", {{"CODPESSOAGRUPO", N(3)}, {"PESG_DESCRICAO", Q("Conv\xEAnio \\ empresas")},
                                          {"PESG_TAXA", N(3.5)}, {"PESG_PERC_DESCONTO", Null}}));
}

void ParametrosRestaurante(std::vector<std::string>& out) {
    // Each doubled backslash in the source is one backslash in the stored text, so the printer
    // paths start with two backslashes.
    out.push_back(Insert("PAR_RESTAURANTE", {{"CODPARRESTAURANTE", N(1)},
                                             {"PARR_CONTROLE_NOME", Q("Mesa")},
                                             {"PARR_TRABALHAR_REST", Q("S")},
                                             {"PARR_IMP_COZINHA", Q("\\\\SERVIDOR\\COZINHA")},
                                             {"PARR_LINHA_FINAL_IMPRESSAO", N(5)},
                                             {"PARR_IMP_EXTRATO", Q("\\\\SERVIDOR\\CAIXA")},
                                             {"PARR_VLR_COVERT", N(12.0)},
                                             {"PARR_IMPRIMIR_IEIM", Q("N")},
                                             {"PARR_SELECIONAR_GARCON", Q("S")},
                                             {"PARR_CODPESQ_VENDA", Q("N")},
                                             {"PARR_SOMENTE_DURACAO", Q("N")},
                                             {"PARR_IMP_BAR", Q("\\\\SERVIDOR\\BAR")},
                                             {"PARR_VLR_SERVICO", N(10.0)},
                                             {"PARR_IMP_PIZZA", Q("\\\\SERVIDOR\\PIZZARIA")},
                                             {"PARR_IMP_CHURRASQUEIRA", Null}}));
}

void ParametrosVenda(std::vector<std::string>& out) {
    // obsPedido is an SQL expression, not one literal: two quoted texts joined with || around
    // NovaLinha, so the database itself builds the CR LF between the lines.
    const std::string obsPedido = Q("Obrigado pela prefer\xEAncia!") + " || " + NovaLinha + " || " +
                                  Q("Volte sempre.");
    // PARV_ASSINATURA_PEDIDO receives a hex binary literal written out directly, not through Q.
    // PARV_OBS_PEDCOMPRA is built like obsPedido, and PARV_ECF_ALIQ is one text of comma decimals
    // separated by semicolons.
    out.push_back(Insert("PAR_VENDA", {{"CODPARVENDA", N(1)},
                                       {"CODPESSOA_DEFAULT", N(1)},
                                       {"PARV_ECF_MODELO", N(0)},
                                       {"PARV_ECF_PORTA", Q("COM1")},
                                       {"PARV_ECF_TIMEOUT", N(3)},
                                       {"PARV_ECF_TENT_NOVA", Q("S")},
                                       {"PARV_ECF_ALIQ", Q("18,00;12,00;07,00")},
                                       {"PARV_ECF", Q("N")},
                                       {"PARV_MARGEM_01", N(30.0)},
                                       {"PARV_MARGEM_02", N(45.5)},
                                       {"CODVENDEDOR_INT", N(1)},
                                       {"CODVENDEDOR_EXT", N(2)},
                                       {"PARV_CUSTO_ADM", N(4.25)},
                                       {"CODCENTCUSTO_NFVENDA", N(2)},
                                       {"CODCENTCUSTO_NFCOMPRA", N(1)},
                                       {"PARV_ASSINATURA_PEDIDO", "x'5155415254454C'"},
                                       {"PARV_OBS_PEDIDO", obsPedido},
                                       {"PARV_SENHA_DESCONTO", Q("gerente")},
                                       {"CODBANCO_PRINCIPAL", N(1)},
                                       {"CODBANCO_SECUNDARIO", N(2)},
                                       {"PARV_ABERTURA_CAIXA", Q("S")},
                                       {"PARV_DESCONTO_1", N(5.0)},
                                       {"PARV_QTDE_PROD_PRECO", Q("N")},
                                       {"PARV_MSG_ECF", Q("Sabor Caseiro \x96 comida mineira")},
                                       {"PARV_DIAS_CARENCIA", N(5)},
                                       {"PARV_JUROS_DIA", N(0.033)},
                                       {"CODMOEDA_FRETE", N(1)},
                                       {"PARV_OBS_PEDCOMPRA", Q("Entregar pela manh\xE3") + " || " + NovaLinha +
                                                                  " || " + Q("Nota fiscal obrigat\xF3ria")},
                                       {"PARV_BAL_MODELO", Q("Toledo")},
                                       {"PARV_BAL_BAUD", N(9600)},
                                       {"PARV_BAL_PORTA", Q("COM2")},
                                       {"PARV_ECF_VELOC_115200", Q("N")},
                                       {"PARV_PERC_MULTA", N(2.0)},
                                       {"PARV_DATA_INTEGRACAO", Null}}));
}

// The one general-parameter record, pointing the integration at the given service; no token yet.
void ParametrosGerais(std::vector<std::string>& out, const ServiceSettings& service) {
    // The company name's literal is split in the same way around an escaped byte followed by hex
    // letters. The four integration columns are named through the data::ParGeral constants. Their
    // values arrive from main, converted to Windows-1252 when given as arguments.
    out.push_back(Insert("PAR_GERAL", {{"CODPARGERAL", N(1)},
                                       {"PARG_EMPRESA", Q("Sabor Caseiro Restaurante")},
                                       {"PARG_RAZAOSOCIAL", Q("Sabor Caseiro Com\xE9rcio de Refei\xE7\xF5" "es Ltda.")},
                                       {"PARG_ENDERECO", Q("Rua Jo\xE3o Pinheiro")},
                                       {"PARG_NUMERO", Q("1450")},
                                       {"PARG_BAIRRO", Q("Funcion\xE1rios")},
                                       {"PARG_CIDADE", Q("Belo Horizonte")},
                                       {"PARG_UF", Q("MG")},
                                       {"PARG_CEP", Q("30130-180")},
                                       {"PARG_TELEFONE", Q("(31) 3222-4455")},
                                       {"PARG_CPFCGC", Q("12.345.678/0001-90")},
                                       {"PARG_CODCIDADE", Q("3106200")},
                                       {"PARG_FIGURA", Q("C:\\Quorvel\\Imagens\\logo.bmp")},
                                       {"PARG_EMAIL", Q("contato@saborcaseiro.com.br")},
                                       {"PARG_EMAIL_PORT", N(587)},
                                       {"PARG_EMAIL_SSL", Q("S")},
                                       {"PARG_NFE_WS_UF", Q("MG")},
                                       {"PARG_NFE_WS_AMBIENTE", Q("2")},
                                       {"PARG_VERSAO", Q("2024.02")},
                                       {"PARG_PLC_TX_ADM_PER", N(3.2)},
                                       {"PARG_PLC_TX_ADM_ALT", Q("S")},
                                       {"PARG_PLC_IM_ISS_PER", N(5.0)},
                                       {"PARG_VERSAO_QTDE", N(12)},
                                       {data::ParGeralUrl, Q(service.Url)},
                                       {data::ParGeralLogin, Q(service.Login)},
                                       {data::ParGeralSenha, Q(service.Password)},
                                       {data::ParGeralToken, Q("")}}));
}

}  // namespace

// The returned statements follow this call order, and main executes them in that order, before any
// bulk statement.
std::vector<std::string> ReferenceStatements(const ServiceSettings& service) {
    std::vector<std::string> out;
    Moedas(out);
    FormasPagamento(out);
    Garcons(out);
    CentrosCusto(out);
    Bancos(out);
    Unidades(out);
    Grupos(out);
    GruposPessoa(out);
    ParametrosRestaurante(out);
    ParametrosVenda(out);
    ParametrosGerais(out, service);
    return out;
}

}  // namespace quorvel::erp_sample
// clang-format on
