/*
 * Checks the catalogue of seventeen entities, in step order, against a hand-written table of
 * expectations: table, key, key member, resource, select item count, and first and last body
 * member. The SQL texts are read back with the select_list helpers, so the checks go by what the
 * texts actually say. That covers the key item of each pass, mapped foreign keys as INTEGRACAO
 * sub-selects, the naming rule from column to member, the exact clauses after the items, and the
 * seams where the passes append the modification-time window. No database is opened here.
 */
#include "catalogue/catalogo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "catalogue/member_name.h"
#include "select_list.h"

namespace quorvel::catalogue {
namespace {

using select_list::MappedTable;
using select_list::ParsedItem;
using select_list::ParseSelectList;
using select_list::SingleBlanks;
using select_list::SourceColumn;

// One row of expectations; keyInBody decides whether Body starts from item 0 or from item 1.
struct Expected {
    const char* tabela;
    const char* chave;  // key column
    const char* keyMember;
    const char* resource;
    bool keyInBody;
    int selectItems;       // key item included
    const char* primeiro;  // first member of the JSON body
    const char* ultimo;    // last member of the JSON body
};

// In step order.
const Expected kCatalogo[] = {
    {"RES_CONTROLE", "CODCONTROLE", "codcontrole", "rescontroles", true, 3, "codcontrole", "cobrarServico"},
    {"MOEDA", "CODMOEDA", "codmoeda", "moedas", false, 18, "descricao", "nfeIntegrado"},
    {"FORMAPAGAMENTO", "CODFORMAPAGAMENTO", "codformapagamento", "formapagamentos", false, 12, "descricao",
     "perDesc"},
    {"RES_GARCON", "CODGARCON", "codgarcon", "resgarcons", false, 5, "nome", "entregador"},
    {"CENTCUSTO", "CODCENTCUSTO", "codcentcusto", "centcustos", false, 10, "descricao", "numeracao"},
    {"PRODUTO_UNIDADE", "CODPRODUTOUNIDADE", "codprodutounidade", "produtounidades", false, 3, "descricao",
     "sigla"},
    {"PRODUTO_GRUPO", "CODPRODUTOGRUPO", "codprodutogrupo", "produtogrupos", false, 16, "descricao",
     "desativarTouch"},
    {"PESSOA_GRUPO", "CODPESSOAGRUPO", "codpessoagrupo", "pessoagrupos", false, 4, "descricao",
     "percDesconto"},
    {"BANCO", "CODBANCO", "codbanco", "bancos", false, 14, "descricao", "ativo"},
    {"PESSOA", "CODPESSOA", "codpessoa", "pessoas", false, 119, "tipoPessoa", "rgOrgao"},
    {"PRODUTO", "CODPRODUTO", "codproduto", "produtos", false, 155, "codpesq1", "ean13"},
    {"PAR_GERAL", "CODPARGERAL", "codpargeral", "pargerals", false, 81, "empresa", "versaoQtde"},
    {"PAR_RESTAURANTE", "CODPARRESTAURANTE", "codparrestaurante", "parrestaurantes", false, 15,
     "controleNome", "impChurrasqueira"},
    {"PAR_VENDA", "CODPARVENDA", "codparvenda", "parvendas", false, 129, "default", "percMulta"},
    {"PEDVENDA", "CODPEDVENDA", "codpedvenda", "pedvendas", false, 130, "codpessoa", "codmoeda"},
    {"PEDVENDA_ITEM", "CODPEDVENDAITEM", "codpedvendaitem", "pedvendaitems", false, 80, "codpedvenda",
     "person"},
    {"PEDVENDA_FECHAMENTO", "CODPEDVENDFECHAMENTO", "codpedvendfechamento", "pedvendafechamentos", false, 12,
     "codpedvenda", "troco"},
};

// Members that carry a referenced record's remote identifier instead of the local code.
const std::map<std::string, std::map<std::string, std::string>> kMapeados = {
    {"PRODUTO", {{"codprodutogrupo", "PRODUTO_GRUPO"}, {"codprodutounidade", "PRODUTO_UNIDADE"}}},
    {"PEDVENDA", {{"codpessoa", "PESSOA"}}},
    {"PEDVENDA_ITEM", {{"codpedvenda", "PEDVENDA"}, {"codproduto", "PRODUTO"}}},
    {"PEDVENDA_FECHAMENTO", {{"codpedvenda", "PEDVENDA"}, {"codmoeda", "MOEDA"}}},
};

// Turns select items into the member list of the JSON body. The first item is the key and is
// skipped unless the key belongs in the body; for MOEDA, 18 items give a body of 17 members
// starting at descricao.
std::vector<std::string> Body(const std::vector<ParsedItem>& items, bool keyInBody) {
    std::vector<std::string> body;
    for (size_t i = keyInBody ? 0 : 1; i < items.size(); ++i) body.push_back(items[i].Alias);
    return body;
}

TEST(Catalogo, ListsTheSeventeenEntitiesInStepOrder) {
    const auto catalogo = Catalogo();
    // The counts must match before the loop pairs rows by position.
    ASSERT_EQ(catalogo.size(), std::size(kCatalogo));
    for (size_t i = 0; i < catalogo.size(); ++i) {
        const auto& d = catalogo[i];
        const auto& e = kCatalogo[i];
        SCOPED_TRACE(e.tabela);
        EXPECT_EQ(d.Tabela, e.tabela);
        EXPECT_EQ(d.KeyMember, e.keyMember);
        EXPECT_EQ(d.Resource, e.resource);
        EXPECT_EQ(d.KeyInBody, e.keyInBody);

        // The resource is the table in lower case, underscores dropped, with "s".
        std::string resource;
        // For example, PEDVENDA_FECHAMENTO gives pedvendafechamento and then pedvendafechamentos;
        // the unsigned char keeps tolower defined for every byte.
        for (const unsigned char c : d.Tabela)
            if (c != '_') resource += static_cast<char>(std::tolower(c));
        EXPECT_EQ(d.Resource, resource + "s");
    }
}

TEST(Catalogo, ReferenceCatalogueIsTheSixReferencesInStepOrder) {
    std::vector<std::string> tabelas;
    for (const auto& d : CatalogoReferencias()) tabelas.push_back(d.Tabela);
    // Exactly these six tables form the reference subset; PESSOA_GRUPO, the product tables,
    // PESSOA, the parameter tables and the sales documents are left out.
    EXPECT_EQ(tabelas, (std::vector<std::string>{"RES_CONTROLE", "MOEDA", "FORMAPAGAMENTO", "RES_GARCON",
                                                 "CENTCUSTO", "BANCO"}));
}

TEST(Catalogo, TextsSelectTheKeyAndTheSameItemsInBothPasses) {
    const auto catalogo = Catalogo();
    for (size_t i = 0; i < catalogo.size(); ++i) {
        const auto& d = catalogo[i];
        const auto& e = kCatalogo[i];
        SCOPED_TRACE(e.tabela);
        const auto update = ParseSelectList(d.UpdateSql);
        const auto insert = ParseSelectList(d.InsertSql);
        ASSERT_EQ(update.size(), static_cast<size_t>(e.selectItems));
        ASSERT_EQ(insert.size(), static_cast<size_t>(e.selectItems));

        // The update pass sends the remote identifier kept in INTEGRACAO and the insert pass sends
        // the local key, both under the same alias.
        EXPECT_EQ(update[0].Source, "INTEGRACAO.ID");
        EXPECT_EQ(insert[0].Source, std::string(e.tabela) + "." + e.chave);
        EXPECT_EQ(update[0].Alias, e.keyMember);
        EXPECT_EQ(insert[0].Alias, e.keyMember);
        // From item 1 on, the two texts must agree item by item, so a column added to only one
        // pass fails here.
        for (size_t k = 1; k < update.size(); ++k) {
            EXPECT_EQ(update[k].Source, insert[k].Source) << update[k].Alias;
            EXPECT_EQ(update[k].Alias, insert[k].Alias);
        }

        const auto body = Body(insert, e.keyInBody);
        EXPECT_EQ(body.front(), e.primeiro);
        EXPECT_EQ(body.back(), e.ultimo);
        // The key alias may appear once, at item 0, when the key is in the body, and not at all
        // otherwise, so no other item reuses it.
        EXPECT_EQ(std::count(body.begin(), body.end(), std::string(e.keyMember)), e.keyInBody ? 1 : 0);
    }
}

// The dry run and --explain ask a record these conditions one by one: they are the pieces the
// insert text is made of.
TEST(Catalogo, SalesDocumentsNameTheConditionsOfTheirInsertText) {
    for (const auto& d : Catalogo()) {
        SCOPED_TRACE(d.Tabela);
        // The order is PEDVENDA, and its items and closings are the children.
        const bool pedido = d.Tabela == "PEDVENDA";
        const bool filho = d.Tabela == "PEDVENDA_ITEM" || d.Tabela == "PEDVENDA_FECHAMENTO";
        std::vector<std::string> exigidas;
        for (const auto& r : d.Referencias) {
            // Only the children require a reference at creation: their order must already be
            // mapped.
            if (r.ExigidaNaCriacao) exigidas.push_back(r.Coluna + " " + r.TabelaReferida);
        }
        EXPECT_EQ(exigidas,
                  filho ? std::vector<std::string>{"CODPEDVENDA PEDVENDA"} : std::vector<std::string>{});
        // Only the order and its children carry the start-date cut, and their insert text ends
        // with it.
        ASSERT_EQ(d.Corte.has_value(), pedido || filho);
        if (!d.Corte) continue;
        EXPECT_EQ(d.Corte->Condicao, "PEDVENDA.PEDV_DATA_ENTRADA >= '01.01.2024'");
        EXPECT_TRUE(d.InsertSql.ends_with(" AND " + d.Corte->Condicao)) << d.InsertSql;
        // The order reads its own date column, while a child needs the join to PEDVENDA held in
        // Juncao.
        EXPECT_EQ(d.Corte->Juncao.empty(), pedido);
        if (!filho) continue;
        EXPECT_NE(d.InsertSql.find(" FROM " + d.Tabela + d.Corte->Juncao + " WHERE "), std::string::npos);
        // A child's insert text contains the parent-mapped test, which holds only when INTEGRACAO
        // has a positive ID for the child's order.
        EXPECT_NE(
            d.InsertSql.find(" AND ((SELECT MAX(INTEGRACAO.ID) FROM INTEGRACAO WHERE INTEGRACAO.TABELA = "
                             "'PEDVENDA' AND INTEGRACAO.CODIGO = " +
                             d.Tabela + ".CODPEDVENDA) > 0) AND "),
            std::string::npos)
            << d.InsertSql;
    }
}

TEST(Catalogo, EveryMemberFollowsTheNamingRuleFromItsColumn) {
    for (const auto& d : Catalogo()) {
        SCOPED_TRACE(d.Tabela);
        const auto items = ParseSelectList(d.InsertSql);
        for (const auto& item : items) {
            // Each alias must equal NomeMembro of the column it reads. For a mapped key that
            // column is the local one the sub-select compares with, so CODPESSOA gives codpessoa.
            EXPECT_EQ(item.Alias, NomeMembro(SourceColumn(item))) << item.Source;
            // Plain columns are read from the entity's own table.
            if (MappedTable(item).empty()) {
                // rfind from position 0 acts as a prefix test: the source must start with the
                // table name and a dot.
                EXPECT_EQ(item.Source.rfind(d.Tabela + ".", 0), 0u) << item.Source;
            }
        }
    }
}

TEST(Catalogo, OnlyTheListedForeignKeysAreMapped) {
    for (const auto& d : Catalogo()) {
        SCOPED_TRACE(d.Tabela);
        std::map<std::string, std::string> mapeados;
        for (const auto& item : ParseSelectList(d.UpdateSql)) {
            const auto tabela = MappedTable(item);
            if (tabela.empty()) continue;
            mapeados[item.Alias] = tabela;
            // The whole sub-select is fixed down to the local column; for PEDVENDA it ends
            // INTEGRACAO.TABELA = 'PESSOA' AND INTEGRACAO.CODIGO = PEDVENDA.CODPESSOA).
            EXPECT_EQ(item.Source, "(SELECT MAX(INTEGRACAO.ID) FROM INTEGRACAO WHERE INTEGRACAO.TABELA = '" +
                                       tabela + "' AND INTEGRACAO.CODIGO = " + d.Tabela + "." +
                                       SourceColumn(item) + ")");
        }
        // Tables missing from kMapeados must map nothing.
        const auto expected = kMapeados.find(d.Tabela);
        const std::map<std::string, std::string> none;
        EXPECT_EQ(mapeados, expected == kMapeados.end() ? none : expected->second);
    }
}

TEST(Catalogo, ReservedWordsAndSuffixesSurviveAsMembers) {
    const auto catalogo = Catalogo();
    const auto parVenda =
        std::find_if(catalogo.begin(), catalogo.end(), [](auto& d) { return d.Tabela == "PAR_VENDA"; });
    ASSERT_NE(parVenda, catalogo.end());
    std::map<std::string, std::string> colunaDe;
    for (const auto& item : ParseSelectList(parVenda->InsertSql)) colunaDe[item.Alias] = SourceColumn(item);
    // A code column with a suffix keeps only the suffix, so reserved words such as default and int
    // become members as they stand.
    EXPECT_EQ(colunaDe["default"], "CODPESSOA_DEFAULT");
    EXPECT_EQ(colunaDe["int"], "CODVENDEDOR_INT");
    EXPECT_EQ(colunaDe["ext"], "CODVENDEDOR_EXT");
    // The integration-time column is not among the members.
    EXPECT_EQ(colunaDe.count("dataIntegracao"), 0u);
}

TEST(Catalogo, GeneralParametersNeverCarryTheServiceSettings) {
    const auto catalogo = Catalogo();
    const auto parGeral =
        std::find_if(catalogo.begin(), catalogo.end(), [](auto& d) { return d.Tabela == "PAR_GERAL"; });
    ASSERT_NE(parGeral, catalogo.end());
    for (const auto* sql : {&parGeral->UpdateSql, &parGeral->InsertSql}) {
        // The service columns share one name part, so a single search rules all of them out of
        // both texts, while the e-mail password stays in both.
        EXPECT_EQ(sql->find("BALCORA"), std::string::npos);
        EXPECT_NE(sql->find("PAR_GERAL.PARG_EMAIL_SENHA as \"emailSenha\""), std::string::npos);
    }
}

// Texts after the last item, blanks runs made single.
TEST(Catalogo, ClausesAfterTheItemsAreExact) {
    // The expected tails are written with single blanks. Update texts join INTEGRACAO and end in
    // WHERE 1 = 1 and a blank. Insert texts exclude keys already in INTEGRACAO; the sales ones add
    // the parent test and the date cut, with no trailing blank.
    const struct {
        const char* tabela;
        const char* update;
        const char* insert;
    } cases[] = {
        {"MOEDA",
         " FROM MOEDA INNER JOIN INTEGRACAO ON (INTEGRACAO.CODIGO = MOEDA.CODMOEDA AND INTEGRACAO.TABELA = "
         "'MOEDA') "
         "WHERE 1 = 1 ",
         " FROM MOEDA WHERE MOEDA.CODMOEDA not in (SELECT INTEGRACAO.CODIGO FROM INTEGRACAO WHERE "
         "INTEGRACAO.TABELA "
         "= 'MOEDA' AND INTEGRACAO.CODIGO IS NOT NULL) "},
        {"PEDVENDA",
         " FROM PEDVENDA INNER JOIN INTEGRACAO ON (INTEGRACAO.CODIGO = PEDVENDA.CODPEDVENDA AND "
         "INTEGRACAO.TABELA = "
         "'PEDVENDA') WHERE 1 = 1 ",
         " FROM PEDVENDA WHERE PEDVENDA.CODPEDVENDA not in (SELECT INTEGRACAO.CODIGO FROM INTEGRACAO WHERE "
         "INTEGRACAO.TABELA = 'PEDVENDA' AND INTEGRACAO.CODIGO IS NOT NULL) AND PEDVENDA.PEDV_DATA_ENTRADA "
         ">= '01.01.2024'"},
        {"PEDVENDA_ITEM",
         " FROM PEDVENDA_ITEM INNER JOIN INTEGRACAO ON (INTEGRACAO.CODIGO = PEDVENDA_ITEM.CODPEDVENDAITEM "
         "AND "
         "INTEGRACAO.TABELA = 'PEDVENDA_ITEM') INNER JOIN PEDVENDA ON (PEDVENDA.CODPEDVENDA = "
         "PEDVENDA_ITEM.CODPEDVENDA) WHERE 1 = 1 ",
         " FROM PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA.CODPEDVENDA = PEDVENDA_ITEM.CODPEDVENDA) "
         "WHERE "
         "PEDVENDA_ITEM.CODPEDVENDAITEM not in (SELECT INTEGRACAO.CODIGO FROM INTEGRACAO WHERE "
         "INTEGRACAO.TABELA = "
         "'PEDVENDA_ITEM' AND INTEGRACAO.CODIGO IS NOT NULL) AND ((SELECT MAX(INTEGRACAO.ID) FROM INTEGRACAO "
         "WHERE INTEGRACAO.TABELA = 'PEDVENDA' "
         "AND "
         "INTEGRACAO.CODIGO = PEDVENDA_ITEM.CODPEDVENDA) > 0) AND PEDVENDA.PEDV_DATA_ENTRADA >= "
         "'01.01.2024'"},
        {"PEDVENDA_FECHAMENTO",
         " FROM PEDVENDA_FECHAMENTO INNER JOIN INTEGRACAO ON (INTEGRACAO.CODIGO = "
         "PEDVENDA_FECHAMENTO.CODPEDVENDFECHAMENTO AND INTEGRACAO.TABELA = 'PEDVENDA_FECHAMENTO') INNER JOIN "
         "PEDVENDA "
         "ON (PEDVENDA.CODPEDVENDA = PEDVENDA_FECHAMENTO.CODPEDVENDA) WHERE 1 = 1 ",
         " FROM PEDVENDA_FECHAMENTO INNER JOIN PEDVENDA ON (PEDVENDA.CODPEDVENDA = "
         "PEDVENDA_FECHAMENTO.CODPEDVENDA) "
         "WHERE PEDVENDA_FECHAMENTO.CODPEDVENDFECHAMENTO not in (SELECT INTEGRACAO.CODIGO FROM INTEGRACAO "
         "WHERE "
         "INTEGRACAO.TABELA = 'PEDVENDA_FECHAMENTO' AND INTEGRACAO.CODIGO IS NOT NULL) AND ((SELECT "
         "MAX(INTEGRACAO.ID) FROM INTEGRACAO WHERE "
         "INTEGRACAO.TABELA = 'PEDVENDA' AND INTEGRACAO.CODIGO = PEDVENDA_FECHAMENTO.CODPEDVENDA) > 0) AND "
         "PEDVENDA.PEDV_DATA_ENTRADA >= '01.01.2024'"},
    };
    const auto catalogo = Catalogo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tabela);
        const auto d =
            std::find_if(catalogo.begin(), catalogo.end(), [&](auto& x) { return x.Tabela == c.tabela; });
        ASSERT_NE(d, catalogo.end());
        // The last double quote closes the last alias, so the tail is everything after the select
        // list.
        const auto tail = [](const std::string& sql) { return SingleBlanks(sql.substr(sql.rfind('"') + 1)); };
        EXPECT_EQ(tail(d->UpdateSql), c.update);
        EXPECT_EQ(tail(d->InsertSql), c.insert);
    }
}

