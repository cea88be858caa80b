/*
 * Runs the catalogue's SQL texts against real Firebird databases: a fresh empty schema, and a
 * sample database that an external generator builds once per suite. The fresh-schema tests check
 * three things for every update and insert text, with the modification-time window appended as the
 * passes do: it opens, it names its columns by the aliases, and it returns nothing. They also
 * check when the schema stamps QRV_MODIFICACAO. The sample tests write mappings into INTEGRACAO
 * and check that each text then finds rows, and that the sample holds the cases the integration
 * tells apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "data/connection.h"
#include "data/cursor.h"
#include "select_list.h"
#include "tests/support/fresh_database.h"
#include "tests/support/temp_dir.h"

namespace quorvel::catalogue {
namespace {

// The window condition as the passes append it, wide enough for every sample row.
std::string Window(const std::string& tabela) {
    // Dates are written dd.mm.yyyy, and a null modification time always passes the condition.
    return "and ((" + tabela + ".QRV_MODIFICACAO >= '30.12.1899' and " + tabela +
           ".QRV_MODIFICACAO <= '31.12.2099 23:59:59') or " + tabela + ".QRV_MODIFICACAO is null)";
}

struct PassText {
    std::string Label;
    std::string Sql;  // as the pass runs it, window included
};

std::vector<PassText> AllPassTexts() {
    std::vector<PassText> texts;
    for (const auto& d : Catalogo()) {
        // The update text gets a blank before the window and the insert text gets none, matching
        // the seams checked in catalogo_test.
        texts.push_back({d.Tabela + " update", d.UpdateSql + " " + Window(d.Tabela)});
        texts.push_back({d.Tabela + " insert", d.InsertSql + Window(d.Tabela)});
    }
    return texts;
}

std::vector<std::string> Aliases(const std::string& sql) {
    std::vector<std::string> aliases;
    for (const auto& item : select_list::ParseSelectList(sql)) aliases.push_back(item.Alias);
    return aliases;
}

// Opens each text and reports its result column names and how many rows it yields.
struct Opened {
    std::vector<std::string> Columns;
    int Rows = 0;
};

Opened Open(data::Connection& connection, const std::string& sql) {
    const auto cursor = connection.OpenCursor(sql);
    // The column names come from an empty row taken before any fetch, so they are known even when
    // no row exists.
    auto row = cursor->EmptyRow();
    Opened opened;
    for (const auto& field : row) opened.Columns.push_back(field.Name);
    while (cursor->Fetch(row)) ++opened.Rows;
    cursor->Close();
    return opened;
}

TEST(CatalogoDb, EveryTextRunsOnTheSchemaWithItsWindowAndNamesColumnsByMember) {
    test_support::FreshDatabase db;
    data::Connection connection;
    connection.SetParams(db.DatabaseIniLines());
    const auto texts = AllPassTexts();
    // Seventeen entities with two texts each.
    ASSERT_EQ(texts.size(), 34u);
    for (const auto& text : texts) {
        SCOPED_TRACE(text.Label);
        Opened opened;
        ASSERT_NO_THROW(opened = Open(connection, text.Sql)) << text.Sql;
        // The quoted aliases keep their case, reserved words included.
        EXPECT_EQ(opened.Columns, Aliases(text.Sql));
        // The fresh schema holds no rows, so each text must return none; the point is only that
        // the text runs and names its columns.
        EXPECT_EQ(opened.Rows, 0);
    }
}

// The schema stamps every insert and update with the current time, unless the session asks to
// keep what it writes; recording the integration time is not a change of the sales parameters.
TEST(CatalogoDb, ModificationTimeIsStampedUnlessTheSessionKeepsIt) {
    test_support::FreshDatabase db;
    // Reads the first column of the first row; the checks below use an empty string for a null
    // value.
    const auto modificacao = [&](const std::string& tabela, const std::string& chave) {
        return db.Query("SELECT QRV_MODIFICACAO FROM " + tabela + " WHERE " + chave + " = 1")[0][0];
    };
    // Sets or clears the session context variable QRV_KEEP through RDB$SET_CONTEXT; the schema
    // keeps the modification time a statement writes only while this variable is set.
    const auto keep = [&](bool on) {
        db.Execute(std::string("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', ") +
                   (on ? "'1'" : "NULL") + ") FROM RDB$DATABASE");
    };

    db.Execute("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, QRV_MODIFICACAO) VALUES (1, 'Dinheiro', NULL)");
    // With keep off, an explicit null is replaced by a stamp.
    EXPECT_NE(modificacao("MOEDA", "CODMOEDA"), "");

    keep(true);
    db.Execute("UPDATE MOEDA SET QRV_MODIFICACAO = NULL");
    EXPECT_EQ(modificacao("MOEDA", "CODMOEDA"), "");
    // A time written in dd.mm.yyyy form reads back as dd/mm/yyyy.
    db.Execute("INSERT INTO PAR_VENDA (CODPARVENDA, QRV_MODIFICACAO) VALUES (1, '01.02.2023 10:00:00')");
    EXPECT_EQ(modificacao("PAR_VENDA", "CODPARVENDA"), "01/02/2023 10:00:00");

    keep(false);
    // Changing only the integration time leaves the stamp as it was, while the margin change below
    // stamps again.
    db.Execute("UPDATE PAR_VENDA SET PARV_DATA_INTEGRACAO = '08.12.2026 09:47:05'");
    EXPECT_EQ(modificacao("PAR_VENDA", "CODPARVENDA"), "01/02/2023 10:00:00");
    db.Execute("UPDATE PAR_VENDA SET PARV_MARGEM_01 = 30");
    EXPECT_NE(modificacao("PAR_VENDA", "CODPARVENDA"), "01/02/2023 10:00:00");
    db.Execute("UPDATE MOEDA SET MOE_TIPO = 'D'");
    EXPECT_NE(modificacao("MOEDA", "CODMOEDA"), "");
}

class ErpSample : public ::testing::Test {
protected:
    // Builds the sample once for the whole suite, so every test in the suite opens the same
    // database file.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test_support::TempDir>();
        database_ = dir_->File("sample.fdb");
        // ERP_SAMPLE_PATH must be defined at build time; the generator's output is discarded, and
        // any nonzero exit fails the setup.
        const std::string command =
            std::string(ERP_SAMPLE_PATH) + " --out " + database_ +
            " --size 10 --url https://127.0.0.1:9/api --login 'caf\xC3\xA9@exemplo.com.br'"
            " --password s3nha > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        // Each test sets its own connection parameters on the shared file, using the default
        // server account.
        connection_.SetParams({"Database=" + database_, "User_Name=SYSDBA", "Password=masterkey"});
    }

    std::vector<std::vector<std::string>> Query(const std::string& sql) {
        const auto cursor = connection_.OpenCursor(sql);
        auto row = cursor->EmptyRow();
        std::vector<std::vector<std::string>> rows;
        while (cursor->Fetch(row)) {
            rows.emplace_back();
            for (const auto& field : row) rows.back().push_back(field.AsString());
        }
        return rows;
    }

    static std::unique_ptr<test_support::TempDir> dir_;
    static std::string database_;
    data::Connection connection_;
};

std::unique_ptr<test_support::TempDir> ErpSample::dir_;
std::string ErpSample::database_;

TEST_F(ErpSample, EveryTextReturnsRows) {
    // Marks the rows of a table as sent by writing INTEGRACAO rows whose CODIGO is the local key
    // and whose ID is 1000 plus that key; for example, key 3 gets ID 1003.
    const auto map = [&](const std::string& tabela, const std::string& chave, const std::string& where) {
        connection_.Execute("INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) SELECT '" + tabela + "', " + chave +
                            ", 1000 + " + chave + " FROM " + tabela + where);
    };
    const auto catalogo = Catalogo();

    // With the orders of odd key mapped, every insert text finds rows: the unmapped orders, and
    // the items and closings of mapped orders entered from 2024 on.
    map("PEDVENDA", "CODPEDVENDA", " WHERE MOD(CODPEDVENDA, 2) = 1");
    for (const auto& d : catalogo) {
        SCOPED_TRACE(d.Tabela);
        EXPECT_GT(Open(connection_, d.InsertSql + Window(d.Tabela)).Rows, 0);
    }

    // With every row mapped, every update text finds rows.
    connection_.Execute("DELETE FROM INTEGRACAO");
    // The key is qualified with the table name because the INSERT ... SELECT reads it from that
    // same table.
    for (const auto& d : catalogo) map(d.Tabela, d.Tabela + "." + d.KeyColumn, "");
    for (const auto& d : catalogo) {
        SCOPED_TRACE(d.Tabela);
        EXPECT_GT(Open(connection_, d.UpdateSql + " " + Window(d.Tabela)).Rows, 0);
    }
}

TEST_F(ErpSample, HoldsTheServiceSettingsAndTheDocumentsTheIntegrationDistinguishes) {
    // The generator's --url, --login and --password arguments land in PAR_GERAL, and the token
    // starts empty.
    EXPECT_EQ(Query("SELECT CODPARGERAL, PARG_BALCORA_URL, PARG_BALCORA_LOGIN, PARG_BALCORA_SENHA, "
                    "PARG_BALCORA_TOKEN FROM PAR_GERAL"),
              (std::vector<std::vector<std::string>>{
                  {"1", "https://127.0.0.1:9/api", "caf\xE9@exemplo.com.br", "s3nha", ""}}));

    const auto count = [&](const std::string& where) {
        return std::stoi(Query("SELECT COUNT(*) FROM PEDVENDA WHERE " + where)[0][0]);
    };
    // Every one of these must exist: orders on both sides of the 01.01.2024 cut, open orders,
    // invoiced orders, orders without a person, and orders with CRLF in their notes.
    EXPECT_GT(count("PEDV_DATA_ENTRADA < '01.01.2024'"), 0);
    EXPECT_GT(count("PEDV_DATA_ENTRADA >= '01.01.2024' AND PEDV_DATA_ENTRADA < '19.02.2024'"), 0);
    EXPECT_GT(count("PEDV_DATA_ENTRADA >= '19.02.2024' AND PEDV_STATUS = 'Faturado'"), 0);
    EXPECT_GT(count("PEDV_STATUS = 'Aberto'"), 0);
    EXPECT_GT(count("CODPESSOA IS NULL"), 0);
    EXPECT_GT(count("PEDV_OBS CONTAINING ASCII_CHAR(13) || ASCII_CHAR(10)"), 0);
    // The kitchen printer path keeps its backslashes and reads \\SERVIDOR\COZINHA.
    EXPECT_EQ(Query("SELECT PARR_IMP_COZINHA FROM PAR_RESTAURANTE")[0][0], "\\\\SERVIDOR\\COZINHA");
}

}  // namespace
}  // namespace quorvel::catalogue