// The passes append the window condition straight to the texts: the update pass with a leading
// blank, the insert pass without one.
TEST(Catalogo, TextsMeetTheWindowConditionAtTheirEnds) {
    // Any bounds would do here; these only give the appended condition its final shape.
    const std::string lower = "'08.12.2026 09:37:02'";
    const std::string upper = "'08.12.2026 09:47:05'";
    for (const auto& d : Catalogo()) {
        SCOPED_TRACE(d.Tabela);
        const std::string t = d.Tabela;
        const std::string condition = "and ((" + t + ".QRV_MODIFICACAO >= " + lower + " and " + t +
                                      ".QRV_MODIFICACAO <= " + upper + ") or " + t +
                                      ".QRV_MODIFICACAO is null)";
        const std::string update = d.UpdateSql + " " + condition;
        const std::string insert = d.InsertSql + condition;

        // The update text already ends with a blank, so the appended blank makes two: WHERE 1 = 1,
        // two blanks, and.
        EXPECT_NE(update.find("WHERE 1 = 1  and ((" + t + ".QRV_MODIFICACAO >= "), std::string::npos);
        // All three sales tables start with PEDVENDA; their insert texts end with the date literal
        // and meet the window with no blank between.
        const bool venda = t.rfind("PEDVENDA", 0) == 0;
        const std::string insertSeam =
            venda ? "'01.01.2024'and ((" + t + ".QRV_MODIFICACAO >= "
                  : "INTEGRACAO.CODIGO IS NOT NULL) and ((" + t + ".QRV_MODIFICACAO >= ";
        EXPECT_NE(insert.find(insertSeam), std::string::npos);
        // The start date and the order-mapped condition narrow only what is created.
        EXPECT_EQ(d.UpdateSql.find("01.01.2024"), std::string::npos);
        EXPECT_EQ(d.UpdateSql.find("> 0)"), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvel::catalogue
